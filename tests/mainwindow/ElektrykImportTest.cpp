/*
 * Imports order files by clicking the "elektryk" button of a real main window and checks what
 * reaches the issue tab. Such a file holds the seller's NIP, the buyer's NIP and the order number
 * on three lines, then items as name#quantity#unit#net price#VAT rate. Each test writes a file,
 * import() puts its path in chosen and clicks, and the replaced file chooser hands that path over
 * and notes its start folder in openedIn. The outcome is read back through items(), field(), the
 * ini and the collected messages, which have to be cleared before each import whose messages are
 * counted.
 */
#include "MainWindowFixture.h"

#include "IssueItemsPanel.h"
#include "TIssueTab.h"

#include <Converter.h>
#include <Windows1250.h>
#include <DocumentItems.h>
#include <ElektrykImport.h>
#include <IIniFile.h>
#include <Item.h>
#include <ItemsTableModel.h>
#include <TBitBtnTav.h>
#include <TDBGridTav.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The main window started with ini [e-elektryk] "elektryk" true. Issuer V1 (NIP 1234563218)
// and V9 (NIP 1234999999, a hidden history copy V0 with the same NIP beginning); customers
// K1 (5260250274), K3 and K4 (both NIP 7770001112).
class ElektrykImport : public MainWindowTest
{
protected:
    // The rows are chosen so that a wrong pick shows. V0 sorts before V9 but is hidden, so getting
    // V9 proves that hidden sellers are passed over. K4 is inserted before K3, so getting K3
    // proves that the ident decides and not the order of insertion.
    void beforeInitAfterLogin() override
    {
        ini->setBool(QStringLiteral("e-elektryk"), QStringLiteral("elektryk"), true);
        for (const char *sql :
             {"UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0 WHERE IDENT = 'V1'",
              "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, WIDOCZNY, USUNIETY) "
              "VALUES ('V0', 'standard', 'Stara kopia', '1234999999', 0, 0)",
              "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, WIDOCZNY, USUNIETY) "
              "VALUES ('V9', 'standard', 'Drugi', '1234999999', 1, 0)",
              "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0",
              "INSERT INTO KONTRAHENCI (IDENT, NIP, WIDOCZNY, USUNIETY) VALUES ('K4', "
              "'7770001112', 1, 0)",
              "INSERT INTO KONTRAHENCI (IDENT, NIP, WIDOCZNY, USUNIETY) VALUES ('K3', "
              "'7770001112', 1, 0)"})
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A failed ASSERT or a skip in the base SetUp only returns from that function, so it has
        // to be asked about here before window is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        tab = window->findChild<TIssueTab *>();
        ASSERT_NE(tab, nullptr);
        // The chooser is global to the program, so the one it replaces is kept for TearDown. The
        // lambda reads chosen at the moment of the click, which lets each import() name another
        // file without installing a new chooser.
        previous = setElektrykFileChooser([this](QWidget *, const QString &startFolder) {
            openedIn = startFolder;
            return chosen;
        });
        // Messages shown while the window was starting must not count as messages of the first
        // import.
        messages.clear();
    }
    void TearDown() override
    {
        // The installed lambda holds this, so it must be gone before the fixture is destroyed.
        setElektrykFileChooser(previous);
        MainWindowTest::TearDown();
    }

