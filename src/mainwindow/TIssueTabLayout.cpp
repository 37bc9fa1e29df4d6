#include "TIssueTab.h"

#include "ui_TIssueTab.h"

#include <TDBGridTav.h>

#include <QBoxLayout>
#include <QEvent>
#include <QLayout>
#include <QList>

#include <algorithm>

void TIssueTab::fitToWidth(int width)
{
    QBoxLayout *top = m_ui->layoutTop;
    if (!m_topLeftColumn) {
        m_topLeftColumn = new QVBoxLayout;
        m_topLeftColumn->setContentsMargins(0, 0, 0, 0);
        m_topLeftColumn->setSpacing(top->spacing());
        top->removeWidget(m_ui->gbParties);
        m_topLeftColumn->addWidget(m_ui->gbParties);
        top->insertLayout(0, m_topLeftColumn);
    }
    const QMargins margins = m_ui->layoutIssueTab->contentsMargins();
    const int room = width - margins.left() - margins.right();

    const int topNeeded = m_ui->gbParties->minimumSizeHint().width()
                          + m_ui->gbDates->minimumSizeHint().width()
                          + m_ui->gbDocumentType->minimumSizeHint().width() + 2 * top->spacing();
    const bool datesUnder = topNeeded > room;
    const bool datesAreUnder = m_topLeftColumn->indexOf(m_ui->gbDates) >= 0;
    if (datesUnder && !datesAreUnder) {
        top->removeWidget(m_ui->gbDates);
        m_topLeftColumn->addWidget(m_ui->gbDates);
        top->setStretch(0, 5);
        top->setStretch(1, 2);
    } else if (!datesUnder && datesAreUnder) {
        m_topLeftColumn->removeWidget(m_ui->gbDates);
        top->insertWidget(1, m_ui->gbDates);
        top->setStretch(0, 5);
        top->setStretch(1, 4);
        top->setStretch(2, 2);
    }

    QBoxLayout *bottom = m_ui->layoutBottom;
    const int bottomNeeded = m_ui->PageControl2->minimumSizeHint().width()
                             + m_ui->layoutRightColumn->minimumSize().width() + bottom->spacing();
    bottom->setDirection(bottomNeeded > room ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

namespace {

// Lays the widget out now, from its deepest layouts up to its own: each layout places its
// children at the sizes they ask for at this moment and passes its own new size up to the next
// one at once, where otherwise each level would wait for its own posted request.
void settleLayouts(QWidget *top)
{
    const QList<QWidget *> below = top->findChildren<QWidget *>();
    // Children come after their parent in the list: read backwards, each widget is laid out
    // before the one that holds it.
    for (auto it = below.crbegin(); it != below.crend(); ++it)
        if (QLayout *layout = (*it)->layout())
            layout->activate();
    if (QLayout *layout = top->layout())
        layout->activate();
}

} // namespace

bool TIssueTab::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Whatever moved the header above the grid (a kind's rows shown or hidden, a box wrapped
    // under another, a new size) ends in one of these on the tab, after its layout has run.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        fitItemsToView();
    // The user comes back to the window, the tab in front: a document started on an earlier
    // day shows today's dates before anything is typed or saved.
    if (event->type() == QEvent::WindowActivate && isVisible() && databaseReady())
        followCalendar();
    return handled;
}

void TIssueTab::fitItemsToView()
{
    QWidget *view = parentWidget();
    TDBGridTav *grid = m_ui->itemsPanel->grid();
    if (!view || !grid || !grid->isVisible())
        return;
    // A fit asked for by the fit itself (the scroll area answering the tab's new height, the
    // view losing or gaining a scroll bar) is done once the running one ends, with what it
    // changed.
    if (m_fittingItems) {
        m_fitItemsAgain = true;
        return;
    }
    m_fittingItems = true;
    for (int round = 0; round < 4; ++round) {
        m_fitItemsAgain = false;
        // The grid's place is read off the finished layout, never off one still waiting for
        // its turn in the event queue: a header that changes after the read would leave the
        // grid short of the view.
        settleLayouts(this);
        // The least height the grid is given in any view, as laid out in the form.
        constexpr int LeastHeight = 160;
        constexpr int Gap = 4;
        const int top = grid->mapTo(this, QPoint(0, 0)).y();
        const int wanted = std::max(LeastHeight, view->height() - top - Gap);
        // Fixed: a height the layout could still stretch would run past the view again.
        if (grid->minimumHeight() != wanted || grid->maximumHeight() != wanted) {
            grid->setFixedHeight(wanted);
            settleLayouts(this);
        }
        // The tab is as tall as its content or the view, as its scroll area makes it; made so
        // here at once, so that nothing is drawn with the grid over the buttons below it and
        // the scroll bar's range is right before the next paint.
        const int height = std::max(view->height(), minimumSizeHint().height());
        if (this->height() != height)
            resize(width(), height);
        if (!m_fitItemsAgain)
            break;
    }
    m_fittingItems = false;
}
