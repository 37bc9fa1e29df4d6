#include "TIssueTab.h"

#include "ui_TIssueTab.h"

#include <TDBGridTav.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QTimer>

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

void TIssueTab::scheduleFitItemsToView()
{
    if (m_fitItemsScheduled)
        return;
    m_fitItemsScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_fitItemsScheduled = false;
        fitItemsToView();
    });
}

void TIssueTab::fitItemsToView()
{
    QWidget *view = parentWidget();
    TDBGridTav *grid = m_ui->itemsPanel->grid();
    if (!view || !grid || !grid->isVisible())
        return;
    // The least height the grid is given in any view, as laid out in the form.
    constexpr int LeastHeight = 160;
    constexpr int Gap = 4;
    const int top = grid->mapTo(this, QPoint(0, 0)).y();
    const int wanted = std::max(LeastHeight, view->height() - top - Gap);
    // Fixed: a height the layout could still stretch would run past the view again.
    if (grid->minimumHeight() == wanted && grid->maximumHeight() == wanted)
        return;
    grid->setFixedHeight(wanted);
    // The new height travels up through the panel, the tab and the scroll area one layout
    // request at a time; settled here, nothing is ever drawn with the grid over the buttons
    // below it.
    for (int level = 0; level < 4; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}
