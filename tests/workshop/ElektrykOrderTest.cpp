/*
 * Checks the parser that turns the bytes of an order file into an order: three heading lines
 * (seller's tax number, buyer's tax number, order number), then one item per line with its fields
 * split by #. Each test hands parseElektrykOrder bytes built in memory and a list of VAT rates,
 * and gets back either an order or a reason with a line number. The tests go from one order in
 * several encodings, through short files and the meaning of prices, to refusals and the exact
 * limits.
 */
#include <ElektrykImport.h>

#include <TypedAmountCases.h>
#include <Windows1250.h>

#include <QByteArray>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Rates are matched as text, so 'zw.' needs its dot and '23%' is refused.
const QStringList kRates{QStringLiteral("0"),  QStringLiteral("5"),   QStringLiteral("8"),
                         QStringLiteral("23"), QStringLiteral("zw."), QStringLiteral("np.")};

// Text that does not fit Windows-1250 gives no bytes, which the parser refuses as an empty file,
// so a bad sample fails its test visibly.
QByteArray win1250(const QString &text)
{
    return encodeWindows1250(text).value_or(QByteArray());
}

// Each QChar is one 16-bit unit split into two bytes after the byte order mark: Ż, U+017B, becomes
// 7B 01 in little-endian order and 01 7B in big-endian.
QByteArray utf16(const QString &text, bool little)
{
    QByteArray out = little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += little ? QByteArray{&lo, 1} + QByteArray{&hi, 1}
                      : QByteArray{&hi, 1} + QByteArray{&lo, 1};
    }
    return out;
}

// The sample combines what has to be accepted: letters outside ASCII, a blank line between items,
// a point or a comma as the decimal mark, 1.234,50 with a grouping point, and an empty sixth field
// after the last #.
const QString kOrder = QStringLiteral("1234563218\r\n5260250274\r\nZ/2026/17\r\n"
                                      "Przewód ŻYŁA 3x2.5#12.5#m#3.20#23\r\n\r\n"
                                      "Łącznik#1,50#szt.#1.234,50#8#\r\n");

} // namespace

// One order in every encoding gives the same document.
TEST(ElektrykOrder, EveryEncodingReadsTheSame)
{
    const struct
    {
        const char *name;
        // The plain Windows-1250 and UTF-8 cases carry no mark, so the parser has to tell them
        // apart by the bytes alone.
        QByteArray bytes;
    } cases[] = {
        {"Windows-1250", win1250(kOrder)},
        {"UTF-8", kOrder.toUtf8()},
        {"UTF-8 BOM", QByteArray("\xEF\xBB\xBF") + kOrder.toUtf8()},
        {"UTF-16LE", utf16(kOrder, true)},
        {"UTF-16BE", utf16(kOrder, false)},
        {"LF", QString(kOrder).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8()},
    };
    for (const auto &c : cases) {
        const ElektrykReadResult read = parseElektrykOrder(c.bytes, kRates);
        ASSERT_TRUE(read.order) << c.name << ": " << read.reason.toStdString();
        const ElektrykOrder &order = *read.order;
        EXPECT_EQ(order.sellerNip, QStringLiteral("1234563218")) << c.name;
        EXPECT_EQ(order.buyerNip, QStringLiteral("5260250274")) << c.name;
        EXPECT_EQ(order.orderNumber, QStringLiteral("Z/2026/17")) << c.name;
        ASSERT_EQ(order.items.size(), 2) << c.name;
        EXPECT_EQ(order.items[0].name, QStringLiteral("Przewód ŻYŁA 3x2.5")) << c.name;
        EXPECT_DOUBLE_EQ(order.items[0].quantity, 12.5);
        EXPECT_EQ(order.items[0].unit, QStringLiteral("m"));
        EXPECT_DOUBLE_EQ(order.items[0].netUnitPrice, 3.2);
        EXPECT_EQ(order.items[0].vatRate, QStringLiteral("23")) << c.name;
        EXPECT_EQ(order.items[1].name, QStringLiteral("Łącznik")) << c.name;
        EXPECT_DOUBLE_EQ(order.items[1].quantity, 1.5);
        EXPECT_DOUBLE_EQ(order.items[1].netUnitPrice, 1234.5);
        EXPECT_EQ(order.items[1].vatRate, QStringLiteral("8")) << c.name;
    }
}

