#pragma once

#include <QString>

#include <functional>

// Asked before a numbered message (showNumberedMessage) is shown; false holds it back. A
// lower layer that knows a message would misname the cause (a record "not found" while the
// database server is gone) tells the real cause itself and holds such messages back.
// Returns the gate installed before.
using NumberedMessageGate = std::function<bool(int number)>;
NumberedMessageGate setNumberedMessageGate(NumberedMessageGate gate);

// Asked before any message box of kinds 0..2 is shown (numbered or not), and with kind
// mtQuestionGate before a question is asked; false holds it back, and a question held back is
// answered with the choice that stops the action (QuestionRequest::heldBackAnswer). The data layer
// holds back what a user action meets after it has told that the database server is lost: the
// action could do nothing, and the loss is its one message. Returns the gate installed before.
constexpr int mtQuestionGate = 32;
using MessageBoxGate = std::function<bool(int kind, const QString &text)>;
MessageBoxGate setMessageBoxGate(MessageBoxGate gate);
