#include "MainWindowFixture.h"
#include <Eventually.h>

#include <CurrenciesF.h>
#include <DocumentItems.h>
#include <FakeHttpServer.h>
#include <IssueItemsPanel.h>
#include <MessageCatalogue.h>
#include <TDBGridTav.h>
#include <TEditTav.h>
#include <TFormMain.h>
#include <TIssueTab.h>
#include <TavComboBox.h>
#include <Translation.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString messageText(int number)
{
    return getMessageInformation(number, QString()).second;
}

const char *languageName(int language)
{
    return language == languageUkrainian ? "Ukrainian" : "Polish";
}

// The main window at 1024 × 768 in the interface language of the test, the issue tab in
// front, every one-time notice of the kinds seen. The NBP rates held are those a download of
// Friday 13 March 2026 left (EUR 4,3215); today is Sunday 15 March, so they are the rates of
// the last working day before today.
class IssueWindow : public MainWindowTest
{
protected:
    virtual int interfaceLanguage() const { return languagePolish; }

    void SetUp() override
    {
        setLanguage(interfaceLanguage());
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->showNormal();
        window->resize(1024, 768);
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
        QApplication::processEvents();
        tab()->currencies()->setNbpBaseAddress(server.baseUrl());
        tab()->currencies()->setConnectionCheck([] { return true; });
    }

    void TearDown() override
    {
        MainWindowTest::TearDown();
        setLanguage(languagePolish);
    }

    void beforeInitAfterLogin() override
    {
        for (const char *key : {"NewInvoiceDomestic", "NewInvoiceAdvance",
                                "FinalAdvancePaymentNotAllowed", "CurrencyRateChangeUnavailable"})
            ini->setBool(QStringLiteral("Komunikaty"), QString::fromLatin1(key), false);
        ASSERT_TRUE(
            exec(QStringLiteral("UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0")).isEmpty());
        ASSERT_TRUE(
            exec(QStringLiteral("UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0")).isEmpty());
        QFile out(configuration->getDataFolder() + QStringLiteral("walutynbp.ini"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[Ogolne]\nIlosc=3\nTabela=051/A/NBP/2026\nData=2026-03-13\n"
                  "[0]\nKod=PLN\nKurs=1\nPrzelicznik=1\n"
                  "[1]\nKod=EUR\nKurs=4,3215\nPrzelicznik=1\n"
                  "[2]\nKod=USD\nKurs=3,9876\nPrzelicznik=1\n");
    }

    TIssueTab *tab() { return window->issueTab(); }

    void chooseCurrency(const char *code)
    {
        // The list is choose-only: a currency is picked from it, as a click on the list does.
        auto *combo = child<TavComboBox>("cbbCurrency");
        const int index = combo->findText(QString::fromLatin1(code), Qt::MatchExactly);
        ASSERT_GE(index, 0) << code;
        combo->setCurrentIndex(index);
        combo->DoExit();
    }

    // A one-line sale typed in the grid: 3 000,00 net at 23 %.
    void typeOrderLine()
    {
        tab()->selectIssueVendor(QStringLiteral("V1"));
        tab()->selectIssuePurchaser(QStringLiteral("K1"));
        QTest::mouseClick(child<QAbstractButton>("btnAddItem"), Qt::LeftButton);
        QAbstractItemModel *model = tab()->itemsPanel()->grid()->model();
        const int row = model->rowCount() - 1;
        ASSERT_GE(row, 0);
        const auto type = [&](const char *field, const QString &text) {
            const int column = tab()->itemsPanel()->grid()->fieldColumn(QString::fromLatin1(field));
            ASSERT_GE(column, 0) << field;
            model->setData(model->index(row, column), text, Qt::EditRole);
        };
        type("NAZWA", QStringLiteral("Naprawa skrzyni biegów"));
        type("ILOSC", QStringLiteral("1"));
        type("NETTO_JEDN", QStringLiteral("3000"));
        type("VAT", QStringLiteral("23"));
        QTest::mouseClick(child<QAbstractButton>("btnConfirmItem"), Qt::LeftButton);
    }

    void shoot(const QString &name)
    {
        const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            window->grab().save(QDir(shots).filePath(name + QStringLiteral(".png")));
    }

    FakeHttpServer server;
};

class IssueWindowInLanguage : public IssueWindow, public ::testing::WithParamInterface<int>
{
protected:
    int interfaceLanguage() const override { return GetParam(); }
};

} // namespace

