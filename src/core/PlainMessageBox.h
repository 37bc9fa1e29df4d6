#pragma once

#include <QString>

// The kind the message box presenter receives for a plain box: its own caption, no icon and
// an OK button.
constexpr int mtPlain = 16;

// Shows a plain box through the installed presenter (tests record it).
void showPlainMessageBox(const QString &caption, const QString &text);
