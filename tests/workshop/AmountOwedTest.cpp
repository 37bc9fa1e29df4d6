#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"
#include "TestDocuments.h"

#include <CashRegisterReceipt.h>
#include <DocumentDeletion.h>
#include <FakturyPrintSettings.h>
#include <FilterData.h>
#include <FilterPreferences.h>
#include <ListPrintouts.h>
#include <MailService.h>
#include <PaymentDemandRows.h>
#include <Purchaser.h>
#include <ReleaseDeleter.h>
#include <ReportComponent.h>
#include <Sorting.h>
#include <TFormReports.h>
#include <Vendor.h>

#include <Dataset.h>

// What a customer still owes, told by every place the same: the gross after the stored
// corrections, less what was paid and the cash-in vouchers, over every sales invoice kind with
// a payment due; an invoice its corrections settle is marked paid.
//
// The customer K1 has, computed by hand (23 %, VAT rounded half up to the grosz):
// - 1/03/2026: 150,50 net, VAT 34,615 → 34,62, gross 185,12; corrected to 0 net: change
//   −185,12, nothing left: paid, owes 0,00;
// - 2/03/2026: 348,87 net, VAT 80,2401 → 80,24, gross 429,11; corrected to 329,62 net (VAT
//   75,8126 → 75,81, gross 405,43): change −23,68; a voucher of 200,00: owes
//   429,11 − 23,68 − 200,00 = 205,43 (not 229,11);
// - an export invoice 3/EX/2026 of 123,00, unpaid: owes 123,00;
// - a final invoice 2/ZAL/2026 with 233,57 left, unpaid: owes 233,57; its advance invoice
//   1/ZAL/2026 of 233,58 was paid in full (233,58 − 233,58 = 0) and owes nothing;
// - an internal invoice 4/03/2026 of 50,00 (no buyer pays it): owes nothing.
// The debtors' list: K1, 3 documents, 205,43 + 123,00 + 233,57 = 562,00 zł.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;

class AmountOwed : public DocumentsDbTest
{
protected:
    void SetUp() override
    {
        DocumentsDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ACorrectionDocument::setCorrectedDocumentMaker([](int, const QString &) -> IMainDocument * {
            return new TestInvoice(false, nullptr);
        });
        reports.init(&settings, configuration.get(), nullptr);
        reports.setPreviewHandler([this](ReportComponent &component) {
            pages = component.prepared;
            ++previews;
        });
        sorting = createSorting(ini.get());
        sorting->getFilterData()->setFilterOn(false);
        vendor->load(QStringLiteral("V1"), false);
        purchaser->load(QStringLiteral("K1"), false);
    }
    void TearDown() override
    {
        ACorrectionDocument::setCorrectedDocumentMaker({});
        DocumentsDbTest::TearDown();
    }

