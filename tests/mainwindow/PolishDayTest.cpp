#include "MainWindowFixture.h"

#include <FakeClock.h>

#include <EInvoice.h>
#include <IssueItemsPanel.h>
#include <JpkVat2.h>
#include <TIssueTab.h>

#include <TDBGridTav.h>
#include <Weakmethods.h>

#include <QAbstractButton>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct DayCase
{
    const char *name;
    // The zone the computer is set to.
    const char *zone;
    // The moment (UTC) the invoice is issued.
    QDateTime moment;
    // Worked by hand: Poland is at UTC+2 from 01:00 UTC on the last Sunday of March to 01:00
    // UTC on the last Sunday of October (2026-10-25, 2027-03-28), at UTC+1 otherwise.
    QDate polishDay;
    QString number;
};

QDateTime utc(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// The issue tab of a workstation whose zone is not Poland's, at moments when its own day is
// not Poland's.
class PolishDay : public MainWindowTest, public ::testing::WithParamInterface<DayCase>
{
protected:
    void beforeInitAfterLogin() override
    {
        // The parties complete enough for an e-invoice.
        for (const char *sql : {
                 "UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Auto-Serwis', "
                 "ULICA = 'Piotrkowska', NR_DOMU = '100', KOD = '90-001', MIEJSCOWOSC = 'Łódź', "
                 "COUNTRY_CODE = 'PL' WHERE IDENT = 'V1'",
                 "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Nowak S.A.', ULICA = "
                 "'Długa', NR_DOMU = '5', KOD = '00-950', MIEJSCOWOSC = 'Warszawa', COUNTRY_CODE = "
                 "'PL' WHERE IDENT = 'K1'",
             })
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tab = window->findChild<TIssueTab *>();
        ASSERT_NE(tab, nullptr);
        tab->resetIssueParties();
        messages.clear();
    }

    // A sale typed in the issue tab as a person does it, saved with "ZAPISZ".
    void typeAndSave()
    {
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectIssuePurchaser(QStringLiteral("K1"));
        QTest::mouseClick(child<QAbstractButton>("btnAddItem"), Qt::LeftButton);
        QAbstractItemModel *model = tab->itemsPanel()->grid()->model();
        const int row = model->rowCount() - 1;
        ASSERT_GE(row, 0);
        const auto type = [&](const char *field, const QString &text) {
            const int column = tab->itemsPanel()->grid()->fieldColumn(QString::fromLatin1(field));
            ASSERT_GE(column, 0) << field;
            model->setData(model->index(row, column), text, Qt::EditRole);
        };
        type("NAZWA", QStringLiteral("Naprawa zamka"));
        type("ILOSC", QStringLiteral("1"));
        type("NETTO_JEDN", QStringLiteral("100"));
        type("VAT", QStringLiteral("23"));
        auto *save = child<QAbstractButton>("btnSave");
        ASSERT_TRUE(save && save->isVisible());
        QTest::mouseClick(save, Qt::LeftButton);
    }

    // The P_1 of the invoice's FA(3), as the program writes it now.
    QString issueDateForKsef(const QString &number)
    {
        std::unique_ptr<IEInvoiceDocument> document = newEInvoice(currentDateTime(), &logger, 0);
        auto *writer = dynamic_cast<EInvoiceDocument *>(document.get());
        if (!writer)
            return QStringLiteral("<no writer>");
        writer->writeHeader();
        if (const int result = writer->generateContent(number); result != 0)
            return QStringLiteral("<not written: %1>").arg(result);
        static const QRegularExpression p1(QStringLiteral("<(?:\\w+:)?P_1>([^<]*)<"));
        return p1.match(QString::fromUtf8(writer->toXml())).captured(1);
    }

    // The sales documents of V1's JPK_V7M register of the month.
    QStringList declaredIn(const QDate &month)
    {
        const QDate first(month.year(), month.month(), 1);
        JpkVat2M26 writer(QDateTime(first, QTime(0, 0)),
                          QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59, 999)),
                          &logger, QStringLiteral("1"), false, true, false, false);
        writer.writeHeader(QStringLiteral("1471"));
        if (!writer.generateContent(QStringLiteral("V1")))
            return {QStringLiteral("<not written>")};
        const QString path = folder.filePath(QStringLiteral("v7m-") + first.toString(Qt::ISODate)
                                             + QStringLiteral(".xml"));
        writer.save(path);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no file>")};
        static const QRegularExpression number(
            QStringLiteral("<(?:\\w+:)?DowodSprzedazy>([^<]*)<"));
        QStringList numbers;
        for (auto it = number.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
            numbers << it.next().captured(1);
        return numbers;
    }

    TIssueTab *tab = nullptr;
};

} // namespace

