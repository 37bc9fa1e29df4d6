#pragma once

#include "MessageBox.h"

#include <QString>

#include <utility>

// The catalogue's answer for one message number: the kind (first) and the
// composed text (second; empty when the number has no entry).
using Information = std::pair<MessageType, QString>;

// The advice to run the program as administrator that several messages end
// with. It begins with a blank.
const QString &administratorHint();

// Kind and text of numbered message `number`. `extra` is spliced unchanged into
// the messages that take a caller's text and ignored by the others. Message 0
// describes the latest recorded start-up problem. Under the Ukrainian interface
// the text is translated; a text without translation stays Polish. A number
// without an entry gives information with an empty text. Never fails.
Information getMessageInformation(int number, const QString &extra);
// The same; where no document stays in a window (documentInWindow false), a message whose
// text says one does goes without that sentence.
Information getMessageInformation(int number, const QString &extra, bool documentInWindow);

// Shows numbered message `number` in a message box whose caption and icon follow
// its kind, and returns when the user has closed it.
void showNumberedMessage(int number, const QString &extra = QString());

// The caption of a box that says the database cannot be reached (a server that does not
// answer, a refused login, a missing file): what happened, not an error of the program.
QString connectionFailureCaption();