    // Writing a name again replaces the earlier content, as WriteOnly truncates. The file is
    // closed when the function returns, so the bytes are on disk before import() has them read.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.path() + QStringLiteral("/orders/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // The click is handled before mouseClick returns, so callers look at the tab straight away
    // without waiting. An empty path stands for a dialog closed without a choice.
    void import(const QString &path)
    {
        chosen = path;
        auto *button = window->findChild<TBitBtnTav *>(QStringLiteral("elektryk"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The tab's items as "LP|NAZWA|ILOSC|JM|NETTO_JEDN|VAT|NETTO".
    QStringList items()
    {
        QStringList result;
        DocumentItemsDB *list = tab->documentItemsDB();
        for (IItem *item = list->first(); item; item = list->next())
            result << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                          .arg(item->getLineNumber())
                          .arg(item->getName())
                          .arg(formatFixed(item->getQuantity(), 3))
                          .arg(item->getUnit())
                          .arg(formatFixed(item->getNetUnitPrice(), 2))
                          .arg(item->getVatRate())
                          .arg(formatFixed(item->getNetAmount(), 2));
        return result;
    }
    // Looks for a combo box first and a line edit second. The text returned when neither exists
    // makes the comparison fail with a readable value instead of following a null pointer.
    QString field(const char *name) const
    {
        if (auto *combo = tab->findChild<QComboBox *>(QString::fromLatin1(name)))
            return combo->currentText();
        if (auto *edit = tab->findChild<QLineEdit *>(QString::fromLatin1(name)))
            return edit->text();
        return QStringLiteral("<no field>");
    }

    TIssueTab *tab = nullptr;
    ElektrykFileChooser previous;
    QString chosen;
    QString openedIn;
};

// Mixes the accepted ways of writing a figure: a decimal point (12.5), a decimal comma (1,50) and
// points grouping thousands before a comma (1.234,50). The empty line between the items and the
// "#" after the last rate must do no harm either.
const QString kOrder = QStringLiteral("1234563218\r\n5260250274\r\nZ/2026/17\r\n"
                                      "Przewód ŻYŁA 3x2.5#12.5#m#3.20#23\r\n\r\n"
                                      "Łącznik#1,50#szt.#1.234,50#8#\r\n");

} // namespace

TEST_F(ElektrykImport, TheButtonIsThereOnlyWhenTheIniAsks)
{
    auto *button = window->findChild<TBitBtnTav *>(QStringLiteral("elektryk"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("e-elektryk"));
    EXPECT_EQ(button->geometry(), QRect(0, 0, 96, 47));
    EXPECT_TRUE(button->isVisible());
}

// Runs on the plain fixture, whose ini was not given the switch. The button must not exist at all,
// which is more than being hidden.
TEST_F(MainWindowTest, NoElektrykButtonWithoutTheIniSwitch)
{
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("elektryk")), nullptr);
}

// One order in Windows-1250, UTF-8 and UTF-16 gives the same document.
TEST_F(ElektrykImport, OneOrderInEveryEncodingGivesTheSameDocument)
{
    // The byte order mark for little-endian text. The loop below copies each character as it lies
    // in memory, so mark and text agree on a little-endian machine.
    QByteArray utf16le("\xFF\xFE", 2);
    for (const QChar c : kOrder)
        utf16le += QByteArray(reinterpret_cast<const char *>(&c), 2);
    const struct
    {
        const char *file;
        QByteArray bytes;
    } cases[] = {
        {"cp1250.txt", encodeWindows1250(kOrder).value()},
        {"utf8.TXT", kOrder.toUtf8()},
        {"utf16.txt", utf16le},
    };
    // The items are numbered 1 and 2 although an empty line parts them in the file. The net
    // amounts are 12.5 x 3.20 = 40.00 and 1.5 x 1234.50 = 1851.75.
    const QStringList expected{QStringLiteral("1|Przewód ŻYŁA 3x2.5|12,500|m|3,20|23|40,00"),
                               QStringLiteral("2|Łącznik|1,500|szt.|1234,50|8|1851,75")};
    // All three files go into the same tab, so finding just two items after the second and third
    // also shows that an import replaces the earlier items and does not add to them.
    for (const auto &c : cases) {
        messages.clear();
        import(write(QString::fromLatin1(c.file), c.bytes));
        EXPECT_TRUE(messages.messages().isEmpty()) << c.file;
        EXPECT_EQ(items(), expected) << c.file;
        EXPECT_EQ(field("cbbSetVendor"), QStringLiteral("V1")) << c.file;
        EXPECT_EQ(field("cbbSetPurchaser"), QStringLiteral("K1")) << c.file;
        EXPECT_EQ(field("edtOrder"), QStringLiteral("Z/2026/17")) << c.file;
        EXPECT_EQ(tab->calculationBasis(), 0);
    }
    // The folder is remembered and the next dialog opens there.
    EXPECT_EQ(ini->getString(QStringLiteral("e-elektryk"), QStringLiteral("sciezka"), QString()),
              folder.path() + QStringLiteral("/orders/"));
    import(QString());
    EXPECT_EQ(openedIn, folder.path() + QStringLiteral("/orders/"));
}

// A refused file leaves the tab as it was, names the file, line and reason, and keeps the
// item recalculation on.
TEST_F(ElektrykImport, ARefusedFileLeavesTheTabAsItWas)
{
    import(write(QStringLiteral("good.txt"), kOrder.toUtf8()));
    const QStringList before = items();
    ASSERT_EQ(before.size(), 2);
    ini->setString(QStringLiteral("e-elektryk"), QStringLiteral("sciezka"),
                   QStringLiteral("C:\\Zamowienia\\"));
    messages.clear();
    const QString path = write(QStringLiteral("bad.txt"),
                               "1234563218\n5260250274\nZ2\nA#1#szt.#2#23\nB#abc#szt.#2#23\n");
    import(path);
    // The stored folder is a Windows path, and the chooser is given an empty start folder in its
    // place.
    EXPECT_TRUE(openedIn.isEmpty()) << openedIn.toStdString();
    ASSERT_EQ(messages.messages().size(), 1);
    const QString text = messages.messages().first().text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("wiersz 5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ilość \"abc\""))) << text.toStdString();
    EXPECT_EQ(items(), before);
    EXPECT_EQ(field("edtOrder"), QStringLiteral("Z/2026/17"));
    EXPECT_TRUE(tab->itemsPanel()->itemsModel()->isEditHandling());
    EXPECT_TRUE(logger.errors.join(u'\n').contains(QStringLiteral("elektrykOnClick")));
    // The Windows folder is not remembered over it.
    EXPECT_EQ(ini->getString(QStringLiteral("e-elektryk"), QStringLiteral("sciezka"), QString()),
              QStringLiteral("C:\\Zamowienia\\"));
}

