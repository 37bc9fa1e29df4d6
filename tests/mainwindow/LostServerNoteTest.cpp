#include "LostServerTabsFixture.h"
#include "ModalAnswer.h"

#include <QDateEdit>
#include <QLineEdit>

// An accounting note typed while the database server is stopped and started again: what its
// window proposes and tells.

namespace {

using namespace lostserver;

class LostServerNote : public LostServerTabs
{};

// A note is stored in March; its window's date moved to April while the server is stopped:
// the loss alone is told, never "Nie znaleziono numeracji." of a scheme that exists. Once the
// server answers, "Zapisz" tells nothing (no March number "taken") and stores the note under
// April's next free number.
TEST_F(LostServerNote, AProposalReadWhileTheServerIsAwayTellsTheLossAlone)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    enterTab(TFormMain::Archiwum);
    window->ZakladkiArchiwum()->setCurrentIndex(0);
    QApplication::processEvents();
    scrollDocumentsToEnd();
    clickDocument(numberOf(1));
    if (HasFatalFailure())
        return;
    QStringList told1;
    QStringList whileAway;
    QStringList afterStart;
    QStringList proposals;
    whenModalShown("TFormAccountingNote", [&](QWidget *form) {
        auto *date = form->findChild<QDateEdit *>(QStringLiteral("dtpDate"));
        auto *number = form->findChild<QLineEdit *>(QStringLiteral("edtNumber"));
        auto *credited = form->findChild<QLineEdit *>(QStringLiteral("edtCredited"));
        auto *save = form->findChild<QAbstractButton *>(QStringLiteral("btnSave"));
        proposals << number->text();
        credited->setText(QStringLiteral("10,00"));
        click(save);
        told1 = told();
        proposals << number->text();
        server.stop();
        click(date);
        date->setDate(QDate(2026, 4, 1));
        whileAway = told();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        credited->setText(QStringLiteral("20,00"));
        click(save);
        afterStart = told();
    });
    click(child<QAbstractButton>("btnNotaKsiegowa"));
    auto *menu = child<QAbstractButton>("btnNotaKsiegowa")
                     ->findChild<QMenu *>(QStringLiteral("MenuNotaKsiegowa"));
    menu->hide();
    menu->findChild<QAction *>(QStringLiteral("nowa1"))->trigger();
    EXPECT_EQ(told1, QStringList());
    // The note stays in its window, and the loss says so.
    EXPECT_EQ(whileAway, QStringList{lostText(true)});
    EXPECT_TRUE(lostText(true).endsWith(QStringLiteral(" Dokument pozostaje w oknie.")));
    EXPECT_EQ(afterStart, QStringList());
    EXPECT_EQ(proposals, (QStringList{QStringLiteral("1/03/2026"), QStringLiteral("2/03/2026")}));
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT NR_NK, CAST(UZNAJE * 100 AS INTEGER) FROM NOTYKSG ORDER BY DATA_WY")),
              (QStringList{QStringLiteral("1/03/2026|1000"), QStringLiteral("1/04/2026|2000")}));
}

} // namespace
