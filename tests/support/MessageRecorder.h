#pragma once

#include <MessageBox.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <mutex>
#include <ostream>

// Stands in for the user at the message and question boxes while it lives, so
// a test never waits on a modal window:
// - every message box is recorded (kind, caption, text) instead of shown;
// - every question is recorded and answered with the next queued answer, or
//   with the default answer (mrNo unless changed) when the queue is empty.
// The presenters that were installed before come back when it is destroyed.
// Safe to use from a worker thread as well.
//
//     MessageRecorder recorder;
//     recorder.queueAnswer(mrYes);
//     EXPECT_TRUE(askQuestion(6));
//     showNumberedMessage(37);
//     EXPECT_EQ(recorder.texts(), QStringList{"Nie wybrano żadnej pozycji!"});
class MessageRecorder
{
public:
    struct Message
    {
        int kind = 0;
        QString caption;
        QString text;
        bool operator==(const Message &) const = default;
        // Lets test failures show the message readably.
        friend void PrintTo(const Message &message, std::ostream *out)
        {
            *out << "{" << message.kind << ", \"" << message.caption.toStdString() << "\", \""
                 << message.text.toStdString() << "\"}";
        }
    };

    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    // The message boxes shown so far, oldest first.
    QList<Message> messages() const;
    // Only their texts, oldest first.
    QStringList texts() const;
    // The questions asked so far, oldest first.
    QList<QuestionRequest> questions() const;

    // Answers for the next questions, in order: mrYes, mrNo or mrCancel.
    void queueAnswer(int answer);
    // The answer to a question when no queued answer is left.
    void setDefaultAnswer(int answer);
    // Queued answers not used yet.
    int pendingAnswers() const;

    // Forgets the recorded messages and questions (queued answers stay).
    void clear();

private:
    mutable std::mutex m_mutex;
    QList<Message> m_messages;
    QList<QuestionRequest> m_questions;
    std::deque<int> m_answers;
    int m_defaultAnswer = mrNo;
    MessageBoxPresenter m_previousMessagePresenter;
    QuestionPresenter m_previousQuestionPresenter;
};
