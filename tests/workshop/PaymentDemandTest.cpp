/*
 * Checks payment demands from the database rows up to the printed letter. The lower tests read
 * invoices, check that they belong together, fill the table WZ and calculate interest there,
 * without a window. The others prepare a TFormPaymentDemand, work its widgets as a user would and
 * compare the widgets, the report and the PDF text. The fixture supplies the database, the
 * settings, the ini file and the collected messages, and the expected values take 15 March 2026 as
 * today. Windows opened one after another in a test share the ini file, which is how a text, a
 * rate or a page is seen to survive.
 */
#include "SideDocumentsFixture.h"

#include <MessageCatalogue.h>
#include <PaymentDemand.h>
#include <PaymentDemandRows.h>
#include <Purchaser.h>
#include <TFormPaymentDemand.h>
#include <Vendor.h>

#include <Statement.h>
#include <Transaction.h>

#include <QAbstractButton>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Adds to the fixture a way to read single values back from the database and a way to fill WZ
// without a window, so that the calculation can be tested apart from the form.
class PaymentDemands : public SideDocumentsTest
{
protected:
    // KWOTA of the row in WZ, in grosze.
    qint64 interestOf(const QString &number)
    {
        const QString value
            = scalarScratch(QStringLiteral("SELECT CAST(KWOTA * 100 AS BIGINT) FROM WZ WHERE "
                                           "NR_FAKTURY = '%1'")
                                .arg(number));
        return value.toLongLong();
    }
    QString scalarScratch(const QString &sql)
    {
        try {
            fb::Transaction tx(module->connection(1));
            tx.start();
            fb::Statement statement(module->connection(1), tx, sql);
            auto cursor = statement.openCursor();
            const QString value
                = cursor->fetch() ? cursor->value(0).toString() : QStringLiteral("<none>");
            cursor->close();
            tx.commit();
            return value;
        } catch (const std::exception &e) {
            return QStringLiteral("<error> ") + QString::fromUtf8(e.what());
        }
    }
    // Goes through the steps in their required order: read, check, fill. A false result means that
    // an invoice was not found, that the check refused the set or that the table could not be
    // filled; lastRefusal is written just in the second case, so a test that looks at it resets it
    // first.
    bool prepare(const QStringList &numbers, bool advance = false)
    {
        QList<DemandInvoice> rows;
        QStringList missing;
        if (!readDemandInvoices(numbers, advance, rows, missing) || !missing.isEmpty())
            return false;
        // Zero lets the invoices through; another number is that of the message to show, such as
        // 117. Returning here, before fillDemandTable, leaves the rows of an earlier letter in WZ.
        if (const int refusal = checkDemandInvoices(rows, advance)) {
            lastRefusal = refusal;
            return false;
        }
        return fillDemandTable(rows, advance, QDate(2026, 3, 15));
    }
    int lastRefusal = 0;
};

