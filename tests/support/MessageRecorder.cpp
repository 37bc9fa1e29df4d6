/*
 * Swaps the program's message and question presenters for lambdas that write into this object, and
 * puts the former ones back at the end. One mutex guards the lists, the answer queue and the
 * default answer, so boxes may come from one thread while a test reads from another. Readers get
 * copies, which later boxes do not change.
 */
#include "MessageRecorder.h"

MessageRecorder::MessageRecorder()
{
    m_previousMessagePresenter
        = setMessageBoxPresenter([this](int kind, const QString &caption, const QString &text) {
              std::lock_guard<std::mutex> lock(m_mutex);
              m_messages.append(Message{kind, caption, text});
          });
    // Answers are used up from the front: with mrYes queued and mrNo as the default, two questions
    // get mrYes, then mrNo.
    m_previousQuestionPresenter = setQuestionPresenter([this](const QuestionRequest &request) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_questions.append(request);
        if (m_answers.empty())
            return m_defaultAnswer;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    // Nested recorders must end in reverse order of creation, or the presenter of a destroyed one
    // is put back.
    setMessageBoxPresenter(std::move(m_previousMessagePresenter));
    setQuestionPresenter(std::move(m_previousQuestionPresenter));
}

QList<MessageRecorder::Message> MessageRecorder::messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

QStringList MessageRecorder::texts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QStringList result;
    for (const Message &message : m_messages)
        result.append(message.text);
    return result;
}

QList<QuestionRequest> MessageRecorder::questions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_questions;
}

void MessageRecorder::queueAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

void MessageRecorder::setDefaultAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultAnswer = answer;
}

int MessageRecorder::pendingAnswers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_answers.size());
}

void MessageRecorder::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.clear();
    m_questions.clear();
}