TEST(ElektrykOrder, ShortFilesAndExtraFields)
{
    // The first three lines count by position even when blank, so after three empty lines the
    // fourth is the first item. The order number may be missing, fields after the fifth are
    // ignored, and a complete last line needs no line break.
    const struct
    {
        const char *text;
        int items;
        const char *seller;
        const char *buyer;
        const char *order;
    } cases[] = {
        {"123\n456\n", 0, "123", "456", ""},
        {"123\n456\nZ1", 0, "123", "456", "Z1"},
        {"\n\n\nA#1#szt.#2#23#reszta#więcej\n", 1, "", "", ""},
        {"1\n2\n3\nA#1#szt.#2#23", 1, "1", "2", "3"},
    };
    for (const auto &c : cases) {
        const ElektrykReadResult read = parseElektrykOrder(QByteArray(c.text), kRates);
        ASSERT_TRUE(read.order) << c.text << read.reason.toStdString();
        EXPECT_EQ(read.order->items.size(), c.items) << c.text;
        EXPECT_EQ(read.order->sellerNip, QString::fromUtf8(c.seller));
        EXPECT_EQ(read.order->buyerNip, QString::fromUtf8(c.buyer));
        EXPECT_EQ(read.order->orderNumber, QString::fromUtf8(c.order));
    }
}

// A price of the file means what it means typed into any amount field, except that the
// ordering program writes a point alone as its decimal point ("1.234" is 1,234, as before);
// what could be two amounts is refused, as typed.
TEST(ElektrykOrder, APriceMeansWhatItMeansTypedAndAPointAloneIsDecimal)
{
    for (const TypedAmountCase &c : kTypedAmountCases) {
        SCOPED_TRACE(c.typed);
        const ElektrykReadResult read
            = parseElektrykOrder(QByteArray("1\n2\n3\nA#1#szt.#") + c.typed + "#23\n", kRates);
        // This flag is tested first, so such a case is judged by its plain decimal value, whatever
        // refusal or grosze it also carries.
        if (c.pointAloneInFiles) {
            ASSERT_TRUE(read.order) << read.reason.toStdString();
            EXPECT_EQ(read.order->items[0].netUnitPrice,
                      QString::fromUtf8(c.typed).toDouble());
        } else if (c.refusal) {
            EXPECT_FALSE(read.order);
            EXPECT_EQ(read.line, 4);
            EXPECT_TRUE(read.reason.contains(QStringLiteral("cena netto \"%1\" nie jest liczbą")
                                                 .arg(QString::fromUtf8(c.typed))))
                << read.reason.toStdString();
        } else {
            ASSERT_TRUE(read.order) << read.reason.toStdString();
            // Rounding to whole grosze removes the binary error of the product: 1.15 * 100 comes
            // out just under 115 as a double.
            EXPECT_EQ(std::llround(read.order->items[0].netUnitPrice * 100.0), c.grosze);
        }
    }
}