// Figures the item grid would refuse are refused by the import, naming the file, the line and
// the reason, in an order file written by Windows as in one written in UTF-8; the lines before
// them are not imported either.
// The import reads a price as the item grid reads a typed one: blanks group thousands only in
// threes, so "12 50" is refused as the grid refuses it; a point alone is the file's decimal
// point.
TEST_F(ElektrykImport, APriceIsReadAsTheGridReadsItOrRefusedWithItsLine)
{
    // Two pieces of 1 234,50 make 2469,00. "1.500" is one and a half, so two make 3,00 and not
    // 3000,00. Dropping the blanks from "12 50" would give 1250, a price nobody wrote, hence the
    // refusal.
    const struct
    {
        const char *price;
        const char *item;   // the item imported; empty: refused
        const char *reason; // a part of the refusal
    } cases[] = {
        {"1 234,50", "1|A|2,000|szt.|1234,50|23|2469,00", ""},
        {"1.500", "1|A|2,000|szt.|1,50|23|3,00", ""},
        {"12 50", "", "cena netto \"12 50\" nie jest liczbą"},
        {"1 2 3", "", "cena netto \"1 2 3\" nie jest liczbą"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.price);
        messages.clear();
        // For the refused prices this is the item left by the "1.500" case, so the later
        // comparison is made against a tab that is not empty.
        const QStringList before = items();
        const QString path = write(QStringLiteral("ceny.txt"),
                                   QByteArray("1234563218\n5260250274\nZ/9\nA#2#szt.#")
                                       + c.price + "#23\n");
        import(path);
        if (*c.item) {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
            EXPECT_EQ(items(), QStringList{QString::fromUtf8(c.item)});
        } else {
            ASSERT_EQ(messages.messages().size(), 1);
            const QString told = messages.messages().first().text;
            EXPECT_TRUE(told.contains(QStringLiteral("wiersz 4"))) << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.reason))) << told.toStdString();
            EXPECT_EQ(items(), before) << "the tab stays as it was";
        }
    }
}