TEST_F(PaymentDemands, InterestPerRowMatchesTheTableOfCases)
{
    // Due dates against the counted-to date 2026-04-08 (31 days after 8 March).
    addInvoice(QStringLiteral("FV 1/2026"), 1000, 1000);                       // due 03-08: 31 days
    addInvoice(QStringLiteral("FV 2/2026"), 500, 200, QStringLiteral("V1"), QStringLiteral("K1"), 0,
               QStringLiteral("2026-04-08"));                                   // due that day
    addInvoice(QStringLiteral("FV 3/2026"), 300, 300, QStringLiteral("V1"), QStringLiteral("K1"), 0,
               QStringLiteral("2026-04-09"));                                   // not yet due
    // Paid by voucher: of the 200,00 left on this invoice 50,00 is taken off, so 150,00 is
    // expected in WZ.
    exec(QStringLiteral("UPDATE FAKTURY SET WPLACONO_KP = 50 WHERE NR_FAKTURY = 'FV 2/2026'"));
    ASSERT_TRUE(prepare({QStringLiteral("FV 1/2026"), QStringLiteral("FV 2/2026"),
                         QStringLiteral("FV 3/2026")}));
    // The basic list's remaining amount is POZOSTALO less the vouchers.
    EXPECT_EQ(scalarScratch("SELECT POZOSTALO FROM WZ WHERE NR_FAKTURY = 'FV 2/2026'").toDouble(),
              150.0);

    // The counted-to date is the day FV 2 falls due and a day before FV 3 does, so both sides of
    // the boundary are covered: interest begins on the day after the due date.
    const DemandCalculation result
        = calculateDemandInterest(QStringLiteral("11,25"), QDate(2026, 4, 8), false, true);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    // 1000,00 × 11,25 % × 31 / 365 = 9,554…, rounded to 9,55, which is 955 grosze.
    EXPECT_EQ(interestOf(QStringLiteral("FV 1/2026")), 955);
    EXPECT_EQ(interestOf(QStringLiteral("FV 2/2026")), 0);
    EXPECT_EQ(interestOf(QStringLiteral("FV 3/2026")), 0);
    // The remaining amounts are 1000,00, 150,00 and 300,00; with the interest of 9,55 the total is
    // 1459,55.
    EXPECT_EQ(result.totalGrosze, 100000 + 15000 + 30000 + 955);

    // Without the interest shown the total is the remaining amounts; an interest note sums
    // the interests on the gross totals.
    EXPECT_EQ(calculateDemandInterest(QStringLiteral("11,25"), QDate(2026, 4, 8), false, false)
                  .totalGrosze,
              145000);
    // With the third argument true the amounts left are not part of the total: just the interest
    // is, 9,55 from FV 1 and nothing from the two others.
    EXPECT_EQ(calculateDemandInterest(QStringLiteral("11,25"), QDate(2026, 4, 8), true, true)
                  .totalGrosze,
              955);
}

TEST_F(PaymentDemands, BadRatesChangeNothingAndRowsWithoutDueDateAreNamed)
{
    addInvoice(QStringLiteral("FV 1/2026"), 1000, 1000);
    addInvoice(QStringLiteral("FV 4/2026"), 100, 100, QStringLiteral("V1"), QStringLiteral("K1"), 0,
               QString());
    ASSERT_TRUE(prepare({QStringLiteral("FV 1/2026"), QStringLiteral("FV 4/2026")}));
    const DemandCalculation good
        = calculateDemandInterest(QStringLiteral("10"), QDate(2026, 4, 8), false, true);
    ASSERT_TRUE(good.ok);
    // A missing due date does not fail the calculation. The invoice gets no interest, and its
    // number is returned so that the caller can name it.
    EXPECT_EQ(good.withoutDueDate, QStringList{QStringLiteral("FV 4/2026")});
    EXPECT_EQ(interestOf(QStringLiteral("FV 4/2026")), 0);
    const qint64 before = interestOf(QStringLiteral("FV 1/2026"));
    // One text that is no number, one negative rate and one with two commas. The date is moved to
    // 8 May on purpose: 61 days at 10 % would make 16,71 of the 8,49 counted for 31 days, so a
    // recalculation in spite of the bad rate would show in the stored amount.
    for (const char *rate : {"abc", "-3", "1,2,3"}) {
        const DemandCalculation bad
            = calculateDemandInterest(QString::fromUtf8(rate), QDate(2026, 5, 8), false, true);
        EXPECT_FALSE(bad.ok) << rate;
        EXPECT_FALSE(bad.error.isEmpty());
        EXPECT_EQ(interestOf(QStringLiteral("FV 1/2026")), before);
    }
}

