/*
 * Checks envelope printing by the page model that the preview handler receives. A test fills the
 * fixture's list with sender and person pairs, sets options in Envelope::Data and calls run, which
 * starts the job and returns the captured pages; items are then found by name and their place or
 * text compared. The address tests at the end skip the job and call TFormEnvelope::formatAddress
 * directly.
 */
#include <TFormEnvelope.h>

#include <ReportComponent.h>
#include <ReportModel.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::unique_ptr<Envelope::Sender> sender(const QString &company)
{
    auto s = std::make_unique<Envelope::Sender>();
    s->company = company;
    s->personName = QStringLiteral("Jan Nowak");
    s->streetLine = QStringLiteral("ul. Długa 5");
    s->postalCode = QStringLiteral("00-950");
    s->place = QStringLiteral("Warszawa");
    s->country = QStringLiteral("Polska");
    return s;
}

std::unique_ptr<Envelope::Person> person(const QString &company, const QString &street)
{
    auto p = std::make_unique<Envelope::Person>();
    p->line1 = company;
    p->line3 = street;
    p->postalCode = QStringLiteral("30-001");
    p->place = QStringLiteral("Kraków");
    p->country = QStringLiteral("Polska");
    return p;
}

// Gives the first item with that name, or null when the page has none. The pointer leads into the
// page, so the PageModel must be kept while it is used.
const PlacedItem *itemNamed(const PageModelPage &page, const QString &name)
{
    for (const PlacedItem &item : page.items)
        if (item.name == name)
            return &item;
    return nullptr;
}

// Runs a preview job and keeps what would have been shown.
class EnvelopeJob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler is static and captures this, so it must not outlive the fixture; TearDown
        // replaces it with an empty one.
        TFormEnvelope::setPreviewHandler(
            [this](const ReportComponent &component) { shown = component.prepared; });
    }
    void TearDown() override { TFormEnvelope::setPreviewHandler({}); }

    // Takes data by value, so the caller's options stay untouched when the list pointer is filled
    // in. Clearing shown first means that a job which shows nothing returns no pages instead of
    // those of the run before.
    PageModel run(Envelope::Data data)
    {
        data.list = &list;
        shown = PageModel();
        printEnvelopeJob(nullptr, data, 0);
        return shown;
    }

    Envelope::PersonsList list;
    PageModel shown;
};

} // namespace

// Page sizes are in millimetres, but receiverLeft is in report units, measured from the 10 mm
// margin.
struct FormatCase
{
    const char *name;
    int format;
    bool tray;
    double widthMm;
    double heightMm;
    double receiverLeft;
};

class EnvelopeFormatTest : public EnvelopeJob, public ::testing::WithParamInterface<FormatCase>
{};

TEST_P(EnvelopeFormatTest, PageSizeAndReceiverPlace)
{
    const FormatCase &c = GetParam();
    list.emplace_back(sender(QStringLiteral("Warsztat")),
                      person(QStringLiteral("Kowalski"), QStringLiteral("ul. Krótka 1")));
    Envelope::Data data;
    data.format = c.format;
    data.traySettings = c.tray;
    const PageModel pages = run(data);
    ASSERT_EQ(pages.pages.size(), 1u);
    EXPECT_NEAR(pages.pages[0].size.width() / reportUnitsPerMm, c.widthMm, 0.5);
    EXPECT_NEAR(pages.pages[0].size.height() / reportUnitsPerMm, c.heightMm, 0.5);
    const PlacedItem *receiver = itemNamed(pages.pages[0], QStringLiteral("Memo2"));
    ASSERT_NE(receiver, nullptr);
    // Positions are inside the 10 mm margin.
    EXPECT_NEAR(receiver->rect.left() - 10 * reportUnitsPerMm, c.receiverLeft, 0.5);
    EXPECT_LE(receiver->rect.right(), pages.pages[0].size.width());
}

