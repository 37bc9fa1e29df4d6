#include "MainWindowFixture.h"
#include "ModalAnswer.h"

#include <InformationWindows.h>
#include <IssueItemsPanel.h>
#include <TDBGridTav.h>
#include <TIssueTab.h>
#include <TavComboBox.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Payment
{
    QString form;
    QString term;
    bool operator==(const Payment &) const = default;
    friend void PrintTo(const Payment &p, std::ostream *out)
    {
        *out << "{" << p.form.toStdString() << ", " << p.term.toStdString() << "}";
    }
};

// The issue tab at 1024 x 768 as a user meets it right after the start, with the issuer and
// the customers listed.
class NewDocumentDefaults : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *sql :
             {"UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0 WHERE IDENT = 'V1'",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0",
              "UPDATE TOWARY SET USUNIETY = 0"})
            ASSERT_EQ(exec(QString::fromLatin1(sql)), QString()) << sql;
        tab = window->issueTab();
        window->showNormal();
        window->resize(1024, 768);
        QApplication::setActiveWindow(window.get());
        QTabBar *mainBar = window->ZakladkaMain()->findChild<QTabBar *>();
        ASSERT_NE(mainBar, nullptr);
        QTest::mouseClick(mainBar, Qt::LeftButton, {},
                          mainBar->tabRect(TFormMain::Wystaw).center());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (window->ZakladkaMain()->currentIndex()) == (int(TFormMain::Wystaw)); },
            5000));
        tab->resetIssueParties();
        messages.clear();
    }

    // The user opens the list by its arrow and takes the entry with the keys (a click into a
    // list just opened is ignored for a moment, as the press that opened it may end there).
    void pick(const char *comboName, const QString &entry)
    {
        auto *combo = child<TavComboBox>(comboName);
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isVisible() && combo->isEnabled()) << comboName;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxArrow, combo);
        QTest::mouseClick(combo, Qt::LeftButton, {}, arrow.center());
        QAbstractItemView *view = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 5000)) << comboName;
        const int row = combo->findText(entry, Qt::MatchExactly);
        ASSERT_GE(row, 0) << entry.toStdString();
        const QModelIndex index = view->model()->index(row, combo->modelColumn());
        view->setCurrentIndex(index);
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isVisible(); }, 5000)) << comboName;
        ASSERT_EQ(combo->currentText(), entry);
    }

    Payment payment()
    {
        return {child<QComboBox>("cbbSetPaymentForm")->currentText(),
                child<QComboBox>("cbbSetPaymentDate")->currentText()};
    }

    // Issuer, customer and one good chosen in their fields, then "Zapisz".
    void fillAndSave(bool withCustomer, const std::function<void()> &beforeSave = {})
    {
        tab->selectIssueVendor(QStringLiteral("V1"));
        if (withCustomer)
            tab->selectIssuePurchaser(QStringLiteral("K2"));
        auto *goods = child<QComboBox>("cbbSetWare");
        goods->setEditText(QStringLiteral("T1"));
        QTest::mouseClick(child<QAbstractButton>("btnAddWare"), Qt::LeftButton);
        TDBGridTav *grid = tab->itemsPanel()->grid();
        ASSERT_EQ(grid->model()->rowCount(), 1) << messages.texts().join(u'|').toStdString();
        // The good comes without a quantity and, in this list, without a price: both are typed
        // into the editor the grid opens on their cells and ended with Enter, as a person does.
        const auto typeInto = [&](const char *field, const QString &text) {
            const int column = grid->fieldColumn(QString::fromLatin1(field));
            ASSERT_GE(column, 0) << field;
            const QModelIndex cell = grid->model()->index(0, column);
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            QLineEdit *editor = nullptr;
            for (QLineEdit *line : grid->viewport()->findChildren<QLineEdit *>())
                if (line->isVisible())
                    editor = line;
            ASSERT_NE(editor, nullptr) << field;
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, text);
            const QPointer<QLineEdit> open(editor);
            QTest::keyClick(editor, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 10000))
                << field;
        };
        typeInto("ILOSC", QStringLiteral("1"));
        typeInto("NETTO_JEDN", QStringLiteral("100"));
        auto *confirm = child<QAbstractButton>("btnConfirmItem");
        ASSERT_TRUE(confirm->isVisible() && confirm->isEnabled());
        QTest::mouseClick(confirm, Qt::LeftButton);
        if (beforeSave)
            beforeSave();
        auto *save = child<QAbstractButton>("btnSave");
        ASSERT_TRUE(save->isVisible() && save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return tab->itemsPanel()->grid()->model()->rowCount() == 0; }, 10000))
            << "not saved: " << messages.texts().join(u'|').toStdString();
    }

    TIssueTab *tab = nullptr;
};

} // namespace

