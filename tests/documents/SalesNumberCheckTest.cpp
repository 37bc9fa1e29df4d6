/*
 * Stores two invoices, a correction and an advance invoice, then tries to save four new documents
 * under numbers already taken. Each case carries a factory for the document, the table it would
 * have gone to and the holder its refusal must name. The loop builds the document, saves it and
 * compares the message and the row count, so the cases rely on the setup rows and on no case
 * having stored anything.
 */
#include "DocumentsDbFixture.h"
#include "FamilyDocuments.h"

#include <gtest/gtest.h>

#include <functional>

// A correction is a sales document with a number of its own: typed with a number another sales
// document carries (the invoice it corrects included), it is refused naming that document, and
// an invoice typed with a correction's number is refused alike. Nothing of the refused one is
// stored.

namespace {

using DocumentPtr = std::unique_ptr<IMainDocument, ReleaseDeleter>;
using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

class SalesNumberCheck : public DocumentsDbTest
{
protected:
    // The table name is joined into the SQL unquoted, so pass only a literal name from the test.
    QString count(const char *table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table));
    }
};

TEST_F(SalesNumberCheck, ACorrectionAndAnInvoiceNeverShareANumber)
{
    // FV/950 to be corrected; FV/951 corrected already by KOR/1.
    for (const char *number : {"FV/950/03/2026", "FV/951/03/2026"}) {
        InvoicePtr invoice(
            makeInvoice(QString::fromLatin1(number), 0, {{"", "Naprawa", 1, 100, "23"}}));
        invoice->getHeader().setIssueDate(QDate(2026, 3, 15));
        ASSERT_TRUE(invoice->save(false)) << messages.texts().join(u'\n').toStdString();
    }
    // One invoice object serves twice: it is loaded as FV/951 to build the stored correction, then
    // reloaded as FV/950 for the first case.
    InvoicePtr corrected(makeInvoice(QString(), 0, {}));
    ASSERT_TRUE(corrected->load(QStringLiteral("FV/951/03/2026"), false));
    DocumentPtr stored(makeCorrection(QStringLiteral("KOR/1/03/2026"), corrected.get(), 1,
                                      {{"", "Naprawa", 1, 80, "23"}}));
    ASSERT_TRUE(stored->save(false)) << messages.texts().join(u'\n').toStdString();
    // This must follow the save of KOR/1 and precede the loop, because the first case's factory
    // reads the object only when it is called.
    ASSERT_TRUE(corrected->load(QStringLiteral("FV/950/03/2026"), false));
    // An advance invoice of the KSeF family, stored as its list holds it.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, "
                                  "ID_KONTRAHENTA, RODZAJ, DATA_WYST, WPLACONO) VALUES "
                                  "('ZAL/1/03/2026', 'V1', 'K1', 6, '2026-03-15', 123)")),
              QString());

    // The factories run inside the loop, one document at a time. Two of them capture local
    // invoices by reference, so those must outlive the loop.
    struct Case
    {
        const char *name;
        std::function<IMainDocument *()> make;
        const char *table;  // where the refused document would have gone
        const char *holder; // the number and kind named in the refusal
    };
    // Never saved: it only gives makeCorrection an original to correct, while the number itself is
    // taken by the row inserted above.
    InvoicePtr advance(makeInvoice(QStringLiteral("ZAL/1/03/2026"), 6, {{"", "A", 1, 100, "23"}}));
    const Case cases[] = {
        {"a correction under its own invoice's number",
         [&] {
             return makeCorrection(QStringLiteral("FV/950/03/2026"), corrected.get(), 1,
                                   {{"", "Naprawa", 1, 90, "23"}});
         },
         "FAKTURY_KORYG", "FV/950/03/2026 (faktura)"},
        {"an advance invoice's correction under the advance invoice's number",
         [&] {
             return makeCorrection(QStringLiteral("ZAL/1/03/2026"), advance.get(), 2,
                                   {{"", "A", 1, 90, "23"}});
         },
         "FAKTURY_KORYG", "ZAL/1/03/2026 (faktura zaliczkowa)"},
        {"an invoice under a correction's number",
         [] {
             TestInvoice *document
                 = makeInvoice(QStringLiteral("KOR/1/03/2026"), 0, {{"", "Usługa", 1, 50, "23"}});
             document->getHeader().setIssueDate(QDate(2026, 3, 15));
             return document;
         },
         "FAKTURY", "KOR/1/03/2026 (faktura korygująca)"},
        {"a foreign-language invoice under a correction's number",
         [] {
             DocumentItems *items = makeItems(31, {{"", "Service", 1, 50, "23"}});
             DocumentHeader header(false);
             header.setIssueDate(QDate(2026, 3, 15));
             auto *document = new TestForeign(false, QStringLiteral("KOR/1/03/2026"), items,
                                              QStringLiteral("V1"), QStringLiteral("K1"),
                                              Signature(), header, 1);
             items->release();
             return document;
         },
         "FAKTURY_ZAGR", "KOR/1/03/2026 (faktura korygująca)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken for each case afresh, since the tables already hold different numbers of rows from
        // the setup.
        const QString before = count(c.table);
        DocumentPtr document(c.make());
        // Cleared after the document is built, so that only messages from the save are compared.
        messages.clear();
        EXPECT_FALSE(document->save(false));
        // The texts are joined with "|" and compared whole, so a second message, a missing one or
        // another holder fails the check.
        EXPECT_EQ(messages.texts().join(u'|').toStdString(),
                  QStringLiteral("Dwie faktury sprzedaży nie mogą mieć tego samego numeru. "
                                 "Dokument nie został zapisany; zmień jego numer. Ten numer ma "
                                 "już zapisana faktura: ")
                          .toStdString()
                      + c.holder);
        // The user gets no question, so the refusal cannot be answered away.
        EXPECT_TRUE(messages.questions().isEmpty());
        EXPECT_EQ(count(c.table), before);
    }
    // KOR/1 is the only correction stored, so all correction items must carry its number. The
    // refused corrections were numbered FV/950 and ZAL/1, and any item row left from them would
    // make the total larger than KOR/1's share.
    EXPECT_EQ(count("WYST_POZYCJE_KORYG"),
              scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE_KORYG WHERE NR_F_KORYG = "
                                    "'KOR/1/03/2026'")));
}

} // namespace