// Every bad file is refused whole, naming the line and the reason.
TEST(ElektrykOrder, BadFilesAreRefusedWithLineAndReason)
{
    const QByteArray head("1\n2\n3\n");
    const struct
    {
        const char *name;
        // Samples with NUL bytes state their length, since a C string would end at the first NUL.
        // Some literals are split after a hex escape because the next character, E or 1, would be
        // read as part of it. The UTF-16 sample is 5 bytes long, a 2-byte mark and 3 more, so its
        // last unit is cut in half.
        QByteArray bytes;
        int line;
        // Only a part of the message is compared. A last line that stops early without a line
        // break is 'niepełny', while a finished line is told its number of fields, '4 pól'.
        const char *reasonPart;
    } cases[] = {
        {"empty", QByteArray(), 0, "pusty"},
        {"4 fields", head + "A#1#szt.#2\nB#1#szt.#2#23\n", 4, "4 pól"},
        {"cut short", head + "A#1#szt.#2#23\nB#1#sz", 5, "niepełny"},
        {"quantity abc", head + "A#abc#szt.#2#23\n", 4, "ilość \"abc\""},
        {"quantity empty", head + "A##szt.#2#23\n", 4, "ilość \"\""},
        {"two decimal commas", head + "A#1,2,3#szt.#2#23\n", 4, "ilość"},
        {"price abc", head + "A#1#szt.#x#23\n", 4, "cena netto \"x\""},
        {"rate zw", head + "A#1#szt.#2#zw\n", 4, "stawka VAT \"zw\""},
        {"rate 23%", head + "A#1#szt.#2#23%\n", 4, "stawka VAT \"23%\""},
        {"rate abc", head + "A#1#szt.#2#abc\n", 4, "stawka VAT \"abc\""},
        {"CR left in rate", head + "A#1#szt.#2#23\r\r\n", 4, "znak sterujący"},
        {"NUL bytes", head + QByteArray("A#1#szt.#2#23\0\n", 15), 4, "NUL"},
        {"undefined 0x81", head + "A\x81#1#szt.#2#23\n", 4, "0x81"},
        {"undefined 0x98", QByteArray("1\n\x98\n"), 2, "0x98"},
        {"binary",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01\0\0\0",
                    10),
         1, "nie jest plik tekstowy"},
        {"name of 1001", head + QString(1001, u'n').toUtf8() + "#1#szt.#2#23\n", 4, "1001 znaków"},
        {"name outside WIN1250", head + QStringLiteral("Kabel 😀#1#szt.#2#23\n").toUtf8(), 4,
         "nie może przechować"},
        {"unit of 11", head + "A#1#12345678901#2#23\n", 4, "Jednostka miary ma 11"},
        {"order number of 101", "1\n2\n" + QByteArray(101, 'z') + "\n", 3, "Numer zamówienia"},
        {"quantity of a billion", head + "A#1000000000#szt.#2#23\n", 4,
         "ilość \"1000000000\" jest za duża"},
        {"negative price of a billion", head + "A#1#szt.#-1000000000#23\n", 4,
         "cena netto \"-1000000000\" jest za duża"},
        {"net of a billion", head + "A#1000#szt.#1000000#0\n", 4, "wartość netto"},
        // 813 008 130,08 + 23 % of it rounded to the grosz (186 991 869,92) = 1 000 000 000,00.
        {"gross of a billion", head + "A#1#szt.#813008130,08#23\n", 4, "wartość brutto"},
        {"totals of a billion", head + "A#1#szt.#999999999#0\nB#1#szt.#1#0\n", 5, "sumy dokumentu"},
        {"broken UTF-16",
         QByteArray("\xFF\xFE"
                    "1\0\n",
                    5),
         0, "UTF-16"},
    };
    for (const auto &c : cases) {
        const ElektrykReadResult read = parseElektrykOrder(c.bytes, kRates);
        EXPECT_FALSE(read.order) << c.name;
        EXPECT_EQ(read.line, c.line) << c.name << ": " << read.reason.toStdString();
        EXPECT_TRUE(read.reason.contains(QString::fromUtf8(c.reasonPart)))
            << c.name << ": " << read.reason.toStdString();
    }
    // Exactly the widths of the columns still fit.
    const ElektrykReadResult wide
        = parseElektrykOrder("1\n2\n" + QByteArray(100, 'z') + "\n" + QString(1000, u'ż').toUtf8()
                                 + "#1#1234567890#2#23\n",
                             kRates);
    // The width of the name counts characters, not bytes: 1000 times ż takes 2000 bytes in UTF-8.
    EXPECT_TRUE(wide.order) << wide.reason.toStdString();
    // Figures just under the item grid's limit still fit: 813 008 130,07 + 186 991 869,92
    // (23 % of it, 186 991 869,9161, rounded) = 999 999 999,99.
    const ElektrykReadResult largest
        = parseElektrykOrder(head + "A#1#szt.#813008130,07#23\n", kRates);
    EXPECT_TRUE(largest.order) << largest.reason.toStdString();
}

TEST(ElektrykOrder, AFileOverTheLimitIsRefusedBeforeReading)
{
    // One byte over the limit; the reason expected below names the size, not the content.
    QByteArray big(kElektrykMaxFileSize + 1, 'x');
    const ElektrykReadResult read = parseElektrykOrder(big, kRates);
    EXPECT_FALSE(read.order);
    EXPECT_TRUE(read.reason.contains(QStringLiteral("do 10 MB"))) << read.reason.toStdString();
}
