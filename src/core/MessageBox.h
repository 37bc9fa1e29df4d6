#pragma once

#include <QString>

#include <functional>

// Kinds of a plain message box: 0 information, 1 warning, 2 error.
enum MessageType { mtInformation = 0, mtWarning = 1, mtError = 2 };

// Every plain message box of the program goes through here. The window layer
// installs a presenter that shows a real box; tests install one that records.
// Without a presenter, the call does nothing. A kind outside 0..2 shows nothing.
void showMessageBox(int kind, const QString &text);

using MessageBoxPresenter = std::function<void(int kind, const QString &caption,
                                               const QString &text)>;
// Installs the presenter and returns the one it replaces.
MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter presenter);
