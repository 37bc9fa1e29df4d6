/*
 * Checks the XML element tree behind an e-invoice, from single elements up to the saved bytes. The
 * tests take a writer, hang elements below its root and then inspect either the tree in memory or
 * the XML it serialises to. Elements are created under names with the tns: prefix but looked up by
 * the bare name. Header and save tests depend on order: writeHeader fills the tree before save
 * puts it on disk. Pointers returned by appendChild are used only while their writer lives.
 */
#include <EInvoice.h>

#include <Purchaser.h>
#include <RecordRow.h>

#include <FakeClock.h>
#include <RecordingLog.h>
#include <TempDataFolder.h>

#include <QDomDocument>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Every writer gets the same fixed moment and product code kind 0. The logger is passed as a raw
// pointer, so callers declare their log before the writer and it outlives it.
std::unique_ptr<EInvoice> makeWriter(ILogging *logger)
{
    return std::make_unique<EInvoice>(QDateTime(QDate(2026, 3, 15), QTime(10, 0)), logger, 0);
}

TEST(EInvoiceDocument, TextElementsAreWrittenOnlyWhenMeaningfulOrForced)
{
    // Each row is value, force, written. Zero is recognised by its exact text: "0" and "0.00" are
    // skipped like an empty value, while "0.0", " 0" and "0,00" count as content. An amount
    // therefore has to be formatted to two decimals with a point for its zero to be left out.
    const std::tuple<const char *, bool, bool> cases[] = {
        {"", false, false},   {"0", false, false},   {"0.00", false, false},
        {"", true, true},     {"0", true, true},     {"0.00", true, true},
        {"0.0", false, true}, {" 0", false, true},   {"0,00", false, true},
        {"12.50", false, true},
    };
    for (const auto &[value, force, written] : cases) {
        // A new writer for each case, so an element written by an earlier one cannot be found
        // here.
        RecordingLog log;
        auto writer = makeWriter(&log);
        EInvoiceElement *fa = writer->root()->appendChild(QStringLiteral("tns:Fa"));
        writer->addTextElement(fa, QStringLiteral("tns:P_13_1"), QString::fromUtf8(value), force);
        EXPECT_EQ(fa->child(QStringLiteral("P_13_1")) != nullptr, written)
            << "'" << value << "' force " << force;
    }
}

TEST(EInvoiceDocument, ASecondValueUnderOneNameReplacesTheFirst)
{
    RecordingLog log;
    auto writer = makeWriter(&log);
    EInvoiceElement *fa = writer->root()->appendChild(QStringLiteral("tns:Fa"));
    fa->setChildValue(QStringLiteral("tns:P_2"), QStringLiteral("1/2026"));
    // The bare name has to reach the child stored as tns:P_2; were the two names kept apart, the
    // size check below would see two children.
    writer->addTextElement(fa, QStringLiteral("P_2"), QStringLiteral("2/2026"), false);
    fa->setChildValue(QStringLiteral("tns:P_2"), QStringLiteral("3/2026"));
    ASSERT_EQ(fa->children().size(), 1u);
    EXPECT_EQ(fa->children().front()->text(), QStringLiteral("3/2026"));
    // Containers are always new elements.
    fa->appendChild(QStringLiteral("tns:DodatkowyOpis"));
    fa->appendChild(QStringLiteral("tns:DodatkowyOpis"));
    // One P_2 and two DodatkowyOpis make three.
    EXPECT_EQ(fa->children().size(), 3u);
}

TEST(EInvoiceDocument, MovedChildFollowsTheOthers)
{
    RecordingLog log;
    auto writer = makeWriter(&log);
    EInvoiceElement *fa = writer->root()->appendChild(QStringLiteral("tns:Fa"));
    EInvoiceElement *payment = fa->appendChild(QStringLiteral("tns:Platnosc"));
    fa->appendChild(QStringLiteral("tns:FaWiersz"));
    fa->appendChild(QStringLiteral("tns:FaWiersz"));
    EXPECT_TRUE(fa->moveToEnd(payment));
    // Comparing addresses shows that the element itself was moved, not copied, so pointers to it
    // stay usable.
    EXPECT_EQ(fa->children().back().get(), payment);
    EXPECT_EQ(fa->children().front()->name(), QStringLiteral("FaWiersz"));
    // The root is not a child of fa, so there is nothing to move and the call reports false.
    EXPECT_FALSE(fa->moveToEnd(writer->root()));
}

