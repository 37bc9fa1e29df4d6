#include "MainWindowFixture.h"

#include <LayoutSettled.h>

#include <TDBGridTav.h>
#include <Translation.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

// The documents tab at 1024 x 768 in each interface language (Ukrainian texts are the longer
// ones), with its first list shown.
class DocumentsTabTexts : public MainWindowTest, public ::testing::WithParamInterface<int>
{
protected:
    // Three unpaid invoices of the largest amount a workshop's list shows, in złoty as older
    // rows name it, in euro and in hryvnia, a small one in złoty, and an advance invoice for
    // the advance page.
    void beforeInitAfterLogin() override
    {
        const struct
        {
            const char *currency;
            const char *amount;
        } invoices[] = {
            {"zł", "9999999.99"}, {"EUR", "9999999.99"}, {"UAH", "9999999.99"}, {"PLN", "12.30"}};
        int number = 0;
        for (const auto &invoice : invoices)
            ASSERT_EQ(exec(QStringLiteral(
                               "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                               "DATA_WYST, DATA_SP, DATA_PL, ZAPLACONA, RODZAJ, WALUTA, KURS, "
                               "BRUTTO, WPLACONO, POZOSTALO, WPLACONO_KP) VALUES ('%1/03/2026', "
                               "'V1', 'K1', '2026-03-02', '2026-03-02', '2026-03-30', 1, 0, '%2', "
                               "1, %3, 0, %3, 0)")
                               .arg(++number)
                               .arg(QString::fromUtf8(invoice.currency),
                                    QString::fromLatin1(invoice.amount))),
                      QString());
        ASSERT_EQ(exec(QStringLiteral(
                      "INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                      "DATA_WYST, DATA_PL, ZAPLACONA, RODZAJ, NETTO, WARTOSCVAT, BRUTTO, "
                      "WPLACONO, KONCOWA) VALUES ('1/03/2026/ZAL', 'V1', 'K1', '2026-03-02', "
                      "'2026-03-14', 0, 6, 100, 23, 123, 123, 0)")),
                  QString());
    }

    void SetUp() override
    {
        setLanguage(GetParam());
        MainWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        window->resize(1024, 768);
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        window->ZakladkiArchiwum()->setCurrentIndex(0);
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        setLanguage(languagePolish);
    }

    // Waits until the tab is laid out at the window's size.
    void settle()
    {
        auto *tab = child<QWidget>("tabArchiwum");
        ASSERT_TRUE(QTest::qWaitFor([&] { return tab->isVisible() && window->width() == 1024; }));
        ASSERT_TRUE(layoutsSettled());
    }

    // Every visible widget of the names, as a rectangle in the documents tab.
    QList<std::pair<const char *, QRect>> places(std::initializer_list<const char *> names)
    {
        QWidget *tab = child<QWidget>("tabArchiwum");
        QList<std::pair<const char *, QRect>> found;
        for (const char *name : names) {
            auto *widget = child<QWidget>(name);
            if (widget && widget->isVisible())
                found.append({name, QRect(widget->mapTo(tab, QPoint(0, 0)), widget->size())});
        }
        return found;
    }

    // No two of the widgets share a pixel, and each lies within the tab.
    void expectApartAndInside(std::initializer_list<const char *> names)
    {
        const QRect tab = child<QWidget>("tabArchiwum")->rect();
        const auto shown = places(names);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(tab.contains(shown[i].second)) << shown[i].first;
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].second.intersects(shown[j].second))
                    << shown[i].first << " overlaps " << shown[j].first;
        }
    }

    // A label wide enough for its whole text.
    void expectWholeLabel(const char *name)
    {
        auto *label = child<QLabel>(name);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible()) << name;
        EXPECT_GE(label->contentsRect().width(),
                  label->fontMetrics().horizontalAdvance(label->text()))
            << name << ": " << label->text().toStdString();
    }

    // A check box or radio button wide enough for its mark and its whole text.
    void expectWholeButton(const char *name)
    {
        auto *button = child<QAbstractButton>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << name;
        EXPECT_GE(button->width(), button->sizeHint().width())
            << name << ": " << button->text().toStdString();
    }
};

const char *const kFilterLabels[]
    = {"lblOkres0", "lblDateOd0", "lblDateDo0", "lblSprzedawca0", "lblNabywca0", "lblWaluta0"};
