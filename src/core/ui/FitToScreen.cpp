#include "FitToScreen.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <utility>

namespace {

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
        if (event->type() == QEvent::Show && watched == parent()) {
            watched->removeEventFilter(this);
            m_fit();
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_fit;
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