TEST_F(PaymentDemands, InvoicesThatDoNotBelongTogetherAreRefusedBeforeTheTableIsFilled)
{
    addInvoice(QStringLiteral("FV 1/2026"), 100, 100);
    addInvoice(QStringLiteral("FV 5/2026"), 100, 100, QStringLiteral("V2"), QStringLiteral("K1"));
    addInvoice(QStringLiteral("FV 6/2026"), 100, 100, QStringLiteral("V1"), QStringLiteral("K2"));
    addInvoice(QStringLiteral("FV 7/2026"), 100, 100, QStringLiteral("V1"), QStringLiteral("K1"), 0,
               QStringLiteral("2026-03-08"), QStringLiteral("EUR"));
    // Fills WZ with one row first, so that the count after each refusal has an earlier letter to
    // compare with.
    ASSERT_TRUE(prepare({QStringLiteral("FV 1/2026")}));
    // Each second invoice differs from FV 1 in one respect, V2 for V1, K2 for K1 or EUR for the
    // default currency, so each refusal can be traced to a single cause and its own message
    // number.
    const struct
    {
        const char *second;
        int message;
    } cases[] = {{"FV 5/2026", 137}, {"FV 6/2026", 117}, {"FV 7/2026", 133}};
    for (const auto &c : cases) {
        // Reset for each case, otherwise the number left by the previous refusal could stand in
        // for one that was not set.
        lastRefusal = 0;
        EXPECT_FALSE(prepare({QStringLiteral("FV 1/2026"), QString::fromUtf8(c.second)}));
        EXPECT_EQ(lastRefusal, c.message) << c.second;
        // The letter prepared before is untouched.
        EXPECT_EQ(scalarScratch("SELECT COUNT(*) FROM WZ"), QStringLiteral("1"));
    }
}

TEST_F(PaymentDemands, TheWindowPreparesAnInterestNoteForAPaidInvoice)
{
    addInvoice(QStringLiteral("FV 1/2026"), 1000, 1000);
    // After this update the window opens as an interest note by itself; nothing in the call below
    // asks for one. The test with three invoices makes no such update and expects a demand.
    exec(QStringLiteral("UPDATE FAKTURY SET ZAPLACONA = 0 WHERE NR_FAKTURY = 'FV 1/2026'"));
    TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(),
                              &logger, QStringLiteral("Łódź"));
    ASSERT_TRUE(preparePaymentDemand(&window, {QStringLiteral("FV 1/2026")}, false));
    EXPECT_TRUE(window.isInterestNote());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Nota odsetkowa"));
    auto *rate = window.findChild<QLineEdit *>(QStringLiteral("edtOdsetkiProcent"));
    ASSERT_TRUE(rate);
    rate->clear();
    // Typed key by key so that the field's own key handling runs: the point has to arrive as the
    // decimal comma. Setting the text directly would pass that by.
    QTest::keyClicks(rate, QStringLiteral("11.25"));
    EXPECT_EQ(rate->text(), QStringLiteral("11,25"));
    // Counted to today (15 March): 7 days on 1000,00 gross.
    EXPECT_EQ(window.getTotal(), 2.16);
    // 1000,00 × 11,25 % × 7 / 365 = 2,157…, rounded to 2,16. The field has to agree with getTotal,
    // written with a comma.
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("edtRazem"))->text(),
              QStringLiteral("2,16"));
    // The window has not been shown, so isVisible would be false for each of its widgets;
    // isVisibleTo asks whether the button would appear if the window were.
    EXPECT_TRUE(window.findChild<QWidget *>(QStringLiteral("btnEmail"))->isVisibleTo(&window));

    const QString file = print(*window.buildReport(), QStringLiteral("PaymentDemand"));
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(
        QStringLiteral("Nota odsetkowa_2026-03-15_Nowak S.A.")));
    EXPECT_EQ(printed(rtFrxDemand, "Memo6"), QStringLiteral("Nota odsetkowa"));
    EXPECT_EQ(printed(rtFrxDemand, "edtKwota"), QStringLiteral("2,16 zł"));
    EXPECT_EQ(printed(rtFrxDemand, "edtOkres"), QStringLiteral("7"));
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("11,25 %"))) << pdfText(file).toStdString();
    // The note asks for the money within 7 days unless the user wrote otherwise.
    EXPECT_EQ(window.findChild<QPlainTextEdit *>(QStringLiteral("MemoNotaOdsetkowa"))->toPlainText(),
              QStringLiteral("Wymienioną sumę prosimy przekazać na nasz rachunek bankowy w ciągu 7 "
                             "dni od daty otrzymania niniejszego pisma."));
    // simplified turns line breaks into single spaces, so the phrase is found wherever the PDF
    // wrapped the paragraph.
    EXPECT_TRUE(pdfText(file).simplified().contains(QStringLiteral("otrzymania niniejszego pisma")))
        << pdfText(file).toStdString();
}