// The invoice issued on the issue tab is dated Poland's day, numbered in Poland's month,
// declared in that month's JPK_V7M (and not in the computer's month) and written to KSeF with
// that day as P_1, whatever day the computer's zone shows.
TEST_P(PolishDay, TheIssueTabDatesNumbersDeclaresAndSendsPolandsDay)
{
    const DayCase c = GetParam();
    const ProcessTimeZone workstation(c.zone);
    clock.set(c.moment);
    tab->btnNewClick();
    typeAndSave();
    EXPECT_EQ(rows(QStringLiteral("SELECT TRIM(NR_FAKTURY), CAST(DATA_WYST AS DATE), "
                                  "CAST(DATA_SP AS DATE) FROM FAKTURY")),
              QStringList{c.number + QLatin1Char('|') + c.polishDay.toString(Qt::ISODate)
                          + QLatin1Char('|') + c.polishDay.toString(Qt::ISODate)})
        << messages.texts().join('\n').toStdString();
    EXPECT_EQ(issueDateForKsef(c.number), c.polishDay.toString(Qt::ISODate));
    EXPECT_EQ(declaredIn(c.polishDay), QStringList{c.number});
    EXPECT_EQ(declaredIn(c.polishDay.addMonths(-1)), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, PolishDay,
    ::testing::Values(
        // 00:30 on 1 April in Poland (summer time).
        DayCase{"UtcLastOfMarch", "UTC", utc(2027, 3, 31, 22, 30), QDate(2027, 4, 1),
                QStringLiteral("1/04/2027")},
        DayCase{"NewYorkLastOfMarch", "America/New_York", utc(2027, 3, 31, 22, 30),
                QDate(2027, 4, 1), QStringLiteral("1/04/2027")},
        // 00:30 on 1 November in Poland (winter time).
        DayCase{"UtcLastOfOctober", "UTC", utc(2026, 10, 31, 23, 30), QDate(2026, 11, 1),
                QStringLiteral("1/11/2026")},
        DayCase{"NewYorkLastOfOctober", "America/New_York", utc(2026, 10, 31, 23, 30),
                QDate(2026, 11, 1), QStringLiteral("1/11/2026")},
        // 00:30 on 25 October, the night summer time ends.
        DayCase{"UtcBeforeSummerTimeEnds", "UTC", utc(2026, 10, 24, 22, 30), QDate(2026, 10, 25),
                QStringLiteral("1/10/2026")},
        DayCase{"NewYorkBeforeSummerTimeEnds", "America/New_York", utc(2026, 10, 24, 22, 30),
                QDate(2026, 10, 25), QStringLiteral("1/10/2026")},
        // 00:30 on 26 October, the first night of winter time.
        DayCase{"UtcAfterSummerTimeEnds", "UTC", utc(2026, 10, 25, 23, 30), QDate(2026, 10, 26),
                QStringLiteral("1/10/2026")},
        DayCase{"NewYorkAfterSummerTimeEnds", "America/New_York", utc(2026, 10, 25, 23, 30),
                QDate(2026, 10, 26), QStringLiteral("1/10/2026")},
        // 00:30 on 28 March, the night summer time begins (still winter time).
        DayCase{"UtcBeforeSummerTimeBegins", "UTC", utc(2027, 3, 27, 23, 30), QDate(2027, 3, 28),
                QStringLiteral("1/03/2027")},
        DayCase{"NewYorkBeforeSummerTimeBegins", "America/New_York", utc(2027, 3, 27, 23, 30),
                QDate(2027, 3, 28), QStringLiteral("1/03/2027")},
        // 00:30 on 29 March, the first night of summer time.
        DayCase{"UtcAfterSummerTimeBegins", "UTC", utc(2027, 3, 28, 22, 30), QDate(2027, 3, 29),
                QStringLiteral("1/03/2027")},
        DayCase{"NewYorkAfterSummerTimeBegins", "America/New_York", utc(2027, 3, 28, 22, 30),
                QDate(2027, 3, 29), QStringLiteral("1/03/2027")}),
    [](const auto &param) { return std::string(param.param.name); });
