#include "TIssueTab.h"

#include "ui_TIssueTab.h"

#include <QBoxLayout>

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
