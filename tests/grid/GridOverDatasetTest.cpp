/*
 * Tests the list grid together with the dataset and model behind it, on a temporary Firebird
 * database with six customers. Mouse and key events or direct calls go into the grid, which reads
 * rows through the model and writes changes through the dataset. Results are then checked twice
 * where it matters: in the grid or model, and in the table itself with a separate query. The
 * fixture loads the whole list before a test starts, so row numbers 0 to 5 can be used at once.
 * Tests that delete or export also follow the messages shown and the files written.
 */
#include "../database/FbTestDatabase.h"

#include <Dataset.h>
#include <DatasetModel.h>
#include <FbError.h>
#include <MessageRecorder.h>
#include <Statement.h>
#include <TDBGridTav.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>
#include <QTest>

#include <functional>

namespace {

// A list grid over a real customers table, shown so mouse and key events reach it.
class GridOverDataset : public ::testing::Test
{
protected:
    // Creates the tables, fills them, opens the dataset and shows the grid, in that order, since
    // each step needs the one before it.
    void SetUp() override
    {
        db.exec(QStringLiteral("CREATE TABLE KONTRAHENCI (IDENT VARCHAR(60) NOT NULL PRIMARY KEY, "
                               "NIP VARCHAR(20), UKRYTY INTEGER DEFAULT 0, NOTATKA VARCHAR(250))"));
        // A customer still referenced by a document cannot be deleted.
        db.exec(QStringLiteral("CREATE TABLE FAKTURY (NR INTEGER NOT NULL PRIMARY KEY, "
                               "NABYWCA VARCHAR(60) REFERENCES KONTRAHENCI (IDENT))"));
        // Firebird lets statements use a new table only after its creation is committed. The
        // retaining form keeps the transaction going, so the dataset that points to it can carry
        // on with it.
        db.transaction.commitRetaining();
        fb::Statement insert(db.attachment, db.transaction,
                             QStringLiteral("INSERT INTO KONTRAHENCI (IDENT, NIP, NOTATKA) "
                                            "VALUES (?, ?, ?)"));
        // The names are in alphabetical order and the tests count on it: Adamski is row 0, Dudek
        // row 3 and Filipek row 5.
        const char *const idents[] = {"Adamski", "Bąk", "Czyż", "Dudek", "Ęmil", "Filipek"};
        int n = 0;
        // One prepared statement serves the six rows. The counter becomes the last digit of the
        // NIP, so Adamski gets 527000001 and Filipek 527000006.
        for (const char *ident : idents)
            insert.bind(0, QString::fromUtf8(ident))
                .bind(1, QStringLiteral("52700000%1").arg(++n))
                .bind(2, QString())
                .execute();
        // This document is what makes the database refuse to delete Dudek.
        db.exec(QStringLiteral("INSERT INTO FAKTURY (NR, NABYWCA) VALUES (1, 'Dudek')"));
        db.transaction.commitRetaining();

        dataset.setTableName(QStringLiteral("KONTRAHENCI"));
        dataset.open();
        // The title is made different from the field name on purpose, so a test can tell a lookup
        // by one from a lookup by the other.
        dataset.fieldByName(QStringLiteral("IDENT"))->setDisplayLabel(QStringLiteral("Nazwa"));
        grid.setModel(&model);
        grid.resize(500, 300);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // The model hands out rows in batches. Reading to the end here means that a click on a
        // late row has a row to hit.
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
    }

    // Reads the first column of the first row straight from the database, past the dataset and the
    // model. It runs in the same transaction as the dataset, so changes not yet committed are seen
    // too. With no row the result is an invalid QVariant.
    QVariant stored(const QString &sql)
    {
        fb::Statement st(db.attachment, db.transaction, sql);
        auto cursor = st.openCursor();
        return cursor->fetch() ? cursor->value(0) : QVariant();
    }