    InvoicePtr storedInvoice(const QString &number, double netUnit, int type = 0)
    {
        InvoicePtr invoice(makeInvoice(number, type, {{"", "Usługa", 1, netUnit, "23"}}));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 2));
        invoice->getHeader().setPaymentDate(QDate(2026, 3, 9));
        invoice->getItems()->setLeftToPay(invoice->getGrossTotal(false));
        EXPECT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
        return invoice;
    }

    void correct(const QString &number, IMainDocument *invoice, double netUnitAfter)
    {
        CorrectionPtr correction(
            makeCorrection(number, invoice, 1, {{"", "Usługa", 1, netUnitAfter, "23"}}));
        ASSERT_TRUE(correction->save(false)) << messages.texts().join(u'\n').toStdString();
    }

    void payByVoucher(const QString &voucher, const QString &invoice, double amount)
    {
        CashRegisterReceipt receipt(voucher, invoice, vendor.get(), purchaser.get(),
                                    QDate(2026, 3, 15), QDate(2026, 3, 2), QStringLiteral("Łódź"),
                                    QStringLiteral("zł"), amount, 0);
        ASSERT_TRUE(receipt.post()) << messages.texts().join(u'\n').toStdString();
    }

    // "ZAPLACONA|WPLACONO_KP" of an invoice as stored.
    QString paidState(const QString &number)
    {
        return scalar(QStringLiteral("SELECT ZAPLACONA || '|' || CAST(WPLACONO_KP AS "
                                     "NUMERIC(18,2)) FROM FAKTURY WHERE NR_FAKTURY = '%1'")
                          .arg(number));
    }

    // What the documents list reads for the invoice: the list's own statement, as the tab
    // runs it on its query (the basic list, or the list of advance invoices).
    QString listed(const QString &number, bool advanceList = false)
    {
        Dataset *query = module->component(advanceList ? QStringLiteral("Q_InvoiceAdvance")
                                                       : QStringLiteral("Q_Faktury"));
        QString error;
        if (!sorting->refresh(advanceList ? alInvoiceAdvance : alFaktury, query, &error))
            return QStringLiteral("<error> ") + error;
        for (query->first(); !query->eof(); query->next()) {
            if (query->findField(QStringLiteral("NR_FAKTURY"))->asString().trimmed() == number)
                return QString::number(query->findField(QStringLiteral("DO_ZAPLATY"))->asFloat(),
                                       'f', 2);
        }
        return QStringLiteral("<none>");
    }

    void storeTheCustomersDocuments()
    {
        InvoicePtr zero = storedInvoice(QStringLiteral("1/03/2026"), 150.50);
        correct(QStringLiteral("KOR/1/03/2026"), zero.get(), 0);
        InvoicePtr lowered = storedInvoice(QStringLiteral("2/03/2026"), 348.87);
        correct(QStringLiteral("KOR/2/03/2026"), lowered.get(), 329.62);
        payByVoucher(QStringLiteral("1/KP"), QStringLiteral("2/03/2026"), 200);
        storedInvoice(QStringLiteral("4/03/2026"), 40.65, 3);
        for (const char *sql :
             {"INSERT INTO FAKTURY_EXPO (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
              "DATA_PL, BRUTTO, WPLACONO, POZOSTALO, ZAPLACONA, WALUTA, KURS) VALUES "
              "('3/EX/2026', 'V1', 'K1', '2026-03-03', '2026-03-10', 123, 0, 123, 1, 'zł', 1)",
              "INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
              "DATA_WYST, DATA_PL, BRUTTO, WPLACONO, POZOSTALO, ZAPLACONA, WALUTA, KURS, "
              "KONCOWA, NR_GLOWNY) VALUES ('1/ZAL/2026', 'V1', 'K1', '2026-03-01', "
              "'2026-03-01', 233.58, 233.58, 0, 1, 'zł', 1, 0, '1/ZAL/2026')",
              "INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
              "DATA_WYST, DATA_PL, BRUTTO, WPLACONO, POZOSTALO, ZAPLACONA, WALUTA, KURS, "
              "KONCOWA, NR_GLOWNY, NR_POPRZEDNI) VALUES ('2/ZAL/2026', 'V1', 'K1', "
              "'2026-03-05', '2026-03-12', 467.15, 233.58, 233.57, 1, 'zł', 1, 1, "
              "'1/ZAL/2026', '1/ZAL/2026')"})
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }

    // The debtors' list as printed: "ident|count|sum" of each customer.
    QStringList debtors()
    {
        DebtorsList list;
        const int before = previews;
        list.prepare(omPreview, pkSingle);
        if (previews != before + 1)
            return {QStringLiteral("<not shown>")};
        const auto idents = pages.itemsNamed(QStringLiteral("edtIDENT"));
        const auto counts = pages.itemsNamed(QStringLiteral("edtCOUNT"));
        const auto sums = pages.itemsNamed(QStringLiteral("edtSUM"));
        QStringList shown;
        for (size_t i = 0; i < idents.size(); ++i)
            shown << idents[i]->plainText.trimmed() + u'|'
                         + (i < counts.size() ? counts[i]->plainText.trimmed() : QString()) + u'|'
                         + (i < sums.size() ? sums[i]->plainText.trimmed() : QString());
        return shown;
    }

    // The sales statement ("Zestawienie faktur") as printed: its "Pozostało do zapłaty"
    // total, then "number|left" of each of its rows.
    QStringList statement()
    {
        InvoicesList list(sorting->getPreferences(alFaktury), 0);
        const int before = previews;
        list.prepare(omPreview, pkSingle);
        if (previews != before + 1)
            return {QStringLiteral("<not shown>")};
        const PlacedItem *total
            = pages.firstNamed(QStringLiteral("MemoRunningSumpozostalo"), pages.pageCount() - 1);
        QStringList shown{total ? total->plainText.trimmed() : QStringLiteral("<no total>")};
        const auto numbers = pages.itemsNamed(QStringLiteral("edtNR_FAKTURY"));
        const auto left = pages.itemsNamed(QStringLiteral("edtPOZOSTALO"));
        for (size_t i = 0; i < numbers.size(); ++i)
            shown << numbers[i]->plainText.trimmed() + u'|'
                         + (i < left.size() ? left[i]->plainText.trimmed() : QString());
        return shown;
    }

    FakturyPrintSettings settings{nullptr};
    TFormReports reports;
    PageModel pages;
    int previews = 0;
    ReleasePtr<ISorting> sorting;
    SmartRef<Vendor> vendor = SmartRef<Vendor>::adopt(new Vendor);
    SmartRef<Purchaser> purchaser = SmartRef<Purchaser>::adopt(new Purchaser);
};