TEST_F(PaymentDemands, ADemandForThreeInvoicesPrintsEachRow)
{
    addInvoice(QStringLiteral("FV 1/2026"), 1000, 1000);
    addInvoice(QStringLiteral("FV 2/2026"), 200, 200);
    // Due on 14 March, a day before today, so this invoice is overdue like the two others and the
    // letter may be a final reminder.
    addInvoice(QStringLiteral("FV 3/2026"), 300, 300, QStringLiteral("V1"), QStringLiteral("K1"), 0,
               QStringLiteral("2026-03-14"));
    TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(),
                              &logger, QStringLiteral("Łódź"));
    ASSERT_TRUE(preparePaymentDemand(
        &window,
        {QStringLiteral("FV 1/2026"), QStringLiteral("FV 2/2026"), QStringLiteral("FV 3/2026")},
        false));
    EXPECT_FALSE(window.isInterestNote());
    EXPECT_EQ(window.getTotal(), 1500.0);
    std::unique_ptr<PaymentDemand> letter = window.buildReport();
    EXPECT_EQ(letter->getNumber(), QStringLiteral("FV 1/2026, FV 2/2026, FV 3/2026"));
    EXPECT_EQ(letter->getAmountLeft(), 1500.0);
    const QString file = print(*letter, QStringLiteral("PaymentDemand_three"));
    EXPECT_EQ(printed(rtFrxDemand, "Memo6"), QStringLiteral("Ostateczne przypomnienie o płatności"));
    // edtKwota carries the interest in an interest note; a demand leaves it out and prints its sum
    // in MemoTotal.
    EXPECT_EQ(printed(rtFrxDemand, "edtKwota"), QStringLiteral("<not printed>"));
    // The total is written as its rows are.
    EXPECT_EQ(printed(rtFrxDemand, "MemoTotal"), QStringLiteral("1 500,00 zł"));
    const QString text = pdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("1 000,00 zł"))) << text.toStdString();
    for (const char *number : {"FV 1/2026", "FV 2/2026", "FV 3/2026"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(number))) << number;
}

TEST_F(PaymentDemands, FileNamesAreCutAndCleaned)
{
    // The name holds three characters that file names can't carry on common systems, a slash, a
    // colon and a double quote, and is long enough to need cutting.
    exec(QStringLiteral("UPDATE KONTRAHENCI SET FIRMA = '%1' WHERE IDENT = 'K1'")
             .arg(QStringLiteral("A/B:C\"D ") + QString(120, u'x')));
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
    purchaser->load(QStringLiteral("K1"), false);
    // The letter is given raw pointers, so vendor and purchaser are declared before it and outlive
    // it. The last argument is the payment date, 22 March, while the file name is expected to
    // carry today's date, 15 March.
    PaymentDemand letter(&settings, vendor.get(), purchaser.get(), false, false, QString(),
                         QStringLiteral("0,00"), QStringLiteral("zł"), QStringLiteral("0"), 1,
                         QString(), QDate(2026, 3, 22));
    const QString name = letter.fileName();
    // The beginning up to the blank after D takes 28 characters, and with the 120 letters x the
    // name would come to at least 148; it is cut to 100 exactly. Each forbidden character becomes
    // one underscore.
    EXPECT_EQ(name.size(), 100);
    EXPECT_TRUE(name.startsWith(QStringLiteral("Wezwanie_2026-03-15_A_B_C_D "))) << name.toStdString();
}