// After a euro document the next one keeps the currency box's choice; the box is below the
// first screen, so the line beside the output buttons says the currency, whole and in view.
TEST_P(IssueWindowInLanguage, TheDocumentsCurrencyIsInSightWithoutScrolling)
{
    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("scrollIssueTab"));
    ASSERT_NE(scroll, nullptr);
    auto *line = child<QLabel>("lblDocumentTotal");
    const QString gross = translate(QStringLiteral("Wartość brutto"), false);
    const QString rate = translate(QStringLiteral("kurs"), false);
    ASSERT_NE(rate, GetParam() == languageUkrainian ? QStringLiteral("kurs") : QString());

    chooseCurrency("EUR");
    typeOrderLine();
    QTest::mouseClick(child<QAbstractButton>("btnNew"), Qt::LeftButton);
    tab()->selectIssuePurchaser(QStringLiteral("K1"));
    QApplication::processEvents();
    shoot(QStringLiteral("issue-currency-") + QString::fromLatin1(languageName(GetParam())));

    EXPECT_EQ(child<QComboBox>("cbbCurrency")->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(line->text(),
              gross + QStringLiteral(": 0,00 EUR, ") + rate + QStringLiteral(" 4,3215"));
    const QRect view(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    const QRect place(line->mapToGlobal(QPoint(0, 0)), line->size());
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(view.contains(place))
        << place.x() << "," << place.y() << " " << place.width() << "x" << place.height()
        << " not in " << view.width() << "x" << view.height();
    EXPECT_GE(line->width(), line->sizeHint().width()) << line->text().toStdString();

    // A line typed afterwards shows in the total; the złoty chosen shows as such.
    typeOrderLine();
    EXPECT_EQ(line->text(),
              gross + QStringLiteral(": 3 690,00 EUR, ") + rate + QStringLiteral(" 4,3215"));
    chooseCurrency("PLN");
    EXPECT_EQ(line->text(), gross + QStringLiteral(": 3 690,00 PLN"));
}

INSTANTIATE_TEST_SUITE_P(Languages, IssueWindowInLanguage,
                         ::testing::Values(int(languagePolish), int(languageUkrainian)),
                         [](const auto &info) { return std::string(languageName(info.param)); });

// A euro invoice takes the NBP rate of the last working day before its date; when that table
// cannot be had the user is told which table and why, and a table of the document's day or
// later never prices it.
TEST_F(IssueWindow, AForeignInvoiceTakesTheRateOfTheWorkingDayBeforeItsDate)
{
    server.reply("GET", "/api/exchangerates/tables/A/2026-03-04/2026-03-17/", 200,
                 "<?xml version=\"1.0\" encoding=\"utf-8\"?><ArrayOfExchangeRatesTable>"
                 "<ExchangeRatesTable><Table>A</Table><No>052/A/NBP/2026</No>"
                 "<EffectiveDate>2026-03-16</EffectiveDate><Rates><Rate><Code>EUR</Code>"
                 "<Mid>4.2900</Mid></Rate></Rates></ExchangeRatesTable>"
                 "<ExchangeRatesTable><Table>A</Table><No>053/A/NBP/2026</No>"
                 "<EffectiveDate>2026-03-17</EffectiveDate><Rates><Rate><Code>EUR</Code>"
                 "<Mid>4.2800</Mid></Rate></Rates></ExchangeRatesTable>"
                 "</ArrayOfExchangeRatesTable>");
    chooseCurrency("EUR");
    auto *issueDate = child<QDateEdit>("dtSetDateOfIssue");
    auto *rate = child<QLineEdit>("edtExchangeRate");
    const CurrencyF &currency = tab()->documentItems()->getCurrency();
    messages.clear();

    const struct
    {
        const char *name;
        QDate issued;
        const char *rate;
        const char *table;
        const char *told; // empty: nothing is told
    } cases[] = {
        // Today's date: the table held is that of the Friday before.
        {"held table", QDate(2026, 3, 15), "4,3215", "051/A/NBP/2026", ""},
        // Shown with the four decimals the table publishes (4.2800).
        {"downloaded", QDate(2026, 3, 18), "4,2800", "053/A/NBP/2026", ""},
        // No table is published for the days before: the earlier table held stays, told.
        {"earlier table stays", QDate(2026, 3, 25), "4,2800", "053/A/NBP/2026",
         "Potrzebna tabela: z dnia 24.03.2026 (ostatni dzień roboczy przed 25.03.2026).\n"
         "Przyczyna: NBP nie opublikował tabeli A w tych dniach.\n"
         "Kurs pozostał z tabeli z dnia 17.03.2026."},
        // The table held (of 17 March) is later than the document: its rate is not kept.
        {"later table refused", QDate(2026, 3, 12), "1,0000", "",
         "Potrzebna tabela: z dnia 11.03.2026 (ostatni dzień roboczy przed 12.03.2026).\n"
         "Przyczyna: NBP nie opublikował tabeli A w tych dniach.\n"
         "Kurs ustawiono na 1: wpisz go ręcznie."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        issueDate->setDate(c.issued);
        QApplication::processEvents();
        EXPECT_EQ(rate->text(), QString::fromLatin1(c.rate));
        EXPECT_EQ(currency.getTable(), QString::fromLatin1(c.table));
        const QStringList told = messages.texts();
        if (*c.told) {
            ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(told.value(0), messageText(260) + u'\n' + QString::fromUtf8(c.told));
        } else {
            EXPECT_TRUE(told.isEmpty()) << told.join(QStringLiteral(" | ")).toStdString();
        }
        messages.clear();
    }
}

// On a fresh install "faktura zaliczkowa" is of the e-invoice family: the box beside the kind
// starts ticked. Unticked, the window says by the amounts that the advance is what its lines
// are worth and that "Wpłacono" and "Pozostało" are only about payment.
TEST_P(IssueWindowInLanguage, TheAdvanceFamilyIsTickedAndTheLegacyOneSaysWhatItsAdvanceIs)
{
    auto *ksef = child<QCheckBox>("ckbKsefPattern");
    auto *note = child<QLabel>("lblAdvanceIsItsLines");
    auto *paidCaption = child<QLabel>("lblAmountPaidIn");
    DocumentTypes &types = tab()->documentItems()->getDocumentTypes();

    tab()->selectDocumentType(QStringLiteral("faktura zaliczkowa"));
    QApplication::processEvents();
    EXPECT_TRUE(ksef->isVisible());
    EXPECT_TRUE(ksef->isChecked());
    EXPECT_EQ(types.type, 6);
    EXPECT_EQ(paidCaption->text(), translate(QStringLiteral("Zaliczka"), false));
    EXPECT_FALSE(note->isVisible());

    QTest::mouseClick(ksef, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(ksef->isChecked());
    EXPECT_EQ(types.type, 34);
    EXPECT_EQ(paidCaption->text(), translate(QStringLiteral("Wpłacono"), false));
    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("scrollIssueTab"));
    scroll->ensureWidgetVisible(note);
    QApplication::processEvents();
    shoot(QStringLiteral("advance-legacy-") + QString::fromLatin1(languageName(GetParam())));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(),
              translate(QStringLiteral("Faktura zaliczkowa bez KSeF: zaliczką jest wartość "
                                       "pozycji. „Wpłacono” i „Pozostało” dotyczą tylko zapłaty "
                                       "tej faktury."),
                        false));
    if (GetParam() == languageUkrainian)
        EXPECT_FALSE(note->text().contains(QStringLiteral("zaliczką")));
    // The totals' own captions are in the interface language too.
    EXPECT_EQ(child<QLabel>("lblRemaining")->text(), translate(QStringLiteral("Pozostało"), false));
    // Whole: as tall as its words need at its width.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));

    // The same kind chosen again, and other kinds, leave the box as the user set it.
    tab()->selectDocumentType(QStringLiteral("faktura"));
    EXPECT_FALSE(note->isVisible());
    tab()->selectDocumentType(QStringLiteral("faktura zaliczkowa"));
    EXPECT_FALSE(ksef->isChecked());
    EXPECT_TRUE(note->isVisible());
}

// An amount typed as paid is written as every other amount once the field is left.
TEST_F(IssueWindow, ThePaidAmountIsWrittenAsAnAmountWhenTheFieldIsLeft)
{
    tab()->selectDocumentType(QStringLiteral("faktura zaliczkowa"));
    typeOrderLine();
    auto *paid = child<QLineEdit>("edtAmountPaidIn");
    auto *scroll = window->findChild<QScrollArea *>(QStringLiteral("scrollIssueTab"));
    scroll->ensureWidgetVisible(paid);
    paid->setFocus();
    ASSERT_EVENTUALLY_TRUE(paid->hasFocus());
    paid->selectAll();
    QTest::keyClicks(paid, QStringLiteral("1230"));
    QTest::keyClick(paid, Qt::Key_Tab);
    EXPECT_FALSE(paid->hasFocus()) << "Tab did not leave the field";
    EXPECT_EQ(paid->text(), QStringLiteral("1 230,00"));
    EXPECT_EQ(child<QLineEdit>("edtRemaining")->text(), QStringLiteral("2 460,00"));
}