TEST_F(AmountOwed, EveryPlaceTellsTheGrossAfterCorrectionsLessPaymentsAndVouchers)
{
    storeTheCustomersDocuments();
    if (HasFatalFailure())
        return;

    // The invoice corrected to nothing is paid; the voucher pays 200,00 of what is left.
    EXPECT_EQ(paidState(QStringLiteral("1/03/2026")), QStringLiteral("0|0.00"));
    EXPECT_EQ(paidState(QStringLiteral("2/03/2026")), QStringLiteral("1|200.00"));

    // The documents list (its "Pozostało" and the label below it read this column).
    EXPECT_EQ(listed(QStringLiteral("1/03/2026")), QStringLiteral("0.00"));
    EXPECT_EQ(listed(QStringLiteral("2/03/2026")), QStringLiteral("205.43"));

    // A payment demand and the cash-in voucher form.
    QList<DemandInvoice> rows;
    QStringList missing;
    ASSERT_TRUE(readDemandInvoices({QStringLiteral("2/03/2026"), QStringLiteral("1/03/2026")},
                                   false, rows, missing));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NEAR(remainingAfterVouchers(rows.at(0)), 205.43, 1e-9);
    EXPECT_NEAR(remainingAfterVouchers(rows.at(1)), 0, 1e-9);
    ASSERT_TRUE(readDemandInvoices({QStringLiteral("2/ZAL/2026")}, true, rows, missing));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_NEAR(rows.at(0).remaining, 233.57, 1e-9);

    // A reminder e-mail's "<POZOSTALO>".
    for (const auto &[number, told] : {std::pair{"2/03/2026", "205,43 zł"},
                                       std::pair{"1/03/2026", "0,00 zł"}}) {
        InvoicePtr mailed(makeInvoice(QString(), 0, {}));
        ASSERT_TRUE(mailed->load(QString::fromLatin1(number), false)) << number;
        EXPECT_EQ(MailService::fillPlaceholders(QStringLiteral("<POZOSTALO>"), mailed.get()),
                  QString::fromUtf8(told))
            << number;
    }

    // The debtors' list counts every kind with a payment due.
    DebtorsList list;
    list.prepare(omPreview, pkSingle);
    ASSERT_EQ(previews, 1);
    const auto idents = pages.itemsNamed(QStringLiteral("edtIDENT"));
    ASSERT_EQ(idents.size(), 1u);
    EXPECT_EQ(idents.front()->plainText.trimmed(), QStringLiteral("K1"));
    ASSERT_NE(pages.firstNamed(QStringLiteral("edtCOUNT")), nullptr);
    EXPECT_EQ(pages.firstNamed(QStringLiteral("edtCOUNT"))->plainText.trimmed(),
              QStringLiteral("3"));
    ASSERT_NE(pages.firstNamed(QStringLiteral("edtSUM")), nullptr);
    EXPECT_EQ(pages.firstNamed(QStringLiteral("edtSUM"))->plainText.trimmed(),
              QStringLiteral("562,00 zł"));

    // The sales statement tells the same: each document's row what is left on it after its
    // corrections, a correction's row nothing (it is told on its invoice's row), the
    // internal invoice nothing; in all 205,43 + 123,00 + 233,57 = 562,00 zł.
    const QStringList stated = statement();
    ASSERT_FALSE(stated.isEmpty());
    EXPECT_EQ(stated.first(), QStringLiteral("562,00 zł"));
    for (const char *row :
         {"1/03/2026|0,00 zł", "KOR/1/03/2026|0,00 zł", "2/03/2026|205,43 zł",
          "KOR/2/03/2026|0,00 zł", "4/03/2026|0,00 zł", "3/EX/2026|123,00 zł",
          "1/ZAL/2026|0,00 zł", "2/ZAL/2026|233,57 zł"})
        EXPECT_TRUE(stated.contains(QString::fromUtf8(row))) << row << "\n"
                                                            << stated.join(u'\n').toStdString();
}