// The user's rate and page come back in the next letter; a letter refused before its
// window was set up (two customers: message 117) leaves them as they were.
TEST_F(PaymentDemands, ARefusedLetterKeepsTheSavedRateAndPage)
{
    addInvoice(QStringLiteral("FV 1/2026"), 1000, 1000);
    addInvoice(QStringLiteral("FV 2/2026"), 200, 200, QStringLiteral("V1"), QStringLiteral("K2"));
    {
        // This window has a block of its own, so it is closed and destroyed before the refused one
        // opens on the same ini file.
        TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(),
                                  &logger, QStringLiteral("Łódź"));
        ASSERT_TRUE(preparePaymentDemand(&window, {QStringLiteral("FV 1/2026")}, false));
        window.show();
        auto *rate = window.findChild<QLineEdit *>(QStringLiteral("edtOdsetkiProcent"));
        ASSERT_TRUE(rate->isVisible());
        // Selecting the whole text makes the typed rate replace the one in the field instead of
        // being added to it.
        rate->selectAll();
        QTest::keyClicks(rate, QStringLiteral("8,5"));
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        pages->setCurrentIndex(0);
        QTest::mouseClick(window.findChild<QAbstractButton *>(QStringLiteral("btnZamknij")),
                          Qt::LeftButton);
    }
    // Drops what the first window may have reported, so the comparison below sees just the
    // refusal.
    messages.clear();
    {
        TFormPaymentDemand refused(nullptr, &settings, nullptr, configuration.get(), ini.get(),
                                   &logger, QStringLiteral("Łódź"));
        EXPECT_FALSE(preparePaymentDemand(
            &refused, {QStringLiteral("FV 1/2026"), QStringLiteral("FV 2/2026")}, false));
        EXPECT_EQ(messages.texts(), QStringList{getMessageInformation(117, QString()).second});
    }
    TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(),
                              &logger, QStringLiteral("Łódź"));
    // A third window reads the settings afresh. Had the refused one stored its own rate and page
    // when it was destroyed, they would appear here in place of 8,5 and page 0.
    ASSERT_TRUE(preparePaymentDemand(&window, {QStringLiteral("FV 1/2026")}, false));
    EXPECT_EQ(window.findChild<QLineEdit *>(QStringLiteral("edtOdsetkiProcent"))->text(),
              QStringLiteral("8,5"));
    EXPECT_EQ(window.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->currentIndex(), 0);
}

// The deadline of the letter is the counted-to date plus 7 days, whichever date is picked.
TEST_F(PaymentDemands, TheDeadlineFollowsTheCountedToDate)
{
    addInvoice(QStringLiteral("FV 1/2026"), 1000, 1000);
    TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(),
                              &logger, QStringLiteral("Łódź"));
    ASSERT_TRUE(preparePaymentDemand(&window, {QStringLiteral("FV 1/2026")}, false));
    window.show();
    auto *countedTo = window.findChild<QDateEdit *>(QStringLiteral("DataDo"));
    auto *deadline = window.findChild<QDateEdit *>(QStringLiteral("DataPlatnosci"));
    ASSERT_TRUE(countedTo->isVisible() && deadline->isVisible());
    // The starting state: counted to today, 15 March, plus 7 days.
    EXPECT_EQ(deadline->date(), QDate(2026, 3, 22));
    // The cases build on each other and must stay in this order. Picking the counted-to date moves
    // the deadline, 1 April giving 8 April; picking the deadline itself is undone, so 20 May falls
    // back to the 8 April that still follows from the case before. The second pair repeats this
    // with earlier dates.
    const struct
    {
        QDateEdit *picked;
        QDate date;
        QDate deadline;
    } cases[] = {
        {countedTo, QDate(2026, 4, 1), QDate(2026, 4, 8)},
        {deadline, QDate(2026, 5, 20), QDate(2026, 4, 8)},
        {countedTo, QDate(2026, 3, 10), QDate(2026, 3, 17)},
        {deadline, QDate(2026, 3, 11), QDate(2026, 3, 17)},
    };
    for (const auto &c : cases) {
        c.picked->setDate(c.date);
        EXPECT_EQ(deadline->date(), c.deadline) << c.picked->objectName().toStdString() << " "
                                                << c.date.toString(Qt::ISODate).toStdString();
        // The report is built anew for each pick and has to carry the same date as the window.
        EXPECT_EQ(window.buildReport()->getPaymentDate(), c.deadline);
    }
}