    // Clicks the middle of the cell in column 1. The event goes to the viewport, because
    // visualRect gives coordinates relative to it and not to the whole grid.
    void click(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect cell = grid.visualRect(model.index(row, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // Sorted, so the tests can compare lists without depending on the order in which rows were
    // selected.
    QList<int> selected()
    {
        QList<int> rows = grid.selectedRowNumbers();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The order of these members matters. Each of the next two takes the address of what stands
    // above it, and destruction runs from the bottom up, so the grid goes before its model and the
    // database goes last.
    FbTestDatabase db;
    Dataset dataset{&db.attachment, &db.transaction};
    DatasetModel model{&dataset};
    TDBGridTav grid;
};

} // namespace

// A field name and a column title are separate keys. "Nazwa" finds the column as a caption, while
// the same word as a field name gives -1.
TEST_F(GridOverDataset, AddressesColumnsByFieldNameWhileShowingTheirTitles)
{
    const int ident = grid.fieldColumn(QStringLiteral("IDENT"));
    ASSERT_GE(ident, 0);
    EXPECT_EQ(model.headerData(ident, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));
    EXPECT_EQ(grid.fieldName(ident), QStringLiteral("IDENT"));
    EXPECT_EQ(grid.FindColumnIndexByCaption(QStringLiteral("Nazwa")), ident);
    EXPECT_EQ(grid.fieldColumn(QStringLiteral("Nazwa")), -1);
    // Locate makes the matching row current. The NIP ending in 3 belongs to the third customer, so
    // the field read next comes from Czyż.
    grid.Locate(QStringLiteral("NIP"), QStringLiteral("527000003"));
    EXPECT_EQ(grid.currentFieldText(QStringLiteral("IDENT")), QStringLiteral("Czyż"));
}

TEST_F(GridOverDataset, ShiftAndCtrlClicksSelectRangesAndSingleRows)
{
    click(1);
    EXPECT_EQ(selected(), (QList<int>{1}));
    // The plain click on row 1 set the anchor, and Shift selects everything from there to row 3.
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(grid.currentIndex().row(), 3);
    click(5, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QList<int>{1, 2, 3, 5}));
    // Ctrl works as a switch: row 2 was already selected, so this click takes it out and leaves
    // the others alone.
    click(2, Qt::ControlModifier);
    EXPECT_EQ(selected(), (QList<int>{1, 3, 5}));
    // Upwards from a new anchor.
    click(4);
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QList<int>{2, 3, 4}));
    // Moving with the keyboard leaves only the new current row selected.
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    // The Shift click above left row 2 current, although the anchor was row 4. Down therefore
    // leads to row 3 and not to 5.
    EXPECT_EQ(selected(), (QList<int>{3}));
    QTest::keyClick(grid.viewport(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selected(), (QList<int>{3, 4}));

    QStringList idents;
    // Rows 3 and 4 are selected at this point, which are Dudek and Ęmil.
    grid.GetSelectedColumn(QStringLiteral("IDENT"), idents);
    idents.sort();
    EXPECT_EQ(idents, (QStringList{QStringLiteral("Dudek"), QStringLiteral("Ęmil")}));
}

TEST_F(GridOverDataset, BulkEditOfSelectedRowsReachesTheDatabase)
{
    // The three clicks select rows 0 to 2 and row 4. Dudek in row 3 is left out and must keep its
    // old value.
    click(0);
    click(2, Qt::ShiftModifier);
    click(4, Qt::ControlModifier);
    ASSERT_TRUE(grid.SetMultipleValues(QStringLiteral("UKRYTY"), true));
    // No row may be left in edit mode once the bulk change is done.
    EXPECT_EQ(dataset.state(), Dataset::State::Browse);
    // The inner query sorts the names before LIST joins them, so the text can be compared as a
    // whole.
    EXPECT_EQ(stored(QStringLiteral("SELECT LIST(IDENT, ',') FROM (SELECT IDENT FROM "
                                    "KONTRAHENCI WHERE UKRYTY = 1 ORDER BY IDENT)"))
                  .toString(),
              QStringLiteral("Adamski,Bąk,Czyż,Ęmil"));

    // A single value goes to the current row, which Locate sets here. Filipek was not part of the
    // bulk change.
    grid.Locate(QStringLiteral("IDENT"), QStringLiteral("Filipek"));
    ASSERT_TRUE(grid.SetSingleValue(QStringLiteral("NIP"), QStringLiteral("1112223344")));
    EXPECT_EQ(
        stored(QStringLiteral("SELECT NIP FROM KONTRAHENCI WHERE IDENT = 'Filipek'")).toString(),
        QStringLiteral("1112223344"));
    // The table has no such field, so the call reports failure through its result.
    EXPECT_FALSE(grid.SetMultipleValues(QStringLiteral("BRAK"), 1));
}

TEST_F(GridOverDataset, DeleteRemovesTheSelectedRowsFromTheDatabase)
{
    MessageRecorder recorder;
    click(0);
    click(2, Qt::ControlModifier);
    // After a no, the call returns false and the six rows are still there.
    recorder.queueAnswer(mrNo);
    EXPECT_FALSE(grid.Delete());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM KONTRAHENCI")).toInt(), 6);

    recorder.queueAnswer(mrYes);
    EXPECT_TRUE(grid.Delete());
    // Two calls gave two questions: the user is asked once per deletion, not once per selected
    // row.
    EXPECT_EQ(recorder.questions().size(), 2);
    EXPECT_EQ(stored(QStringLiteral("SELECT LIST(IDENT, ',') FROM (SELECT IDENT FROM "
                                    "KONTRAHENCI ORDER BY IDENT)"))
                  .toString(),
              QStringLiteral("Bąk,Dudek,Ęmil,Filipek"));
    EXPECT_EQ(model.rowCount(), 4);
    // One row is selected after the deletion, so the grid does not end up without a selection.
    EXPECT_EQ(grid.selectedRowNumbers().size(), 1);
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_F(GridOverDataset, DeleteTheDatabaseRefusesShowsTheCatalogueMessage)
{
    MessageRecorder recorder;
    // Rows go from the bottom up: Filipek first, then Dudek, which a document holds.
    click(1);
    click(3, Qt::ControlModifier);
    click(5, Qt::ControlModifier);
    recorder.queueAnswer(mrYes);
    EXPECT_FALSE(grid.Delete());
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Nie udało się usunąć rekordu.")});
    // Filipek stays deleted although Dudek was refused. The work stops at the refusal, so Bąk,
    // which would have come next, is still there.
    EXPECT_EQ(stored(QStringLiteral("SELECT LIST(IDENT, ',') FROM (SELECT IDENT FROM "
                                    "KONTRAHENCI ORDER BY IDENT)"))
                  .toString(),
              QStringLiteral("Adamski,Bąk,Czyż,Dudek,Ęmil"));
    EXPECT_EQ(model.rowCount(), 5);

    recorder.clear();
    // Without a selection there is nothing to delete, and the user gets a message of its own for
    // that.
    grid.selectionModel()->clearSelection();
    EXPECT_FALSE(grid.Delete());
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("Nie wybrano żadnej pozycji!")});
}

// Reads the export back the way a spreadsheet does: quoted fields may hold the
// separator, doubled quotes and line breaks.
static QList<QStringList> readCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // While this is set, semicolons and line breaks are ordinary characters of the field.
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // The doubled quote must be tested before the single one, or the first of the pair
            // would end the field. Two quotes give one character and the second is skipped, so
            // ""Długa"" is read as "Długa" with its quotes.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            // The row is stored without adding a pending field, because the export puts a
            // semicolon after the last field as well. "a;b;" followed by the line break thus gives
            // two fields and not three.
            rows << row;
            row.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // A row counts once its line break has been read, so the export has to end its last line with
    // one too.
    return rows;
}

