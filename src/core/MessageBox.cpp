#include "MessageBox.h"
#include "PlainMessageBox.h"

#include "Converter.h"
#include "MessageGate.h"

#include <mutex>
#include <utility>

namespace {

// The presenters may be called from the archive worker thread while a test or
// the start-up code swaps them on the UI thread.
std::mutex &presenterMutex()
{
    static std::mutex m;
    return m;
}

MessageBoxPresenter &presenter()
{
    static MessageBoxPresenter p;
    return p;
}

QuestionPresenter &questionPresenter()
{
    static QuestionPresenter p;
    return p;
}

MessageBoxGate &boxGate()
{
    static MessageBoxGate g;
    return g;
}

bool passesGate(int kind, const QString &text)
{
    MessageBoxGate gate;
    {
        std::lock_guard<std::mutex> lock(presenterMutex());
        gate = boxGate();
    }
    return !gate || gate(kind, text);
}

// The caption of a kind, empty for a kind that shows no box.
QString kindCaption(int kind)
{
    switch (kind) {
    case mtInformation:
        return QStringLiteral("Informacja");
    case mtWarning:
        return QStringLiteral("Uwaga!");
    case mtError:
        return QStringLiteral("Błąd aplikacji!");
    default:
        return QString();
    }
}

} // namespace

void showMessageBox(int kind, const QString &text)
{
    const QString caption = kindCaption(kind);
    if (caption.isEmpty() || !passesGate(kind, text))
        return;
    MessageBoxPresenter show;
    {
        std::lock_guard<std::mutex> lock(presenterMutex());
        show = presenter();
    }
    if (show)
        show(kind, caption, text);
}

void showInterfaceMessageBox(int kind, const QString &text)
{
    const QString caption = kindCaption(kind);
    if (!caption.isEmpty())
        showTitledMessageBox(kind, translateText(caption), text);
}

void showTitledMessageBox(int kind, const QString &caption, const QString &text)
{
    if (kind < mtInformation || kind > mtError || !passesGate(kind, text))
        return;
    MessageBoxPresenter show;
    {
        std::lock_guard<std::mutex> lock(presenterMutex());
        show = presenter();
    }
    if (show)
        show(kind, caption, text);
}

void showPlainMessageBox(const QString &caption, const QString &text)
{
    MessageBoxPresenter show;
    {
        std::lock_guard<std::mutex> lock(presenterMutex());
        show = presenter();
    }
    if (show)
        show(mtPlain, caption, text);
}

MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter p)
{
    std::lock_guard<std::mutex> lock(presenterMutex());
    MessageBoxPresenter old = std::move(presenter());
    presenter() = std::move(p);
    return old;
}

MessageBoxGate setMessageBoxGate(MessageBoxGate gate)
{
    std::lock_guard<std::mutex> lock(presenterMutex());
    return std::exchange(boxGate(), std::move(gate));
}

int showQuestionBox(const QuestionRequest &request)
{
    if (!passesGate(mtQuestionGate, request.text))
        return request.heldBackAnswer;
    QuestionPresenter ask;
    {
        std::lock_guard<std::mutex> lock(presenterMutex());
        ask = questionPresenter();
    }
    if (!ask)
        return mrCancel;
    return ask(request);
}

QuestionPresenter setQuestionPresenter(QuestionPresenter p)
{
    std::lock_guard<std::mutex> lock(presenterMutex());
    QuestionPresenter old = std::move(questionPresenter());
    questionPresenter() = std::move(p);
    return old;
}