// A letter about an invoice not yet due (due 25 March, today 15 March) says so, is no final
// demand, and never sets a deadline before the invoice's own: 15 + 7 = 22 March would be
// earlier, so the deadline is 25 March; counted to 20 March it is 20 + 7 = 27 March.
TEST_F(PaymentDemands, ALetterAboutAnInvoiceNotYetDueSaysSoAndWaitsForItsDueDate)
{
    addInvoice(QStringLiteral("FV 1/2026"), 1000, 1000, QStringLiteral("V1"), QStringLiteral("K1"),
               0, QStringLiteral("2026-03-25"));
    TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(),
                              &logger, QStringLiteral("Łódź"));
    ASSERT_TRUE(preparePaymentDemand(&window, {QStringLiteral("FV 1/2026")}, false));
    // Preparing succeeds although the invoice is not due yet; the user is told by exactly one
    // message, which names the invoice and its due date.
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(
        QStringLiteral("faktura nie jest zaległa: FV 1/2026 (termin płatności 25.03.2026)")))
        << messages.texts().first().toStdString();
    window.show();
    auto *final = window.findChild<QAbstractButton *>(QStringLiteral("checkFinal"));
    ASSERT_TRUE(final->isVisible());
    EXPECT_FALSE(final->isChecked());
    auto *countedTo = window.findChild<QDateEdit *>(QStringLiteral("DataDo"));
    auto *deadline = window.findChild<QDateEdit *>(QStringLiteral("DataPlatnosci"));
    EXPECT_EQ(deadline->date(), QDate(2026, 3, 25));
    // First a deadline of 18 March is picked by hand and pushed back to the due date, 25 March.
    // Then the counted-to date is moved far enough for its 7 days to pass the due date, and 27
    // March wins as the later of the two.
    for (const auto &[picked, date, expected] :
         {std::tuple{deadline, QDate(2026, 3, 18), QDate(2026, 3, 25)},
          std::tuple{countedTo, QDate(2026, 3, 20), QDate(2026, 3, 27)}}) {
        picked->setDate(date);
        EXPECT_EQ(deadline->date(), expected);
        EXPECT_EQ(window.buildReport()->getPaymentDate(), expected);
    }
}