TEST_F(GridOverDataset, CsvExportQuotesSemicolonsQuotesAndLineBreaksSoTheFileReadsBack)
{
    // The note has everything that could break a line apart: quotes, a semicolon, and line breaks
    // as CR LF, as LF alone and as CR alone.
    const QString note = QStringLiteral("ul. \"Długa\"; 5\r\npiętro 2\nlokal\r3");
    grid.Locate(QStringLiteral("IDENT"), QStringLiteral("Bąk"));
    ASSERT_TRUE(grid.SetSingleValue(QStringLiteral("NOTATKA"), note));
    // Hidden columns are not exported, which is why the rows checked below have three fields.
    grid.setColumnHidden(grid.fieldColumn(QStringLiteral("UKRYTY")), true);
    const QString path = db.folder.filePath(QStringLiteral("eksport.csv"));
    ASSERT_TRUE(grid.ExportToCSVVisibleColumns(path));

    const QString text = QString::fromUtf8(TempDataFolder::readFile(path));
    // The raw text is checked as well as the parsed one. Only the field that needs quotes has
    // them, its inner quotes are doubled and its line breaks are unchanged.
    EXPECT_TRUE(text.contains(
        QStringLiteral("Bąk;527000002;\"ul. \"\"Długa\"\"; 5\r\npiętro 2\nlokal\r3\";\r\n")))
        << text.toStdString();
    const QList<QStringList> rows = readCsv(text);
    // One line of titles and six customers.
    ASSERT_EQ(rows.size(), 7) << text.toStdString();
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Nazwa"), QStringLiteral("NIP"),
                                    QStringLiteral("NOTATKA")}));
    EXPECT_TRUE(rows.contains(QStringList{QStringLiteral("Bąk"), QStringLiteral("527000002"), note}));
    EXPECT_TRUE(rows.contains(
        QStringList{QStringLiteral("Filipek"), QStringLiteral("527000006"), QString()}));
    // The value itself is kept in the database as typed.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT NOTATKA FROM KONTRAHENCI WHERE IDENT = 'Bąk'")).toString(),
        note);
}

