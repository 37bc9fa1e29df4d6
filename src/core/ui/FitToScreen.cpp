#include "FitToScreen.h"

#include <QBoxLayout>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Moves a window so that its frame (title bar included) lies on its screen's free area, as
// far as it fits there.
void keepFrameOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen || !window->isVisible())
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    // A window's position is that of its frame.
    if (x != frame.left() || y != frame.top())
        window->move(x, y);
}

// Sizes the window when it is first shown, and keeps its frame on the screen while it is
// being placed: a window manager places it, and adds its frame, only after the show.
class FitOnFirstShow : public QObject
{
public:
    FitOnFirstShow(QObject *parent, std::function<void()> fit)
        : QObject(parent)
        , m_fit(std::move(fit))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (!window || watched != parent())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::Show:
            if (m_fit) {
                m_fit();
                m_fit = nullptr;
            }
            m_shown.start();
            QTimer::singleShot(0, window, [window] { keepFrameOnScreen(window); });
            break;
        case QEvent::Move:
        case QEvent::Resize:
            // Only while the window is being placed: later the user moves it where he likes.
            if (m_shown.isValid() && m_shown.elapsed() < kPlacingMs)
                QTimer::singleShot(0, window, [window] { keepFrameOnScreen(window); });
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr qint64 kPlacingMs = 1000;
    std::function<void()> m_fit;
    QElapsedTimer m_shown;
};

} // namespace

void fitDialogToScreen(QWidget *window)
{
    auto *top = qobject_cast<QBoxLayout *>(window ? window->layout() : nullptr);
    if (!top || top->count() < 2)
        return;

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("scrollContent"));
    auto *inner = new QBoxLayout(top->direction(), content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(top->spacing());
    while (top->count() > 1) {
        const int stretch = top->stretch(0);
        QLayoutItem *item = top->takeAt(0);
        if (QWidget *widget = item->widget()) {
            delete item;
            inner->addWidget(widget, stretch);
        } else if (QLayout *layout = item->layout()) {
            layout->setParent(nullptr);
            inner->addLayout(layout, stretch);
        } else {
            inner->addItem(item);
        }
    }

    auto *scroll = new QScrollArea(window);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(content);
    top->insertWidget(0, scroll, 1);

    const QSize margins(top->contentsMargins().left() + top->contentsMargins().right(),
                        top->contentsMargins().top() + top->contentsMargins().bottom()
                            + top->spacing());
    const auto fit = [window, content, top, margins] {
        // The natural size is the content's, as before, as far as the screen allows; a frame's
        // title bar and borders take up to some 60 pixels of the height and some of
        // the width.
        const QSize natural
            = content->sizeHint() + margins + QSize(0, top->itemAt(1)->sizeHint().height());
        const QSize frame(16, 64);
        QSize bound = QSize(1024, 768) - frame;
        const QScreen *screen
            = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (screen)
            bound = screen->availableGeometry().size() - frame;
        window->resize(natural.boundedTo(bound).expandedTo(window->minimumSizeHint()));
    };
    fit();
    // Once shown its controls are polished and may want more room than before: the size is
    // taken again then, before the window is placed on the screen, unless it was set since.
    const QSize fitted = window->size();
    window->installEventFilter(new FitOnFirstShow(window, [window, fitted, fit] {
        if (window->size() == fitted)
            fit();
    }));
}