// A reminder speaks of arrears only for an invoice past its due date (today 15 March): the
// window's text, the letter's introduction and the e-mail's choice of texts follow the due
// date, and a demand for payment is offered only once the invoice is overdue. The reminder's
// usual text stays the user's for the next letter.
TEST_F(PaymentDemands, AReminderSpeaksOfArrearsOnlyForAnInvoicePastItsDueDate)
{
    // One case on each side of today and one on the day itself: 14 March is the latest due date
    // that counts as overdue, while 15 March is still due today.
    const struct
    {
        const char *due;
        DemandDue state;
        const char *introduction;
        bool demandOffered;
    } cases[] = {
        {"2026-03-25", DemandDue::NotYetDue, "zbliżającym się terminie płatności", false},
        {"2026-03-15", DemandDue::DueToday, "dziś upływa termin płatności", false},
        {"2026-03-14", DemandDue::Overdue, "nie otrzymaliśmy zapłaty", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.due);
        // The same invoice number is used in each case, so the row of the previous case is removed
        // before it is added with another due date.
        exec(QStringLiteral("DELETE FROM FAKTURY"));
        addInvoice(QStringLiteral("FV 1/2026"), 1000, 1000, QStringLiteral("V1"),
                   QStringLiteral("K1"), 0, QString::fromLatin1(c.due));
        messages.clear();
        TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(),
                                  &logger, QStringLiteral("Łódź"));
        ASSERT_TRUE(preparePaymentDemand(&window, {QStringLiteral("FV 1/2026")}, false));
        window.show();
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // Page 1 holds the demand for payment and page 0 the reminder; the demand's tab is hidden
        // until the invoice is overdue.
        EXPECT_EQ(pages->isTabVisible(1), c.demandOffered);
        // Told why the demand is not offered, before anything is made.
        EXPECT_EQ(messages.texts().size(), c.demandOffered ? 0 : 1);
        pages->setCurrentIndex(0);
        auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("MemoPrzypomnienie"));
        ASSERT_TRUE(memo->isVisible());
        EXPECT_EQ(memo->toPlainText(), reminderText(c.state));
        // Looks for the word stem itself, apart from the comparison with reminderText, so a wrong
        // wording inside that function would be noticed too.
        const bool arrears = memo->toPlainText().contains(QStringLiteral("zaległ"));
        EXPECT_EQ(arrears, c.state == DemandDue::Overdue) << memo->toPlainText().toStdString();
        print(*window.buildReport(), QStringLiteral("PaymentDemand_due"));
        const QString introduction = printed(rtFrxDemand, "MemoIntroduction");
        EXPECT_TRUE(introduction.contains(QString::fromUtf8(c.introduction)))
            << introduction.toStdString();
        EXPECT_EQ(introduction.contains(QStringLiteral("nie otrzymaliśmy")),
                  c.state == DemandDue::Overdue);
        // The deadline is labelled as what it asks for: the amount left, no interest.
        EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Label5"))->text(),
                  QStringLiteral("Termin uregulowania płatności"));
        // The next window opens on the same ini file, so anything this one keeps on closing would
        // show there.
        window.close();
    }
    // Every letter above began from the user's reminder text, kept in the ini file.
    TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(), &logger,
                              QStringLiteral("Łódź"));
    // The row left by the last case is due on 14 March, so the overdue text is expected. The texts
    // shown for an invoice not yet due or due today must not have replaced it in the ini file.
    ASSERT_TRUE(preparePaymentDemand(&window, {QStringLiteral("FV 1/2026")}, false));
    EXPECT_EQ(
        window.findChild<QPlainTextEdit *>(QStringLiteral("MemoPrzypomnienie"))->toPlainText(),
        overdueReminderText());
}

// Invoices of one letter, some due and some not, are neither all arrears nor all to come.
TEST(DemandDueDates, TheStateOfALetterFollowsEveryDueDate)
{
    // Today is passed in, so the result does not depend on the clock, and the test needs no
    // database.
    const QDate today(2026, 3, 15);
    // An invoice without a due date counts as overdue. Due today together with a later date is
    // still due today, but one past date beside a date that is not past makes the letter mixed,
    // even if the other is today.
    const struct
    {
        QList<QDate> due;
        DemandDue state;
    } cases[] = {
        {{QDate(2026, 3, 14)}, DemandDue::Overdue},
        {{QDate()}, DemandDue::Overdue},
        {{today}, DemandDue::DueToday},
        {{today, QDate(2026, 3, 20)}, DemandDue::DueToday},
        {{QDate(2026, 3, 16)}, DemandDue::NotYetDue},
        {{QDate(2026, 3, 1), QDate(2026, 3, 20)}, DemandDue::Mixed},
        {{QDate(2026, 3, 1), today}, DemandDue::Mixed},
    };
    for (const auto &c : cases)
        EXPECT_EQ(demandDueState(c.due, today), c.state);
}