// The file starts with the declaration, the root declares xsi, xsd and tns in this order,
// every element carries the prefix, and the creation stamp is the moment in UTC.
TEST(EInvoiceDocument, SavedHeaderIsUtf8WithPrefixedElementsAndAUtcStamp)
{
    const QByteArray previousZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Warsaw");
    // The C library rereads TZ only on request; without this the conversion to UTC could still use
    // the zone of the machine.
    tzset();
    {
        // The creation stamp comes from this clock, not from the moment given to the writer, which
        // is 15 March.
        FakeClock clock(QDateTime(QDate(2026, 2, 1), QTime(9, 5, 3)));
        TempDataFolder folder;
        RecordingLog log;
        auto writer = makeWriter(&log);
        writer->writeHeader();
        const QString path = folder.path() + QStringLiteral("/h.xml");
        ASSERT_TRUE(writer->save(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.data();
        EXPECT_TRUE(bytes.contains(
            "<tns:Faktura xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:tns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\">"))
            << bytes.data();
        // Matches an opening or closing tag whose name does not begin with tns:, so "<Fa" and
        // "</Fa" are caught and "<tns:Fa" is not.
        const QRegularExpression unprefixed(QStringLiteral("</?(?!tns:|\\?xml)[A-Za-z]"));
        EXPECT_FALSE(QString::fromUtf8(bytes).contains(unprefixed)) << bytes.data();
        EXPECT_TRUE(bytes.contains("<tns:KodFormularza kodSystemowy=\"FA (3)\" "
                                   "wersjaSchemy=\"1-0E\">FA</tns:KodFormularza>"));
        EXPECT_TRUE(bytes.contains("<tns:WariantFormularza>3</tns:WariantFormularza>"));
        // 09:05:03 in Warsaw in winter is 08:05:03 UTC.
        EXPECT_TRUE(bytes.contains("<tns:DataWytworzeniaFa>2026-02-01T08:05:03Z<"))
            << bytes.data();
        EXPECT_TRUE(bytes.contains("<tns:SystemInfo>Tavrenco - Veverad Zelto</tns:SystemInfo>"));
    }
    // A null array means TZ was not set at all, so it is removed again instead of being left
    // empty.
    if (previousZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previousZone);
    tzset();
}

// XML 1.0 cannot carry U+0001, and KSeF refuses U+007F to U+009F: they are dropped, while
// markup characters are escaped and a tab stays.
TEST(EInvoiceDocument, TextsAreEscapedAndStrippedOfCharactersXmlOrKsefRefuse)
{
    RecordingLog log;
    auto writer = makeWriter(&log);
    // The final "!" shows that the text after the dropped characters survives.
    const QString name = QStringLiteral("A&B <C> \"D\" 'E' Zażółć\tgęś") + QChar(0x01)
                         + QChar(0x7F) + QChar(0x80) + QChar(0x85) + QChar(0x9F) + QChar(0xFFFE)
                         + QStringLiteral("!");
    writer->root()->setChildValue(QStringLiteral("tns:P_7"), name);
    const QByteArray bytes = writer->toXml();
    QDomDocument parsed;
    ASSERT_TRUE(bool(parsed.setContent(bytes))) << bytes.data();
    // Comparing the parsed text checks the escaping by round trip, whichever entities the writer
    // chooses.
    EXPECT_EQ(parsed.documentElement().firstChildElement().text(),
              QStringLiteral("A&B <C> \"D\" 'E' Zażółć\tgęś!"));
    // These three bytes are the UTF-8 byte order mark; the output has to start without it.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST(EInvoiceDocument, SaveIntoAMissingFolderFailsAndLeavesNoFile)
{
    TempDataFolder folder;
    RecordingLog log;
    auto writer = makeWriter(&log);
    writer->writeHeader();
    // The parent folder does not exist, and save is expected to fail rather than create it,
    // logging exactly one error.
    const QString path = folder.path() + QStringLiteral("/missing/f.xml");
    EXPECT_FALSE(writer->save(path));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(log.errors.size(), 1);
    EXPECT_TRUE(log.errors.first().startsWith(QStringLiteral("EInvoiceDocument::save ")));
}

TEST(EInvoiceDocument, ProductCodeElementNames)
{
    RecordingLog log;
    const std::tuple<int, const char *, const char *> cases[] = {
        {0, "tns:PKWiU", "tns:PKWiUZ"}, {1, "tns:GTIN", "tns:GTINZ"}, {2, "tns:CN", "tns:CNZ"},
        {3, "tns:PKOB", "tns:PKOBZ"},   {4, "", ""},                  {-1, "", ""},
    };
    // The flag picks the element for an invoice row (false) or an order row (true), whose name
    // ends in Z. A kind outside 0 to 3 gives an empty name.
    for (const auto &[kind, row, order] : cases) {
        EInvoice writer(QDateTime(), &log, kind);
        EXPECT_EQ(writer.productCodeElementName(false), QString::fromLatin1(row)) << kind;
        EXPECT_EQ(writer.productCodeElementName(true), QString::fromLatin1(order)) << kind;
    }
}

// The company column of the database holds 250 characters; a longer name (from an import)
// keeps the 512 the schema allows.
TEST(EInvoiceDocument, PartyNameKeepsItsFirst512Characters)
{
    RecordRow row;
    row.setText(QStringLiteral("FIRMA"), QString(600, u'N'));
    row.setText(QStringLiteral("NIP"), QStringLiteral("5260250274"));
    row.setText(QStringLiteral("COUNTRY_CODE"), QStringLiteral("PL"));
    Purchaser party;
    // The 600 characters pass through readRow and writeIdentification; only the final element is
    // checked, so the test does not fix which of them cuts the name.
    party.readRow(row);
    RecordingLog log;
    auto writer = makeWriter(&log);
    EInvoiceElement *buyer = writer->root()->appendChild(QStringLiteral("tns:Podmiot2"));
    writer->writeIdentification(buyer, party, 1);
    const EInvoiceElement *identification = buyer->child(QStringLiteral("DaneIdentyfikacyjne"));
    ASSERT_TRUE(identification);
    EXPECT_EQ(identification->child(QStringLiteral("NIP"))->text(), QStringLiteral("5260250274"));
    EXPECT_EQ(identification->child(QStringLiteral("Nazwa"))->text(), QString(512, u'N'));
}

} // namespace