TEST_F(ElektrykImport, FiguresTheItemGridRefusesAreRefusedWithTheirLine)
{
    // Each case breaks one limit only. In the third, price and quantity pass by themselves but
    // 2000 x 500000.01 = 1 000 000 020.00 does not. In the last, the net of 900 000 000 passes and
    // the gross, 900 000 000 x 1.23 = 1 107 000 000, does not.
    const struct
    {
        const char *name;
        const char *line;
        const char *reason;
    } cases[] = {
        {"quantity 10^20", "Żarówka#100000000000000000000#szt.#2#23",
         "ilość \"100000000000000000000\" jest za duża"},
        {"price of 10 digits", "Żarówka#1#szt.#1000000000#23",
         "cena netto \"1000000000\" jest za duża"},
        {"net of the line", "Żarówka#2000#szt.#500000,01#8", "wartość netto pozycji"},
        {"gross of the line", "Żarówka#1#szt.#900000000#23", "wartość brutto pozycji"},
    };
    for (const auto &c : cases) {
        for (const bool windows : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (windows ? " Windows-1250" : " UTF-8"));
            const QString text = QStringLiteral("1234563218\r\n5260250274\r\nZ/9\r\n"
                                                "Przewód ŻYŁA#1#m#3,20#23\r\n")
                                 + QString::fromUtf8(c.line) + QStringLiteral("\r\n");
            // The encoded text is used without asking whether encoding succeeded, so new cases
            // must keep to characters that Windows-1250 has.
            const QByteArray bytes = windows ? *encodeWindows1250(text) : text.toUtf8();
            messages.clear();
            const QString path = write(QStringLiteral("duże.txt"), bytes);
            import(path);
            ASSERT_EQ(messages.messages().size(), 1);
            const QString told = messages.messages().first().text;
            EXPECT_TRUE(told.contains(QDir::toNativeSeparators(path))) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("wiersz 5"))) << told.toStdString();
            EXPECT_TRUE(told.contains(QString::fromUtf8(c.reason))) << told.toStdString();
            EXPECT_TRUE(items().isEmpty()) << items().join(u'/').toStdString();
        }
    }
    // Just under the limit the line is imported and the document can be saved.
    messages.clear();
    import(
        write(QStringLiteral("duże.txt"), "1234563218\n5260250274\nZ/9\nA#1#szt.#800000000#23\n"));
    // The gross here is 800 000 000 x 1.23 = 984 000 000, still within nine digits.
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(items(), QStringList{QStringLiteral("1|A|1,000|szt.|800000000,00|23|"
                                                  "800000000,00")});
}

// Lines each under the grid's limit whose sum would pass what the program stores: the line
// that would pass it is named and nothing of the file is imported; one line fewer is imported
// whole, saved, and its totals are stored to the grosz its lines add up to.
TEST_F(ElektrykImport, LinesAddingUpPastTheLimitAreRefusedAndTheRestStoredExactly)
{
    // 3 333 333,33 a line: 300 lines make 999 999 999,00, the 301st passes 999 999 999,99.
    const auto order = [](int lines) {
        // The rate 0 keeps gross equal to net, so the net and gross totals reach the limit on the
        // same line.
        QByteArray bytes("1234563218\n5260250274\nZ/9\n");
        for (int i = 1; i <= lines; ++i)
            bytes += "A#1#szt.#3333333,33#0\n";
        return bytes;
    };
    const QString path = write(QStringLiteral("suma.txt"), order(301));
    import(path);
    ASSERT_EQ(messages.messages().size(), 1);
    const QString told = messages.messages().first().text;
    EXPECT_TRUE(told.contains(QStringLiteral("wiersz 304"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("sumy dokumentu"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("999 999 999,99"))) << told.toStdString();
    EXPECT_TRUE(items().isEmpty());

    messages.clear();
    import(write(QStringLiteral("suma.txt"), order(300) + "B#1#szt.#0,99#0\n"));
    // 999 999 999,00 + 0,99 is exactly 999 999 999,99, so the limit itself is still allowed.
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(items().size(), 301);

    // The item grid refuses a price that takes the totals past the limit the same way, and
    // the row keeps its figures.
    TDBGridTav *grid = tab->itemsPanel()->grid();
    ASSERT_TRUE(grid->isVisible());
    QAbstractItemModel *model = grid->model();
    // The model hands out its rows in portions. Row 300, the 301st item, has no valid index until
    // all of them are fetched.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    const QModelIndex price = model->index(300, grid->fieldColumn(QStringLiteral("NETTO_JEDN")));
    // Raising 0,99 to 1 would make the total 1 000 000 000,00, one grosz too much.
    EXPECT_FALSE(model->setData(price, QStringLiteral("1"), Qt::EditRole));
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("pozycją 301")))
        << messages.texts().first().toStdString();
    EXPECT_EQ(price.data(Qt::EditRole).toDouble(), 0.99);

    // Saved, the document's totals are 300 x 3 333 333,33 + 0,99 = 999 999 999,99 exactly, as
    // its stored lines add up.
    messages.clear();
    auto *save = window->findChild<QAbstractButton *>(QStringLiteral("btnSave"));
    // A click on a hidden or disabled button does nothing, and the test would then fail only at
    // the queries below, far from the cause.
    ASSERT_TRUE(save && save->isVisible() && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(messages.messages().isEmpty()) << messages.texts().join(u'|').toStdString();
    // The database turns the amounts into text itself, so the stored digits are compared exactly
    // and no rounding of a double can hide a lost grosz.
    EXPECT_EQ(rows(QStringLiteral("SELECT CAST(NETTO AS VARCHAR(30)), CAST(WARTOSCVAT AS "
                                  "VARCHAR(30)), CAST(BRUTTO AS VARCHAR(30)) FROM FAKTURY")),
              QStringList{QStringLiteral("999999999.9900|0.0000|999999999.9900")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), CAST(SUM(NETTO) AS VARCHAR(30)), "
                                  "CAST(SUM(BRUTTO) AS VARCHAR(30)) FROM WYST_POZYCJE")),
              QStringList{QStringLiteral("301|999999999.9900|999999999.9900")});
}