TEST_F(GridOverDataset, DamagedOrOlderColumnLayoutFallsBackToTheDesignedColumns)
{
    QHeaderView *header = grid.horizontalHeader();
    const int nip = grid.fieldColumn(QStringLiteral("NIP"));
    const int note = grid.fieldColumn(QStringLiteral("NOTATKA"));
    // Taken before a layout is loaded, so it is the width that a failed load must leave in place.
    const int designedWidth = grid.columnWidth(nip);

    struct Case
    {
        const char *name;
        QByteArray content;
    };
    // Some of these are not JSON at all, others are valid JSON of the wrong shape. Two of them
    // mention a width of 333, which would show up if part of a bad file were applied.
    const Case damaged[] = {
        {"truncated", R"([{"field":"NIP","width":333,"visi)"},
        {"binary", QByteArray("\x00\xff\xfe garbage", 12)},
        {"not a list", R"({"field":"NIP","width":333})"},
        {"list of numbers", "[1, 2, 3]"},
        {"empty", ""},
    };
    for (const Case &c : damaged) {
        // The same file is written anew for each case, and the same grid loads it, so a trace left
        // by one case would also fail the later ones.
        const QString path = db.folder.writeFile(QStringLiteral("bad.col"), c.content);
        grid.LoadColumnsIfFileExists(path);
        EXPECT_EQ(grid.columnWidth(nip), designedWidth) << c.name;
        EXPECT_EQ(header->visualIndex(nip), nip) << c.name;
        EXPECT_FALSE(grid.isColumnHidden(nip)) << c.name;
    }

    // Saved before NIP existed and with a column since dropped: the known columns take
    // their saved place, the rest keep theirs.
    const QString older = db.folder.writeFile(QStringLiteral("older.col"),
                                              R"([{"field":"NOTATKA","width":210,"visible":true},
            {"field":"TELEFON","width":90,"visible":true},
            {"field":"IDENT","width":150,"visible":true}])");
    grid.LoadColumnsIfFileExists(older);
    // NOTATKA is first in the file and so moves to the front. TELEFON is not a column of this
    // table and is passed over, while NIP, which the file does not mention, keeps its width and
    // stays visible.
    EXPECT_EQ(header->visualIndex(note), 0);
    EXPECT_EQ(grid.columnWidth(note), 210);
    EXPECT_EQ(grid.columnWidth(nip), designedWidth);
    EXPECT_FALSE(grid.isColumnHidden(nip));
    EXPECT_EQ(grid.boldTitleColumn(), -1);

    // A layout saved here loads back the same.
    grid.setColumnWidth(nip, 123);
    grid.setColumnHidden(note, true);
    const QString saved = db.folder.filePath(QStringLiteral("Kontrahenci.col"));
    ASSERT_TRUE(grid.SaveColumnsToFile(saved));
    // A new grid on the same model has none of the changes made above, so what is checked next can
    // come only from the saved file.
    TDBGridTav other;
    other.setModel(&model);
    other.LoadColumnsIfFileExists(saved);
    EXPECT_EQ(other.columnWidth(nip), 123);
    EXPECT_TRUE(other.isColumnHidden(note));
    // The position is saved for a hidden column too, so it returns to its place when shown again.
    EXPECT_EQ(other.horizontalHeader()->visualIndex(note), 0);
}

