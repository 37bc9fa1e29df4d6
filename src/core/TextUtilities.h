#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The program's reversible scramble for small stored secrets (the mail password file).
// Printable ASCII characters are rotated within their range and the order is reversed;
// every other character stays as it is, so the scrambled text never gains control
// characters or line breaks and takes no more bytes than the original.
// unscrambleText(scrambleText(t)) == t for every text.
QString scrambleText(const QString &text);
QString unscrambleText(const QString &scrambled);

// True when part occurs in text (case-sensitive); an empty part never does.
bool containsText(const QString &text, const QString &part);

// The decimal separator of the program's number format, as a one-character text.
QString decimalSeparatorText();

// The first four characters, or the whole text when shorter.
QString firstFourCharacters(const QString &text);

// The text without blanks and control characters (codes up to 32) at either end.
QString trimControlCharacters(const QString &text);

// A list kept in sorted order that ignores a text it already holds; texts are compared
// without regard to letter case.
class SortedStringList
{
public:
    // Puts the text at its sorted place and returns that index; a text already in the
    // list is not added again and the index of the one present is returned.
    qsizetype add(const QString &text);
    // Index of the text, or -1.
    qsizetype indexOf(const QString &text) const;
    bool contains(const QString &text) const { return indexOf(text) >= 0; }
    qsizetype count() const { return m_items.size(); }
    const QString &at(qsizetype index) const { return m_items.at(index); }
    const QStringList &items() const { return m_items; }

private:
    // Position where the text is, or where it would go.
    qsizetype lowerBound(const QString &text) const;
    QStringList m_items;
};

// A new empty sorted list; the caller owns it.
std::unique_ptr<SortedStringList> createSortedStringList();