// A paid mark the corrections set is theirs: it goes with them, and comes back with them.
TEST_F(AmountOwed, TheMarkOfACorrectionGoesWithItsDeletion)
{
    InvoicePtr invoice = storedInvoice(QStringLiteral("1/03/2026"), 150.50);
    correct(QStringLiteral("KOR/1/03/2026"), invoice.get(), 0);
    ASSERT_EQ(paidState(QStringLiteral("1/03/2026")), QStringLiteral("0|0.00"));
    const DocumentDeletionResult result
        = deleteStoredDocuments(alFakturyKoryg, {QStringLiteral("KOR/1/03/2026")});
    ASSERT_TRUE(result.deleted.contains(QStringLiteral("KOR/1/03/2026")))
        << result.error.toStdString();
    EXPECT_EQ(paidState(QStringLiteral("1/03/2026")), QStringLiteral("1|0.00"));
    EXPECT_EQ(listed(QStringLiteral("1/03/2026")), QStringLiteral("185.12"));

    // A voucher of 100,00, then a correction down to 81,30 net (VAT 18,699 → 18,70, gross
    // 100,00): the voucher settles it; without the correction 85,12 is left again.
    payByVoucher(QStringLiteral("1/KP"), QStringLiteral("1/03/2026"), 100);
    EXPECT_EQ(paidState(QStringLiteral("1/03/2026")), QStringLiteral("1|100.00"));
    correct(QStringLiteral("KOR/2/03/2026"), invoice.get(), 81.30);
    EXPECT_EQ(paidState(QStringLiteral("1/03/2026")), QStringLiteral("0|100.00"));
    EXPECT_EQ(listed(QStringLiteral("1/03/2026")), QStringLiteral("0.00"));
    ASSERT_TRUE(deleteStoredDocuments(alFakturyKoryg, {QStringLiteral("KOR/2/03/2026")})
                    .deleted.contains(QStringLiteral("KOR/2/03/2026")));
    EXPECT_EQ(paidState(QStringLiteral("1/03/2026")), QStringLiteral("1|100.00"));
    EXPECT_EQ(listed(QStringLiteral("1/03/2026")), QStringLiteral("85.12"));

    // A mark set by hand on an invoice nothing settles stays.
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET ZAPLACONA = 0 WHERE NR_FAKTURY = "
                                  "'1/03/2026'")),
              QString());
    correct(QStringLiteral("KOR/3/03/2026"), invoice.get(), 140);
    EXPECT_EQ(paidState(QStringLiteral("1/03/2026")), QStringLiteral("0|100.00"));
}