// The view has to keep asking for rows until the list is complete, even when column 0 cannot be
// seen. Each case arranges the columns, reads the list again and waits.
TEST_F(GridOverDataset, AListReadAgainFillsTheGridWhateverColumnComesFirst)
{
    // A few rows per request, and the first column out of sight: hidden, or moved last.
    model.setBatchSize(2);
    grid.resize(500, 400);
    const int ident = grid.fieldColumn(QStringLiteral("IDENT"));
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"first column hidden", [&] { grid.setColumnHidden(0, true); }},
        {"first column moved out of sight",
         [&] {
             // The cases share one grid, so the hiding done by the first one is undone here. The
             // other three columns take 900 pixels in a grid 500 wide, which puts column 0 beyond
             // the right edge once it is last.
             grid.setColumnHidden(0, false);
             grid.setColumnWidth(0, 60);
             for (int c = 1; c < model.columnCount(); ++c)
                 grid.setColumnWidth(c, 300);
             // moveSection counts in visual positions, so the logical number 0 is translated
             // first.
             grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(0),
                                                  model.columnCount() - 1);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        dataset.refresh();
        // Part of the list must still be missing here, or the wait below would succeed without
        // proving anything. Waiting runs the event loop, which lets the grid lay itself out and
        // fetch.
        ASSERT_LT(model.rowCount(), 6);
        // Nothing asks for rows here: the grid does, as it is laid out on screen.
        EXPECT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 6; }, 10000))
            << model.rowCount();
        EXPECT_EQ(model.index(5, ident).data().toString(), QStringLiteral("Filipek"));
    }
}

TEST_F(GridOverDataset, TitlesSetOnTheModelStayWithTheirFieldsWhenTheListIsOpenedAgain)
{
    const int nip = grid.fieldColumn(QStringLiteral("NIP"));
    // The title is tied to the field and not to the opened result, so it survives closing and
    // opening. Titles can be set for columns alone; the vertical header refuses.
    ASSERT_TRUE(model.setHeaderData(nip, Qt::Horizontal, QStringLiteral("Numer NIP")));
    EXPECT_FALSE(model.setHeaderData(0, Qt::Vertical, QStringLiteral("x")));
    dataset.close();
    dataset.open();
    EXPECT_EQ(model.headerData(grid.fieldColumn(QStringLiteral("NIP")), Qt::Horizontal).toString(),
              QStringLiteral("Numer NIP"));
}
