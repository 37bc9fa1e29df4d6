#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Windows-1250, the code page of ini and order files written on Windows and the character set
// the database stores texts in.

// Windows-1250 bytes as text. A byte that has no character in Windows-1250 (0x81, 0x83, 0x88,
// 0x90, 0x98) is skipped; with `strict` it ends the conversion instead: nothing, and
// `badOffset` (when given) receives its position.
std::optional<QString> decodeWindows1250(const QByteArray &bytes, bool strict = false,
                                         qsizetype *badOffset = nullptr);
// The text in Windows-1250, as the database stores it; nothing when a character has no byte
// there, and `badIndex` (when given) receives its position in the text.
std::optional<QByteArray> encodeWindows1250(const QString &text, qsizetype *badIndex = nullptr);

// Why `text` cannot be stored in a text column of `width` characters, the field named by
// `label`: longer than the column ("<label> ma 300 znaków, a mieści się najwyżej 250"), or a
// character the database cannot hold, which it names ("<label> zawiera znak "😀", którego baza
// danych nie może przechować"). Empty when it can be stored; a width of 0 is not checked.
QString storableTextProblem(const QString &label, const QString &text, int width);