const char *const kFilterButtons[]
    = {"checkFiltruj0",    "checkNiezaplacone0",  "checkTerminMinal0",
       "checkPrzelewowe0", "checkDataSprzedazy0", "checkAdvanceInvoiceLast",
       "rbNumber",         "rbPurchaser",         "rbItem"};

} // namespace

// On the basic list and on the advance list (which adds its "faktury końcowe" box), each
// label and box of the filter row shows its whole text, and none lies over a combo box, a
// date field or another label.
TEST_P(DocumentsTabTexts, TheFilterRowShowsEveryTextWholeAndApart)
{
    for (int page : {0, 7}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(window->ZakladkiArchiwum()->isTabVisible(page));
        window->ZakladkiArchiwum()->setCurrentIndex(page);
        settle();
        for (const char *name : kFilterLabels)
            expectWholeLabel(name);
        for (const char *name : kFilterButtons)
            if (page == 7 || std::strcmp(name, "checkAdvanceInvoiceLast") != 0)
                expectWholeButton(name);
        expectApartAndInside({"lblOkres0",
                              "cbbOkres0",
                              "lblDateOd0",
                              "sortDateOd0",
                              "lblDateDo0",
                              "sortDateDo0",
                              "lblSprzedawca0",
                              "cbbSprzedawca0",
                              "lblNabywca0",
                              "cbbNabywca0",
                              "lblWaluta0",
                              "cbbWaluta0",
                              "checkFiltruj0",
                              "checkNiezaplacone0",
                              "checkTerminMinal0",
                              "checkPrzelewowe0",
                              "checkDataSprzedazy0",
                              "checkAdvanceInvoiceLast",
                              "edtWantedInvoice",
                              "btnClearSearchInvoices",
                              "rbNumber",
                              "rbPurchaser",
                              "rbItem"});
    }
}

// The amount left after the vouchers, for the largest amount of the list in each currency:
// the caption keeps its currency and its closing bracket, the amount is whole, and neither
// lies over the paid box, its link or the buttons beside them. Going from row to row never
// moves the list under them.
TEST_P(DocumentsTabTexts, TheAmountLeftShowsItsWholeCaptionAndAmount)
{
    settle();
    auto *filter = child<QAbstractButton>("checkFiltruj0");
    if (filter->isChecked())
        filter->click();
    TDBGridTav *grid = window->activeArchiveGrid();
    QWidget *tab = child<QWidget>("tabArchiwum");
    std::optional<int> gridTop;
    const struct
    {
        const char *number;
        const char *currency;
        const char *left;
    } cases[] = {{"1/03/2026", "zł", "9 999 999,99"},
                 {"4/03/2026", "PLN", "12,30"},
                 {"2/03/2026", "EUR", "9 999 999,99"},
                 {"3/03/2026", "UAH", "9 999 999,99"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        const int row = archiveRowOf(QString::fromLatin1(c.number));
        ASSERT_GE(row, 0);
        grid->setCurrentIndex(grid->model()->index(row, 0));
        auto *caption = child<QLabel>("lblKpRemainingCaption");
        const QString ending = QStringLiteral("(%1):").arg(QString::fromUtf8(c.currency));
        ASSERT_TRUE(QTest::qWaitFor([&] { return caption->text().endsWith(ending); }))
            << caption->text().toStdString();
        EXPECT_EQ(child<QLabel>("lblKpRemaining")->text(), QString::fromUtf8(c.left));
        settle();
        expectWholeLabel("lblKpRemainingCaption");
        expectWholeLabel("lblKpRemaining");
        expectApartAndInside({"checkZaplacona0", "LabelSendConfirmation", "lblKpRemainingCaption",
                              "lblKpRemaining", "btnZestawienieFaktur", "btnRejestr",
                              "btnWykresy"});
        const int top = grid->mapTo(tab, QPoint(0, 0)).y();
        EXPECT_EQ(top, gridTop.value_or(top));
        gridTop = top;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DocumentsTabTexts,
                         ::testing::Values(int(languagePolish), int(languageUkrainian)),
                         [](const ::testing::TestParamInfo<int> &language) {
                             return language.param == languagePolish ? std::string("Polish")
                                                                     : std::string("Ukrainian");
                         });
