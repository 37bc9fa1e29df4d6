/*
 * Two table-driven tests check the Polish texts a user sees when a document save fails. The first
 * saves real invoices through the database fixture and reads the tables afterwards, so it covers
 * both the message and the absence of any stored row. The second needs no database: it builds
 * Firebird status vectors by hand, wraps them in an error object and passes that through the
 * failure classifier to the message display. Both compare the complete list of recorded messages,
 * so an extra message fails a case just as a wrong one does.
 */
#include "DocumentsDbFixture.h"
#include "TestDocuments.h"

#include <FbClient.h>
#include <FbError.h>
#include <MessageCatalogue.h>
#include <SaveFailure.h>

#include <firebird/Interface.h>
#include <iberror.h>

#include <cerrno>

// A save refused before anything is written names the field and what does not fit; a save the
// server could not write names its cause, and a cause that is not the user's input (a full
// disk) is told alone, without the advice to check the data entered.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using SaveRefusals = DocumentsDbTest;

TEST_F(SaveRefusals, ATextTheDatabaseCannotHoldIsRefusedNamingTheFieldAndNothingIsStored)
{
    // The column's declared length comes from Firebird's system tables, so the limits below follow
    // the schema instead of a number fixed here.
    const QString width = scalar(QStringLiteral(
        "SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
        "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = 'WYST_POZYCJE' AND "
        "R.RDB$FIELD_NAME = 'NAZWA'"));
    // One character over the limit: a column of 100 would get 101.
    const QString tooLong(width.toInt() + 1, u'x');
    const struct
    {
        const char *name;
        QString secondItem;
        QString order;
        QString told;
    } cases[] = {
        {"emoji", QStringLiteral("Wycieraczka 😀"), QString(),
         QStringLiteral("Nazwa w pozycji 2 zawiera znak \"😀\", którego baza danych nie może "
                        "przechować. Dokument nie został zapisany.")},
        {"Greek", QStringLiteral("Φίλτρο"), QString(),
         QStringLiteral("Nazwa w pozycji 2 zawiera znak \"Φ\", którego baza danych nie może "
                        "przechować. Dokument nie został zapisany.")},
        {"CJK", QStringLiteral("Filtr 東京"), QString(),
         QStringLiteral("Nazwa w pozycji 2 zawiera znak \"東\", którego baza danych nie może "
                        "przechować. Dokument nie został zapisany.")},
        {"Turkish g", QStringLiteral("Doğan"), QString(),
         QStringLiteral("Nazwa w pozycji 2 zawiera znak \"ğ\", którego baza danych nie może "
                        "przechować. Dokument nie został zapisany.")},
        {"name too long", tooLong, QString(),
         QStringLiteral("Nazwa w pozycji 2 ma %1 znaków, a mieści się najwyżej %2. Dokument nie "
                        "został zapisany.")
             .arg(tooLong.size())
             .arg(width)},
        {"order reference", QStringLiteral("Filtr"), QStringLiteral("ZL/7 🚗"),
         QStringLiteral("Pole \"Zamówienie\" zawiera znak \"🚗\", którego baza danych nie może "
                        "przechować. Dokument nie został zapisany.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases, and the check below expects exactly one text.
        messages.clear();
        InvoicePtr invoice(
            makeInvoice(QStringLiteral("1/03/2026"), 0,
                        {{"T1", "Olej", 1, 10, "23"}, {"T1", "Filtr", 1, 10, "23"}}));
        // first() moves to item 1 so that next() returns item 2, the position the expected texts
        // name. Item 1 stays valid, which shows that later items are checked too.
        invoice->getItems()->first();
        invoice->getItems()->next()->setName(c.secondItem);
        invoice->getHeader().setOrderReference(c.order);
        EXPECT_FALSE(invoice->save(true));
        EXPECT_EQ(messages.texts(), QStringList{c.told});
        // Nothing is deleted between cases, so these zeros also guarantee that the next case can
        // use the same invoice number again.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("0"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE")), QStringLiteral("0"));
        // A refused save must not use up a number: the counter still stands at 1.
        EXPECT_EQ(scalar(QStringLiteral("SELECT AKTUALNY_NUMER FROM NUMERACJE")),
                  QStringLiteral("1"));
    }
    // Polish letters and the longest name fit.
    messages.clear();
    InvoicePtr invoice(
        makeInvoice(QStringLiteral("1/03/2026"), 0, {{"T1", "Zażółć gęślą jaźń", 1, 10, "23"}}));
    // Exactly the full width, in a letter that takes two bytes in UTF-8, so a limit counted in
    // such bytes would wrongly refuse it.
    invoice->getItems()->first()->setName(QString(width.toInt(), u'ż'));
    EXPECT_TRUE(invoice->save(true)) << messages.texts().join(u'|').toStdString();
}

// The status vectors Firebird gives when a write finds no room: the database file or a
// temporary file of the server, the disk or the user's quota full; another input/output
// failure is no full disk.
TEST(SaveFailureOfFirebird, AFullDiskIsToldAloneWithTheFolder)
{
    const struct
    {
        const char *name;
        const char *file;
        ISC_STATUS osError;
        bool full;
        QString told;
    } cases[] = {
        {"database file", "/srv/garvanto/dane/FAKTURY.FDB", ENOSPC, true,
         QStringLiteral("Brak miejsca na dysku w folderze \"/srv/garvanto/dane\". Nic nie zostało "
                        "zapisane; zwolnij miejsce na dysku i zapisz jeszcze raz.")},
        {"sort file, quota", "/tmp/firebird/fb_sort_abc", EDQUOT, true,
         QStringLiteral("Brak miejsca na dysku w folderze \"/tmp/firebird\". Nic nie zostało "
                        "zapisane; zwolnij miejsce na dysku i zapisz jeszcze raz.")},
        {"no permission", "/srv/garvanto/dane/FAKTURY.FDB", EACCES, false,
         getMessageInformation(65, QString()).second},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Firebird::IStatus *status = fb::master()->getStatus();
        // The vector is a run of tag and value pairs closed by isc_arg_end. The two strings are
        // the arguments of isc_io_error, the operation and then the file, so their order matters.
        const ISC_STATUS vector[] = {isc_arg_gds,    isc_io_error,
                                     isc_arg_string, reinterpret_cast<ISC_STATUS>("write"),
                                     isc_arg_string, reinterpret_cast<ISC_STATUS>(c.file),
                                     isc_arg_gds,    isc_io_write_err,
                                     isc_arg_unix,   c.osError,
                                     isc_arg_end};
        status->setErrors(vector);
        const fb::Error error(status);
        // The error is read only after the status is gone, so it must not depend on it.
        status->dispose();
        EXPECT_EQ(error.isDiskFull(), c.full);
        EXPECT_EQ(error.ioFile(), QString::fromLatin1(c.file));
        MessageRecorder messages;
        // The full-disk texts expected above name the folder of the file in the vector, not the
        // folder of the database path passed here.
        showSaveFailure(saveFailureOf(error, QStringLiteral("/home/warsztat/FAKTURY.FDB")));
        EXPECT_EQ(messages.texts(), QStringList{c.told});
        EXPECT_FALSE(c.full && messages.texts().join(u' ').contains(QStringLiteral("sprawdzić")));
    }
}

} // namespace