// Each kind chosen right after the start gives its payment form and term; a receipt after a
// transfer invoice (whose term the user changed) and a transfer invoice after a receipt start
// with exactly those, and so does the fresh tab after a save.
TEST_F(NewDocumentDefaults, ANewDocumentStartsWithItsKindsPaymentDefaults)
{
    const QString transfer = QStringLiteral("faktura z przelewem");
    const QString receipt = QStringLiteral("paragon");
    pick("cbbDocumentType", receipt);
    const Payment receiptDefaults = payment();
    pick("cbbDocumentType", transfer);
    const Payment transferDefaults = payment();
    // A receipt is paid in cash, which makes its term "today"; a transfer invoice by transfer,
    // and the "today" the cash start form brought is no term of a transfer: it has the term
    // the tab is built with.
    EXPECT_EQ(receiptDefaults, (Payment{QStringLiteral("gotówką"), QStringLiteral("Dzisiaj")}));
    EXPECT_EQ(transferDefaults,
              (Payment{QStringLiteral("przelewem"), QStringLiteral("Zgodnie z umową")}));

    // The transfer invoice is given 14 days and saved.
    pick("cbbSetPaymentDate", QStringLiteral("14 dni"));
    ASSERT_EQ(payment().term, QStringLiteral("14 dni"));
    fillAndSave(true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT FORMA_PL || '|' || TERMIN_PL FROM FAKTURY")),
              QStringLiteral("przelewem|14 dni"));
    ASSERT_EQ(child<QComboBox>("cbbDocumentType")->currentText(), transfer);
    EXPECT_EQ(payment(), transferDefaults) << "the fresh tab after the save";

    pick("cbbDocumentType", receipt);
    EXPECT_EQ(payment(), receiptDefaults);
    fillAndSave(false);
    pick("cbbDocumentType", transfer);
    EXPECT_EQ(payment(), transferDefaults);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

// The advance invoice's notice opens when the user chooses the kind, not again over the fresh
// tab after the advance is saved (with the KSeF pattern ticked, which turns the stored kind
// into another code); chosen again later, the kind shows it again.
TEST_F(NewDocumentDefaults, AKindsNoticeOpensWhenTheKindIsChosenNotAfterASave)
{
    ini->setBool(QStringLiteral("Komunikaty"), announcementKey(1), true);
    const QString advanceNotice = QStringLiteral("TFormAnnouncement:") + announcementText(1);
    // The kinds' notices wait for the start-up notices, as after the program's start.
    window->showStartupNotices();
    ModalLog modals;
    pick("cbbDocumentType", QStringLiteral("faktura zaliczkowa"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modals.seen().isEmpty(); }, 5000));
    EXPECT_EQ(modals.seen(), QStringList{advanceNotice});

    auto *ksef = child<QAbstractButton>("ckbKsefPattern");
    ASSERT_TRUE(ksef->isVisible() && ksef->isEnabled());
    if (!ksef->isChecked())
        QTest::mouseClick(ksef, Qt::LeftButton);
    ASSERT_TRUE(ksef->isChecked());
    // The advance paid is typed once the item is there, and the field is left.
    fillAndSave(true, [&] {
        auto *paidIn = child<QLineEdit>("edtAmountPaidIn");
        ASSERT_TRUE(paidIn->isVisible() && paidIn->isEnabled());
        paidIn->setFocus();
        paidIn->selectAll();
        QTest::keyClicks(paidIn, QStringLiteral("50"));
        QTest::keyClick(paidIn, Qt::Key_Tab);
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY_ZAL")), QStringLiteral("1"))
        << messages.texts().join(u'|').toStdString();

    // A notice waits for its pause on the kind notice's timer: none is waiting after the save.
    auto *noticeTimer = tab->findChild<QTimer *>(QStringLiteral("tmrKindNotice"));
    ASSERT_NE(noticeTimer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !noticeTimer->isActive(); }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(modals.seen(), QStringList{advanceNotice});

    pick("cbbDocumentType", QStringLiteral("faktura"));
    pick("cbbDocumentType", QStringLiteral("faktura zaliczkowa"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return modals.seen().size() == 2; }, 5000));
    EXPECT_EQ(modals.seen(), (QStringList{advanceNotice, advanceNotice}));
}