// The letter asks for the invoice as its stored corrections left it: 123,00 raised to 184,50.
TEST_F(PaymentDemands, TheGrossOfTheLetterIsTheOneAfterTheCorrections)
{
    addInvoice(QStringLiteral("FV 1/2026"), 123, 123);
    // The correction adds 50 net and 11,5 VAT, 61,5 gross, and 123 + 61,5 = 184,5. The text exec
    // returns is asserted, so a failed insert stops the test here and does not turn up later as a
    // wrong amount.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, "
                                  "NETTO, WARTOSCVAT, BRUTTO, RODZAJ_KOR) VALUES ('FV 1/2026/K', "
                                  "'FV 1/2026', '2026-03-10', 50, 11.5, 61.5, 'F')")),
              QString());
    ASSERT_TRUE(prepare({QStringLiteral("FV 1/2026")}));
    EXPECT_EQ(scalarScratch("SELECT CAST(BRUTTO AS NUMERIC(18,2)) FROM WZ"),
              QStringLiteral("184.5"));
    // The amount left has to rise by the same 61,5 as the gross, since nothing has been paid.
    EXPECT_EQ(scalarScratch("SELECT CAST(POZOSTALO AS NUMERIC(18,2)) FROM WZ"),
              QStringLiteral("184.5"));
}

// The number column holds the longest number whole, and the demand's text is one paragraph
// that the memo and the letter wrap where they need to.
// A long number and amounts in millions, with and without the interest column: every column
// holds its title and its widest text whole, and the window, grown for them, stays on the
// screen.
TEST_F(PaymentDemands, TheNumbersAndTheTextReadWhole)
{
    // Between them the two invoices give the widest content: one an amount in millions, the other
    // the longer number.
    addInvoice(QStringLiteral("2/12/2026/ZALK"), 1230000, 1230000);
    addInvoice(QStringLiteral("114/11/2026/WARSZTAT"), 184.5, 184.5);
    TFormPaymentDemand window(nullptr, &settings, nullptr, configuration.get(), ini.get(),
                              &logger, QStringLiteral("Łódź"));
    ASSERT_TRUE(preparePaymentDemand(
        &window, {QStringLiteral("2/12/2026/ZALK"), QStringLiteral("114/11/2026/WARSZTAT")},
        false));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *grid = window.findChild<QTableView *>(QStringLiteral("DBGrid1"));
    ASSERT_TRUE(grid && grid->isVisible());
    // Run once for each state of the grid. It measures titles and cells with the grid's own font
    // and skips hidden columns, whose width says nothing about what can be read.
    const auto expectWhole = [&](const char *state) {
        SCOPED_TRACE(state);
        QAbstractItemModel *model = grid->model();
        int shown = 0;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            ++shown;
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(title))
                << title.toStdString();
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString text = model->index(row, c).data().toString();
                // The 8 pixels on top of the text leave room for the margins of a cell; a column
                // exactly as wide as its text would still cut it.
                EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(text) + 8)
                    << title.toStdString() << ": " << text.toStdString();
            }
        }
        // Keeps the loop from passing on a grid whose columns are hidden: at least five must have
        // been measured.
        EXPECT_GE(shown, 5);
        const QRect screen = window.screen()->availableGeometry();
        // Never grown past the screen (the window's own size may be wider than a tiny one).
        EXPECT_LE(window.width(), std::max(900, screen.width()));
    };
    expectWhole("without interest");
    auto *interest = window.findChild<QAbstractButton *>(QStringLiteral("checkShowInterest"));
    ASSERT_TRUE(interest->isVisible() && interest->isEnabled());
    // Brings in the interest, and the rate typed below gives its column amounts to measure: 7 days
    // on 1 230 000,00 at 11,25 % come to about 2 653,77.
    interest->click();
    auto *rate = window.findChild<QLineEdit *>(QStringLiteral("edtOdsetkiProcent"));
    rate->selectAll();
    QTest::keyClicks(rate, QStringLiteral("11,25"));
    expectWhole("with interest");

    const QString text
        = window.findChild<QPlainTextEdit *>(QStringLiteral("MemoWezwanie"))->toPlainText();
    // toPlainText gives a line break between paragraphs but none where the memo merely wraps, so
    // this holds at any width of the window.
    EXPECT_FALSE(text.contains(u'\n')) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("skierowana na drogę postępowania sądowego")));
}

} // namespace