// An invoice paid in full when it was issued (cash, nothing left) and corrected upward: the
// raise is owed, and it is paid again once the correction is gone. 100,00 net at 23 % is
// 123,00 gross; corrected to 150,00 net (VAT 34,50, gross 184,50) it asks 61,50 more.
TEST_F(AmountOwed, AnInvoicePaidAtIssueOwesWhatItsCorrectionAdds)
{
    InvoicePtr invoice(makeInvoice(QStringLiteral("5/03/2026"), 0, {{"", "Usługa", 1, 100, "23"}}));
    invoice->getHeader().setIssueDate(QDate(2026, 3, 2));
    invoice->getHeader().setPaymentDate(QDate(2026, 3, 2));
    invoice->getItems()->setPaid(123);
    invoice->getItems()->setLeftToPay(0);
    invoice->getItems()->setUnpaid(false);
    ASSERT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
    ASSERT_EQ(paidState(QStringLiteral("5/03/2026")), QStringLiteral("0|0.00"));

    correct(QStringLiteral("KOR/5/03/2026"), invoice.get(), 150);
    EXPECT_EQ(paidState(QStringLiteral("5/03/2026")), QStringLiteral("1|0.00"));
    EXPECT_EQ(listed(QStringLiteral("5/03/2026")), QStringLiteral("61.50"));

    ASSERT_TRUE(deleteStoredDocuments(alFakturyKoryg, {QStringLiteral("KOR/5/03/2026")})
                    .deleted.contains(QStringLiteral("KOR/5/03/2026")));
    EXPECT_EQ(paidState(QStringLiteral("5/03/2026")), QStringLiteral("0|0.00"));
    EXPECT_EQ(listed(QStringLiteral("5/03/2026")), QStringLiteral("0.00"));

    // Corrected downward it stays paid: nothing is owed back by the customer.
    correct(QStringLiteral("KOR/6/03/2026"), invoice.get(), 80);
    EXPECT_EQ(paidState(QStringLiteral("5/03/2026")), QStringLiteral("0|0.00"));
    EXPECT_EQ(listed(QStringLiteral("5/03/2026")), QStringLiteral("0.00"));
}

// A paid mark the user sets covers what was owed when it was set: an invoice of 100,00 net
// at 23 % (123,00 gross, nothing paid at issue) saved as paid, then corrected to 150,00 net
// (VAT 34,50, gross 184,50) owes the 61,50 the correction adds, as when the 123,00 was paid
// at issue; without the correction it is paid again.
TEST_F(AmountOwed, APaidMarkSetByHandCoversTheGrossItWasSetOn)
{
    InvoicePtr invoice = storedInvoice(QStringLiteral("5/03/2026"), 100);
    ASSERT_EQ(paidState(QStringLiteral("5/03/2026")), QStringLiteral("1|0.00"));
    // The stored invoice saved again with its paid box ticked.
    invoice->getItems()->setStored(true);
    invoice->getItems()->setUnpaid(false);
    ASSERT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(paidState(QStringLiteral("5/03/2026")), QStringLiteral("0|0.00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(ZAPLACONA_KWOTA AS NUMERIC(18,2)) FROM FAKTURY "
                                    "WHERE NR_FAKTURY = '5/03/2026'")),
              QStringLiteral("123"));
    EXPECT_EQ(listed(QStringLiteral("5/03/2026")), QStringLiteral("0.00"));

    correct(QStringLiteral("KOR/5/03/2026"), invoice.get(), 150);
    EXPECT_EQ(paidState(QStringLiteral("5/03/2026")), QStringLiteral("1|0.00"));
    EXPECT_EQ(listed(QStringLiteral("5/03/2026")), QStringLiteral("61.50"));
    QList<DemandInvoice> rows;
    QStringList missing;
    ASSERT_TRUE(readDemandInvoices({QStringLiteral("5/03/2026")}, false, rows, missing));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_NEAR(remainingAfterVouchers(rows.at(0)), 61.50, 1e-9);
    EXPECT_EQ(debtors(), QStringList{QStringLiteral("K1|1|61,50 zł")});
    // The sales statement: 61,50 on the invoice's row (123,00 + 61,50 - the 123,00 the mark
    // covers), nothing on the correction's; its total that of the debtors' list.
    EXPECT_EQ(statement(), (QStringList{QStringLiteral("61,50 zł"),
                                        QStringLiteral("5/03/2026|61,50 zł"),
                                        QStringLiteral("KOR/5/03/2026|0,00 zł")}));
    InvoicePtr mailed(makeInvoice(QString(), 0, {}));
    ASSERT_TRUE(mailed->load(QStringLiteral("5/03/2026"), false));
    EXPECT_EQ(MailService::fillPlaceholders(QStringLiteral("<POZOSTALO>"), mailed.get()),
              QStringLiteral("61,50 zł"));

    // A voucher for the raise settles it.
    payByVoucher(QStringLiteral("1/KP"), QStringLiteral("5/03/2026"), 61.50);
    EXPECT_EQ(paidState(QStringLiteral("5/03/2026")), QStringLiteral("0|61.50"));
    EXPECT_EQ(listed(QStringLiteral("5/03/2026")), QStringLiteral("0.00"));
    ASSERT_TRUE(deleteStoredDocuments(alKP, {QStringLiteral("1/KP")}).deleted.contains(
        QStringLiteral("1/KP")));
    EXPECT_EQ(paidState(QStringLiteral("5/03/2026")), QStringLiteral("1|0.00"));

    ASSERT_TRUE(deleteStoredDocuments(alFakturyKoryg, {QStringLiteral("KOR/5/03/2026")})
                    .deleted.contains(QStringLiteral("KOR/5/03/2026")));
    EXPECT_EQ(paidState(QStringLiteral("5/03/2026")), QStringLiteral("0|0.00"));
    EXPECT_EQ(listed(QStringLiteral("5/03/2026")), QStringLiteral("0.00"));
    EXPECT_EQ(debtors(), QStringList());
}

