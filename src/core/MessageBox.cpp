#include "MessageBox.h"

#include <mutex>

namespace {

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

} // namespace

void showMessageBox(int kind, const QString &text)
{
    QString caption;
    switch (kind) {
    case mtInformation:
        caption = QStringLiteral("Informacja");
        break;
    case mtWarning:
        caption = QStringLiteral("Uwaga!");
        break;
    case mtError:
        caption = QStringLiteral("Błąd aplikacji!");
        break;
    default:
        return;
    }
    MessageBoxPresenter show;
    {
        std::lock_guard<std::mutex> lock(presenterMutex());
        show = presenter();
    }
    if (show)
        show(kind, caption, text);
}

MessageBoxPresenter setMessageBoxPresenter(MessageBoxPresenter p)
{
    std::lock_guard<std::mutex> lock(presenterMutex());
    MessageBoxPresenter old = std::move(presenter());
    presenter() = std::move(p);
    return old;
}