// NIPs match by their beginning among visible parties, the first by ident; no match is
// message 112 and the new document's parties stay.
TEST_F(ElektrykImport, NipLinesPickVisiblePartiesByTheirBeginning)
{
    // "1234" begins the NIPs of V1, V0 and V9, and V1 is the first visible one. "12349" leaves
    // only V0 and V9. The prefixed and dashed numbers match nobody, because the text is compared
    // as written, and each gives one message. An empty buyer line gives none.
    const struct
    {
        const char *seller;
        const char *buyer;
        const char *vendor;
        const char *purchaser;
        int messages112;
    } cases[] = {
        {"1234", "777", "V1", "K3", 0},
        {"12349", "5260250274", "V9", "K1", 0},
        {"PL1234563218", "526-025-02-74", "", "", 2},
        {"DE123456789", "", "", "", 1},
    };
    for (const auto &c : cases) {
        messages.clear();
        import(write(QStringLiteral("nip.txt"),
                     QByteArray(c.seller) + "\n" + QByteArray(c.buyer) + "\n\n"));
        int count = 0;
        for (const auto &m : messages.messages())
            count += m.text == QStringLiteral("Nie znaleziono rekordu");
        EXPECT_EQ(count, c.messages112) << c.seller << " " << c.buyer;
        // No expected ident means that nothing was matched, so the box is left unchecked.
        if (*c.vendor) {
            EXPECT_EQ(field("cbbSetVendor"), QString::fromLatin1(c.vendor)) << c.seller;
        }
        if (*c.purchaser) {
            EXPECT_EQ(field("cbbSetPurchaser"), QString::fromLatin1(c.purchaser)) << c.buyer;
        }
        EXPECT_TRUE(items().isEmpty());
    }
}

// The last line can be worked out by hand: 1000 % 7 + 1 = 7 pieces at 1000.50 make 7003.50.
TEST_F(ElektrykImport, AThousandLineOrderIsQuick)
{
    QByteArray bytes("1234563218\n5260250274\nZ/1000\n");
    for (int i = 1; i <= 1000; ++i)
        bytes += QStringLiteral("Pozycja %1 żółta#%2#szt.#%3.50#23\n")
                     .arg(i)
                     .arg(i % 7 + 1)
                     .arg(i)
                     .toUtf8();
    const QString path = write(QStringLiteral("big.txt"), bytes);
    QElapsedTimer timer;
    timer.start();
    import(path);
    // Taken before items() walks the list, so that reading the result back is not counted.
    const qint64 ms = timer.elapsed();
    const QStringList all = items();
    ASSERT_EQ(all.size(), 1000);
    EXPECT_EQ(all.last(), QStringLiteral("1000|Pozycja 1000 żółta|7,000|szt.|1000,50|23|7003,50"));
    // The time is only reported and has no bound, so a busy machine cannot fail the test. What is
    // checked is the count and the last item.
    RecordProperty("import_ms", int(ms));
    std::printf("order file of 1000 lines to a confirmed issue tab: %lld ms\n", ms);
}