// What is left on an advance invoice is owed beside its final invoice. An advance invoice of
// 246,00 with 123,00 paid leaves 246,00 − 123,00 = 123,00; its final invoice of the order of
// 369,00 asks for 369,00 − 246,00 = 123,00: the sale owes 369,00 − 123,00 = 246,00 in all.
// A third invoice of 1 038,50, due on 25 March, is owed but not yet overdue: the debtors'
// list sums 246,00 + 1 038,50 = 1 284,50 zł and counts the two overdue documents.
TEST_F(AmountOwed, WhatIsLeftOnAnAdvanceInvoiceIsOwedBesideItsFinalInvoice)
{
    for (const char *sql :
         {"INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
          "DATA_PL, BRUTTO, WPLACONO, POZOSTALO, ZAPLACONA, WALUTA, KURS, KONCOWA, NR_GLOWNY) "
          "VALUES ('1/ZAL/2026', 'V1', 'K1', '2026-03-01', '2026-03-05', 246, 123, 123, 1, 'zł', "
          "1, 0, '1/ZAL/2026')",
          "INSERT INTO INVOICE_ADVANCE (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, "
          "DATA_PL, BRUTTO, WPLACONO, POZOSTALO, ZAPLACONA, WALUTA, KURS, KONCOWA, NR_GLOWNY, "
          "NR_POPRZEDNI) VALUES ('2/ZAL/2026', 'V1', 'K1', '2026-03-05', '2026-03-12', 369, 0, "
          "123, 1, 'zł', 1, 1, '1/ZAL/2026', '1/ZAL/2026')",
          "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_PL, "
          "RODZAJ, WALUTA, KURS, BRUTTO, WPLACONO, POZOSTALO, ZAPLACONA, WPLACONO_KP) VALUES "
          "('6/03/2026', 'V1', 'K1', '2026-03-11', '2026-03-25', 0, 'zł', 1, 1038.50, 0, "
          "1038.50, 1, 0)"})
        ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;

    EXPECT_EQ(listed(QStringLiteral("1/ZAL/2026"), true), QStringLiteral("123.00"));
    EXPECT_EQ(listed(QStringLiteral("2/ZAL/2026"), true), QStringLiteral("123.00"));
    EXPECT_EQ(debtors(), QStringList{QStringLiteral("K1|2|1 284,50 zł")});

    // A letter for the sale asks for both, 123,00 + 123,00 = 246,00.
    QList<DemandInvoice> rows;
    QStringList missing;
    ASSERT_TRUE(readDemandInvoices({QStringLiteral("1/ZAL/2026"), QStringLiteral("2/ZAL/2026")},
                                   true, rows, missing));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(checkDemandInvoices(rows, true), 0);
    EXPECT_NEAR(rows.at(0).remaining + rows.at(1).remaining, 246.00, 1e-9);

    // Paid in full, the advance invoice documents money received: no letter names it.
    ASSERT_EQ(exec(QStringLiteral("UPDATE INVOICE_ADVANCE SET WPLACONO = 246, POZOSTALO = 0 "
                                  "WHERE NR_FAKTURY = '1/ZAL/2026'")),
              QString());
    ASSERT_TRUE(readDemandInvoices({QStringLiteral("1/ZAL/2026")}, true, rows, missing));
    EXPECT_EQ(checkDemandInvoices(rows, true), 192);
    // 123,00 + 1 038,50 = 1 161,50 zł; only the final invoice is overdue.
    EXPECT_EQ(debtors(), QStringList{QStringLiteral("K1|1|1 161,50 zł")});
}

} // namespace