// Rows with the tray setting on expect a page of the envelope's own size; the others expect A4,
// upright for format 2 and lying for 0 and 3. The receiver's place goes with the format and not
// with the page: format 0 expects 667 both on 324 x 229 and on 297 x 210.
INSTANTIATE_TEST_SUITE_P(
    Formats, EnvelopeFormatTest,
    ::testing::Values(FormatCase{"C4OnEnvelope", 0, true, 324, 229, 667},
                      FormatCase{"C5OnEnvelope", 1, true, 229, 162, 427},
                      FormatCase{"C6OnEnvelope", 2, true, 162, 114, 287},
                      FormatCase{"DLOnEnvelope", 3, true, 220, 110, 438},
                      FormatCase{"C4OnA4", 0, false, 297, 210, 667},
                      FormatCase{"C6OnA4Portrait", 2, false, 210, 297, 287},
                      FormatCase{"DLOnA4", 3, false, 297, 210, 438}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(EnvelopeJob, AFormatOutsideTheListPrintsNothing)
{
    list.emplace_back(sender(QStringLiteral("W")), person(QStringLiteral("K"), QString()));
    Envelope::Data data;
    // The formats tested above run from 0 to 3, so 4 is the first number past them.
    data.format = 4;
    EXPECT_TRUE(run(data).pages.empty());
}

TEST_F(EnvelopeJob, OnePagePerPairInListOrder)
{
    // The repeated name shows that equal receivers are neither merged nor sorted: three pairs must
    // give three pages.
    for (const char *name : {"Adamski", "Borowski", "Adamski"})
        list.emplace_back(sender(QStringLiteral("Warsztat")),
                          person(QString::fromUtf8(name), QStringLiteral("ul. Polna 2")));
    const PageModel pages = run(Envelope::Data());
    ASSERT_EQ(pages.pages.size(), 3u);
    const QStringList expected{QStringLiteral("Adamski"), QStringLiteral("Borowski"),
                               QStringLiteral("Adamski")};
    for (size_t i = 0; i < 3; ++i) {
        const PlacedItem *receiver = itemNamed(pages.pages[i], QStringLiteral("Memo2"));
        ASSERT_NE(receiver, nullptr);
        EXPECT_TRUE(receiver->plainText.startsWith(expected.at(int(i))))
            << receiver->plainText.toStdString();
        const PlacedItem *senderBlock = itemNamed(pages.pages[i], QStringLiteral("Memo1"));
        ASSERT_NE(senderBlock, nullptr);
        EXPECT_TRUE(senderBlock->plainText.startsWith(u"Warsztat"));
    }
}

TEST_F(EnvelopeJob, WithoutTheLogoTheSenderMovesUp)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    image.save(&bytes, "PNG");
    auto withLogo = sender(QStringLiteral("Warsztat"));
    withLogo->logo = bytes.data();
    list.emplace_back(std::move(withLogo), person(QStringLiteral("Kowalski"), QString()));
    Envelope::Data data;
    data.format = 0;
    data.traySettings = true;
    data.printLogo = true;
    PageModel pages = run(data);
    ASSERT_EQ(pages.pages.size(), 1u);
    ASSERT_NE(itemNamed(pages.pages[0], QStringLiteral("Logo")), nullptr);
    // With the logo printed the sender starts 140 units below the margin; without it at 50, which
    // is 90 units higher.
    EXPECT_NEAR(itemNamed(pages.pages[0], QStringLiteral("Memo1"))->rect.top()
                    - 10 * reportUnitsPerMm,
                140, 0.5);
    // The sender still holds its logo bytes, so the flag alone must drop the logo and move the
    // block.
    data.printLogo = false;
    pages = run(data);
    EXPECT_EQ(itemNamed(pages.pages[0], QStringLiteral("Logo")), nullptr);
    EXPECT_NEAR(itemNamed(pages.pages[0], QStringLiteral("Memo1"))->rect.top()
                    - 10 * reportUnitsPerMm,
                50, 0.5);
}

struct AddressCase
{
    const char *name;
    const char *company;
    const char *street;
    bool country;
    const char *text;
};

class EnvelopeAddressTest : public ::testing::TestWithParam<AddressCase>
{};

TEST_P(EnvelopeAddressTest, LinesOfTheReceiverBlock)
{
    const AddressCase &c = GetParam();
    Envelope::Person p;
    p.line1 = QString::fromUtf8(c.company);
    p.line3 = QString::fromUtf8(c.street);
    p.postalCode = QStringLiteral("30-001");
    p.place = QStringLiteral("Kraków");
    p.country = QStringLiteral("Polska");
    EXPECT_EQ(TFormEnvelope::formatAddress(p, c.country), QString::fromUtf8(c.text));
}

// Lines are joined by CR LF, with none after the last. An empty street drops its whole line, and
// straight quotes inside the company become typographic ones.
INSTANTIATE_TEST_SUITE_P(
    Parts, EnvelopeAddressTest,
    ::testing::Values(
        AddressCase{"Full", "Kowalski", "ul. Krótka 1", true,
                    "Kowalski\r\nul. Krótka 1\r\n30-001 Kraków\r\nPolska"},
        AddressCase{"NoCountry", "Kowalski", "ul. Krótka 1", false,
                    "Kowalski\r\nul. Krótka 1\r\n30-001 Kraków"},
        AddressCase{"EmptyStreetLeavesNoBlankLine", "Kowalski", "", false,
                    "Kowalski\r\n30-001 Kraków"},
        AddressCase{"InnerQuotesTypographic", "Firma \"Kos\"", "", false,
                    "Firma „Kos”\r\n30-001 Kraków"}),
    [](const auto &test) { return std::string(test.param.name); });

// Only line1 is set, so the result must be that text alone, with no line break or space left over
// from the unset postal code and place.
TEST(EnvelopeAddress, OneLineHasNoStraightQuotes)
{
    Envelope::Person p;
    p.line1 = QStringLiteral("Kowalski");
    EXPECT_EQ(TFormEnvelope::formatAddress(p, false), QStringLiteral("Kowalski"));
}
