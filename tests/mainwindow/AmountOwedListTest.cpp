/*
 * Checks that the archive list, the label for its current row and the CSV export agree on what is
 * left to pay once corrections and vouchers are counted. The rows go in through the fixture's
 * hook, then the test opens the archive, turns its filter off, reads each invoice from the grid
 * and the label, and at last reads the exported file back. The export comes from the same grid, so
 * the tab and filter chosen first hold for it too.
 */
#include "MainWindowFixture.h"

#include <TDBGridTav.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QTabWidget>

namespace {

// Two invoices of K1 as the program stores them once their corrections and voucher are in
// (23 %, VAT rounded half up to the grosz):
// - 1/03/2026: gross 185,12, corrected by −185,12 to nothing: marked paid, nothing to pay;
// - 2/03/2026: gross 429,11, corrected by −23,68 (to 405,43), a voucher of 200,00: the
//   vouchers' part 200,00, left 429,11 − 23,68 − 200,00 = 205,43 (not 229,11).
const char *const kStored[] = {
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, RODZAJ, WALUTA, KURS, BRUTTO, WPLACONO, POZOSTALO, WPLACONO_KP) VALUES "
    "('1/03/2026', 'V1', 'K1', '2026-03-02', '2026-03-02', '2026-03-09', 0, 0, 'zł', 1, 185.12, "
    "0, 185.12, 0)",
    "INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, NETTO, WARTOSCVAT, BRUTTO, "
    "RODZAJ_KOR) VALUES ('KOR/1/03/2026', '1/03/2026', '2026-03-05', -150.50, -34.62, -185.12, "
    "'F')",
    "INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST, DATA_SP, DATA_PL, "
    "ZAPLACONA, RODZAJ, WALUTA, KURS, BRUTTO, WPLACONO, POZOSTALO, WPLACONO_KP) VALUES "
    "('2/03/2026', 'V1', 'K1', '2026-03-03', '2026-03-03', '2026-03-10', 1, 0, 'zł', 1, 429.11, "
    "0, 429.11, 200)",
    "INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, DATA_WYST, NETTO, WARTOSCVAT, BRUTTO, "
    "RODZAJ_KOR) VALUES ('KOR/2/03/2026', '2/03/2026', '2026-03-06', -19.25, -4.43, -23.68, 'F')",
    "INSERT INTO KP (ID, FAKTURA, KWOTA, DATA) VALUES ('1/KP', '2/03/2026', 200, '2026-03-07')",
};

class AmountOwedList : public MainWindowTest
{
protected:
    void beforeInitAfterLogin() override
    {
        // Runs in array order, which puts each invoice before the correction or voucher that names
        // it. An empty string from exec means success.
        for (const char *sql : kStored)
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }

    // Asked for anew at each call, as it depends on the list that is active; use it only once the
    // archive tab is chosen.
    TDBGridTav *grid() const { return window->activeArchiveGrid(); }

    // Finds the column by field name, so moving columns does not matter, and reads the text as
    // displayed, decimal comma included.
    QString shownText(int row, const char *field) const
    {
        const int column = grid()->fieldColumn(QString::fromLatin1(field));
        return grid()->model()->index(row, column).data(Qt::DisplayRole).toString();
    }
};

TEST_F(AmountOwedList, TheListItsLabelAndItsCsvTellWhatIsLeftAfterCorrections)
{
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    ASSERT_EQ(window->activeArchiveList(), 0);
    auto *filter = child<QAbstractButton>("checkFiltruj0");
    // A click toggles, so it is made only when the filter is on; a filter could hide the invoices
    // looked for.
    if (filter->isChecked())
        filter->click();
    const struct
    {
        const char *number;
        const char *left;
        // The file writes numbers as numbers: a whole amount without decimals.
        const char *csvLeft;
        const char *paid;
    } cases[] = {{"1/03/2026", "0,00", "0", "tak"}, {"2/03/2026", "205,43", "205,43", "nie"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        const int row = archiveRowOf(QString::fromLatin1(c.number));
        ASSERT_GE(row, 0);
        EXPECT_EQ(shownText(row, "POZOSTALO"), QString::fromLatin1(c.left));
        EXPECT_EQ(shownText(row, "ZAPLACONA"), QString::fromLatin1(c.paid));
        // The label follows the current row, so the row is selected before the label is read.
        grid()->setCurrentIndex(grid()->model()->index(row, 0));
        auto *label = child<QLabel>("lblKpRemaining");
        ASSERT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QString::fromLatin1(c.left));
    }

    const QString file = folder.path() + QStringLiteral("/pozostalo.csv");
    ASSERT_TRUE(grid()->ExportToCSVVisibleColumns(file));
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the one after the last line break, which leaves three lines: the
    // titles and two invoices.
    const QStringList lines
        = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const QStringList titles = lines.at(0).split(u';');
    // Columns are found by title; a missing one gives -1, which the asserts below stop before it
    // is used as an index.
    const qsizetype left = titles.indexOf(QStringLiteral("Pozostało"));
    const qsizetype paid = titles.indexOf(QStringLiteral("Zapłacona"));
    const qsizetype number = titles.indexOf(QStringLiteral("Numer"));
    ASSERT_GE(left, 0) << lines.at(0).toStdString();
    ASSERT_GE(paid, 0);
    ASSERT_GE(number, 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        // Without this flag an invoice absent from the file would pass, as no line would be
        // compared.
        bool found = false;
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.split(u';');
            if (fields.value(number) != QString::fromLatin1(c.number))
                continue;
            found = true;
            EXPECT_EQ(fields.value(left), QString::fromLatin1(c.csvLeft)) << line.toStdString();
            EXPECT_EQ(fields.value(paid), QString::fromLatin1(c.paid));
        }
        EXPECT_TRUE(found);
    }
}

} // namespace
