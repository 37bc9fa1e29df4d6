/*
 * Exercises the data grid over small in-memory models: moving between rows, deleting, bulk edits,
 * CSV export and saved column layouts. Most tests start from the three-row customer fixture, whose
 * columns have field names besides their titles; another model hands out its rows in batches to
 * check moves past the rows read so far. Deletion asks through a replaceable question presenter,
 * which a small guard object swaps and puts back. Files are written to temporary folders and read
 * back, either as raw bytes or by a second grid.
 */
#include "ControlsFixture.h"

#include <TDBGridTav.h>
#include <TGridSpeedButtonTav.h>

#include <TempDataFolder.h>

#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Three customers with IDENT, NIP and a note; the note column has no title.
struct CustomerGrid
{
    // Titles and field names differ on purpose: the column titled "Nazwa" is the field IDENT, and
    // the untitled one is "Notatka". Tests that look a column up by field would fail if the title
    // were used. The first row holds a semicolon and two kinds of line break, which the CSV test
    // needs.
    CustomerGrid()
    {
        model.setHorizontalHeaderLabels(
            {QStringLiteral("Nazwa"), QStringLiteral("NIP"), QString()});
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("IDENT"), TDBGridTav::FieldNameRole);
        model.setHeaderData(1, Qt::Horizontal, QStringLiteral("NIP"), TDBGridTav::FieldNameRole);
        model.setHeaderData(2, Qt::Horizontal, QStringLiteral("Notatka"),
                            TDBGridTav::FieldNameRole);
        addRow(QStringLiteral("Kowalski"), QStringLiteral("527;000"), QStringLiteral("a\r\nb\nc"));
        addRow(QStringLiteral("Nowak"), QStringLiteral("111"), QString());
        addRow(QStringLiteral("Zieliński"), QStringLiteral("222"), QStringLiteral("x"));
        grid.setModel(&model);
    }
    void addRow(const QString &a, const QString &b, const QString &c)
    {
        model.appendRow({new QStandardItem(a), new QStandardItem(b), new QStandardItem(c)});
    }
    void selectRows(const QList<int> &rows)
    {
        // The selection is cleared first because the Select flag only adds to it. The Rows flag
        // widens the first column's index to the whole row.
        grid.selectionModel()->clearSelection();
        for (int row : rows)
            grid.selectionModel()->select(model.index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Declared before the grid, so it is destroyed after it and the grid never outlives its model.
    QStandardItemModel model;
    TDBGridTav grid;
};

// Answers every question with a fixed button while it lives and counts how often it was asked.
// Objects of this class must be destroyed in the reverse order of their creation, since each one
// puts back the presenter it found.
class QuestionAnswer
{
public:
    explicit QuestionAnswer(int answer)
    {
        // The stored function points back at this object, so it must not stay installed after the
        // object is gone; the destructor sees to that.
        m_old = setQuestionPresenter([answer, this](const QuestionRequest &) {
            ++asked;
            return answer;
        });
    }
    ~QuestionAnswer() { setQuestionPresenter(m_old); }
    int asked = 0;

private:
    QuestionPresenter m_old;
};

} // namespace

TEST(Grid, NavigationLeavesExactlyTheCurrentRowSelected)
{
    CustomerGrid customers;
    customers.grid.Last();
    EXPECT_EQ(customers.grid.selectedRowNumbers(), QList<int>{2});
    // There is no row after the last one, so the position and the selection stay on row 2.
    customers.grid.Next();
    EXPECT_EQ(customers.grid.currentIndex().row(), 2);
    EXPECT_EQ(customers.grid.selectedRowNumbers(), QList<int>{2});
    // Moves to row 1 first, so the search by NIP has to go to row 0 and drop the selection of the
    // row it left.
    customers.grid.Prior();
    customers.grid.Locate(QStringLiteral("NIP"), QStringLiteral("527;000"));
    EXPECT_EQ(customers.grid.selectedRowNumbers(), QList<int>{0});

    TGridSpeedButtonTav next;
    next.setGrid(&customers.grid);
    next.setType(TGridSpeedButtonTav::NEXT);
    // From row 0 the first two calls reach rows 1 and 2, and the third has nowhere to go.
    next.Click();
    next.Click();
    next.Click();
    EXPECT_EQ(customers.grid.selectedRowNumbers(), QList<int>{2});

    // The space key ends in click() without the mouse: the grid moves all the same, once.
    TGridSpeedButtonTav first;
    first.setGrid(&customers.grid);
    first.setType(TGridSpeedButtonTav::FIRST);
    first.click();
    EXPECT_EQ(customers.grid.selectedRowNumbers(), QList<int>{0});
    // Starting at row 0, a single move ends on row 1; a button that moved the grid twice would end
    // on row 2.
    next.click();
    EXPECT_EQ(customers.grid.selectedRowNumbers(), QList<int>{1});
}

namespace {

// A list read in batches of ten, as a grid over a large query is.
class BatchedRows : public QAbstractTableModel
{
public:
    // Reports only the rows read so far, so a view learns of further rows through the insert
    // signals. A valid parent has no rows, as the list is flat.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_read;
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
    }
    bool canFetchMore(const QModelIndex &parent) const override
    {
        // The whole list has 95 rows.
        return !parent.isValid() && m_read < 95;
    }
    void fetchMore(const QModelIndex &parent) override
    {
        if (!canFetchMore(parent))
            return;
        // The last batch is shorter: after 90 rows only 5 are left, so min(10, 5) adds 5 and the
        // count stops exactly at 95.
        const int more = std::min(10, 95 - m_read);
        // The last row number is inclusive, hence the minus one: with 10 rows read, rows 10 to 19
        // are announced. The count may change only between the begin and end calls, so that views
        // see a consistent model.
        beginInsertRows(QModelIndex(), m_read, m_read + more - 1);
        m_read += more;
        endInsertRows();
    }

private:
    int m_read = 10;
};

} // namespace

// Last reaches the list's last row and Next goes on past the rows read so far.
TEST(Grid, LastAndNextReachRowsNotReadYet)
{
    BatchedRows rows;
    TDBGridTav grid;
    grid.setModel(&rows);
    grid.First();
    // Nine steps from row 0 end on row 9, the last row of the first batch.
    for (int i = 0; i < 9; ++i)
        grid.Next();
    EXPECT_EQ(grid.currentIndex().row(), 9);
    // Row 10 isn't in the model yet, so this step succeeds only if the grid has more rows fetched.
    grid.Next();
    EXPECT_EQ(grid.currentIndex().row(), 10);
    // One batch isn't enough here: the grid must go on fetching until the model has no more, and
    // then stand on row 94, the last of 95.
    grid.Last();
    EXPECT_EQ(grid.currentIndex().row(), 94);
    EXPECT_EQ(grid.selectedRowNumbers(), QList<int>{94});
    grid.Next();
    EXPECT_EQ(grid.currentIndex().row(), 94);
}

TEST(Grid, DeleteAsksFirstAndNeedsASelection)
{
    MessageRecorder messages;
    CustomerGrid customers;
    // Cleared explicitly, so that the first deletion has nothing selected whatever the grid
    // selected on receiving its model.
    customers.grid.selectionModel()->clearSelection();
    EXPECT_FALSE(customers.grid.Delete());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Nie wybrano żadnej pozycji!"));

    // Two rows that aren't neighbours: removing row 0 first would shift row 2 to position 1, so a
    // deletion that ignored the shift would take the wrong row. The row left at the end must be
    // "Nowak".
    customers.selectRows({0, 2});
    {
        // The inner scope puts the previous presenter back before the next answer is installed.
        // Two selected rows still bring a single question, and refusing it leaves all three rows.
        QuestionAnswer no(mrNo);
        EXPECT_FALSE(customers.grid.Delete());
        EXPECT_EQ(no.asked, 1);
        EXPECT_EQ(customers.model.rowCount(), 3);
    }
    QuestionAnswer yes(mrYes);
    EXPECT_TRUE(customers.grid.Delete());
    ASSERT_EQ(customers.model.rowCount(), 1);
    EXPECT_EQ(customers.model.item(0, 0)->text(), QStringLiteral("Nowak"));
}

TEST(Grid, BulkValuesAndSelectedColumn)
{
    CustomerGrid customers;
    customers.selectRows({0, 2});
    // The column is found by its field name, as its title is empty. Only the selected rows 0 and 2
    // get the value; row 1 keeps its empty text.
    EXPECT_TRUE(customers.grid.SetMultipleValues(QStringLiteral("Notatka"), true));
    EXPECT_EQ(customers.model.item(0, 2)->data(Qt::EditRole).toInt(), 1);
    EXPECT_EQ(customers.model.item(1, 2)->text(), QString());
    EXPECT_EQ(customers.model.item(2, 2)->data(Qt::EditRole).toInt(), 1);
    // The list isn't empty beforehand, which shows that the values are appended in row order and
    // don't replace what was there.
    QStringList idents{QStringLiteral("before")};
    customers.grid.GetSelectedColumn(QStringLiteral("IDENT"), idents);
    EXPECT_EQ(idents, (QStringList{QStringLiteral("before"), QStringLiteral("Kowalski"),
                                   QStringLiteral("Zieliński")}));
    // No column has this field name, so the call reports failure.
    EXPECT_FALSE(customers.grid.SetMultipleValues(QStringLiteral("BRAK"), 1));
}

TEST(Grid, FindColumnIndexByCaptionTakesTheLastMatch)
{
    CustomerGrid customers;
    // Columns 0 and 1 now share a title, and the search returns 1. The comparison is
    // case-sensitive, so the lower-case spelling finds nothing and gives -1.
    customers.model.setHorizontalHeaderLabels(
        {QStringLiteral("Nazwa"), QStringLiteral("Nazwa"), QString()});
    EXPECT_EQ(customers.grid.FindColumnIndexByCaption(QStringLiteral("Nazwa")), 1);
    EXPECT_EQ(customers.grid.FindColumnIndexByCaption(QStringLiteral("nazwa")), -1);
}

TEST(Grid, CsvExportOfVisibleColumns)
{
    TempDataFolder folder;
    CustomerGrid customers;
    const QString path = folder.filePath(QStringLiteral("eksport.csv"));
    ASSERT_TRUE(customers.grid.ExportToCSVVisibleColumns(path));
    // Every field ends with a semicolon, the last one too, so the untitled column leaves two in a
    // row at the end of the header. Fields with a semicolon or a line break are quoted, and breaks
    // inside them are kept as they were, while each record ends with a carriage return and line
    // feed.
    EXPECT_EQ(TempDataFolder::readFile(path),
              QStringLiteral("Nazwa;NIP;;\r\nKowalski;\"527;000\";\"a\r\nb\nc\";\r\nNowak;111;;\r\n"
                             "Zieliński;222;x;\r\n")
                  .toUtf8());

    // A hidden column drops out of the header and of each record, together with its separator.
    customers.grid.setColumnHidden(1, true);
    ASSERT_TRUE(customers.grid.ExportToCSVVisibleColumns(path));
    EXPECT_TRUE(TempDataFolder::readFile(path).startsWith("Nazwa;;\r\nKowalski;\"a\r\nb\nc\";\r\n"));
    // The subfolder was never created, so the file can't be opened and the export returns false.
    EXPECT_FALSE(
        customers.grid.ExportToCSVVisibleColumns(folder.filePath(QStringLiteral("brak/x.csv"))));
}

TEST(Grid, CsvExportWritesFormulaLikeTextsAsTextAndNumbersAsNumbers)
{
    // What a cell holds, and how its field must stand in the file.
    struct Case
    {
        QVariant value;
        QString written;
    };
    // A text starting with an equals sign, plus, minus, at sign, tab or carriage return gets an
    // apostrophe in front and is quoted, which keeps a spreadsheet from running it as a formula.
    // Quotes inside are doubled. An equals sign further on, as in a=b, changes nothing. The
    // value's type decides, not its look: the text -2+3 is guarded, but the number -12.5 is
    // written bare, with a decimal comma.
    const Case cases[] = {
        {QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("\"'=cmd|' /C calc'!A0\"")},
        {QStringLiteral("+48 600 100 200"), QStringLiteral("\"'+48 600 100 200\"")},
        {QStringLiteral("-2+3"), QStringLiteral("\"'-2+3\"")},
        {QStringLiteral("@SUM(A1:A2)"), QStringLiteral("\"'@SUM(A1:A2)\"")},
        {QStringLiteral("\t=1+1"), QStringLiteral("\"'\t=1+1\"")},
        {QStringLiteral("\r=1+1"), QStringLiteral("\"'\r=1+1\"")},
        {QStringLiteral("=\"a\";b"), QStringLiteral("\"'=\"\"a\"\";b\"")},
        {QStringLiteral("Auto \"Max\""), QStringLiteral("\"Auto \"\"Max\"\"\"")},
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
        {-12.5, QStringLiteral("-12,5")},
        {QVariant(qint64(-7)), QStringLiteral("-7")},
        {QVariant(int(-3)), QStringLiteral("-3")},
    };
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("Wartość")});
    for (const Case &c : cases) {
        auto *item = new QStandardItem;
        // Setting the variant itself keeps its type; an item built from text would turn the
        // numbers into strings and lose the difference under test.
        item->setData(c.value, Qt::EditRole);
        model.appendRow(item);
    }
    TDBGridTav grid;
    grid.setModel(&model);
    TempDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("eksport.csv"));
    ASSERT_TRUE(grid.ExportToCSVVisibleColumns(path));

    QString expected = QStringLiteral("Wartość;\r\n");
    for (const Case &c : cases)
        expected += c.written + QStringLiteral(";\r\n");
    EXPECT_EQ(QString::fromUtf8(TempDataFolder::readFile(path)), expected);
}

TEST(Grid, ColumnLayoutRoundTripAndMissingFile)
{
    TempDataFolder folder;
    const QString path = folder.filePath(QStringLiteral("Kontrahenci.col"));
    CustomerGrid saved;
    // Moves the third column to the front. Widths and visibility are still addressed by the
    // column's number in the model, so the next two lines concern "Nazwa" and NIP wherever they
    // stand.
    saved.grid.horizontalHeader()->moveSection(2, 0);
    saved.grid.setColumnWidth(0, 177);
    saved.grid.setColumnHidden(1, true);
    ASSERT_TRUE(saved.grid.SaveColumnsToFile(path));

    CustomerGrid loaded;
    // A missing file is no error: the columns stay as they were.
    loaded.grid.LoadColumnsIfFileExists(folder.filePath(QStringLiteral("brak.col")));
    EXPECT_FALSE(loaded.grid.isColumnHidden(1));
    // Raises the header's click signal directly, without a mouse. It marks title 0 in bold, and
    // loading a layout below must clear that mark to -1.
    Q_EMIT loaded.grid.horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(loaded.grid.boldTitleColumn(), 0);
    loaded.grid.LoadColumnsIfFileExists(path);
    // Translates the position on screen to the model's column: the first place now belongs to
    // column 2.
    EXPECT_EQ(loaded.grid.horizontalHeader()->logicalIndex(0), 2);
    EXPECT_EQ(loaded.grid.columnWidth(0), 177);
    EXPECT_TRUE(loaded.grid.isColumnHidden(1));
    EXPECT_EQ(loaded.grid.boldTitleColumn(), -1);
}

TEST(Grid, EnterOnAReadOnlyGridAsksToOpenTheRow)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    CustomerGrid customers;
    customers.grid.setParent(&dialog);
    layout->addWidget(&customers.grid);
    ASSERT_TRUE(showActive(&dialog));
    customers.grid.setFocus();
    // Gives the grid a current row for the key press to act on.
    customers.grid.Last();
    int requests = 0;
    QObject::connect(&customers.grid, &TDBGridTav::editRequested, [&] { ++requests; });
    QTest::keyClick(&customers.grid, Qt::Key_Return);
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(dialog.isVisible());
    // The grid is a member of the fixture and not allocated on its own, so it leaves the dialog,
    // which would otherwise count it among the children it deletes.
    customers.grid.setParent(nullptr);
}

// A width the user set by dragging a title's edge stays where the program widens a column to
// its longest text, through the layout file too; a width the program stored itself (every
// layout of an earlier version) is widened again.
TEST(Grid, AWidthTheUserDraggedStaysWhereTheProgramWidensColumns)
{
    TempDataFolder folder;
    const QString longest = QStringLiteral("01/12/2026/MF/KLIENT1");
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    CustomerGrid customers;
    customers.grid.setParent(&dialog);
    layout->addWidget(&customers.grid);
    dialog.resize(500, 300);
    ASSERT_TRUE(showActive(&dialog));
    QHeaderView *header = customers.grid.horizontalHeader();
    const int before = header->sectionSize(0);
    // The last pixel of the first title, where the header takes a press as the start of a resize
    // and not as a click on the title.
    const int edge = header->sectionViewportPosition(0) + before - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge - 30, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge - 30, y));
    const int dragged = header->sectionSize(0);
    // Confirms that the simulated drag really narrowed the column by reaching the resize handle;
    // the checks below rest on it.
    ASSERT_LT(dragged, before);
    EXPECT_TRUE(customers.grid.hasUserWidth(QStringLiteral("IDENT")));
    EXPECT_FALSE(customers.grid.hasUserWidth(QStringLiteral("NIP")));
    // The text needs more room than the dragged width gives. Without that, an unchanged width
    // would not show that the widening was held back.
    ASSERT_GT(customers.grid.textColumnWidth({longest}), dragged);
    customers.grid.fitColumnToText(QStringLiteral("IDENT"), longest);
    EXPECT_EQ(customers.grid.columnWidth(0), dragged);
    // A width set by the program is not the user's.
    customers.grid.fitColumnToText(QStringLiteral("NIP"), longest);
    EXPECT_EQ(customers.grid.columnWidth(1), customers.grid.textColumnWidth({longest}));
    EXPECT_FALSE(customers.grid.hasUserWidth(QStringLiteral("NIP")));

    const QString path = folder.filePath(QStringLiteral("Kontrahenci.col"));
    ASSERT_TRUE(customers.grid.SaveColumnsToFile(path));
    CustomerGrid loaded;
    loaded.grid.LoadColumnsIfFileExists(path);
    EXPECT_TRUE(loaded.grid.hasUserWidth(QStringLiteral("IDENT")));
    // The mark came through the file along with the width, so the loaded grid refuses to widen the
    // column as well.
    loaded.grid.fitColumnToText(QStringLiteral("IDENT"), longest);
    EXPECT_EQ(loaded.grid.columnWidth(0), dragged);

    // A layout written before widths were marked: field, title, width and visibility only.
    const QString earlier = folder.filePath(QStringLiteral("Sprzedawcy.col"));
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Neither entry says whether the user chose the width, so both load as set by the program. The
    // width of 40 leaves the first column free to be widened below.
    file.write(R"([{"field":"IDENT","title":"Nazwa","width":40,"visible":true},
                   {"field":"NIP","title":"NIP","width":90,"visible":true}])");
    // Closing flushes the text to disk before the grid reads the same path.
    file.close();
    CustomerGrid old;
    old.grid.LoadColumnsIfFileExists(earlier);
    EXPECT_EQ(old.grid.columnWidth(0), 40);
    EXPECT_EQ(old.grid.columnWidth(1), 90);
    EXPECT_FALSE(old.grid.hasUserWidth(QStringLiteral("IDENT")));
    // Given several texts, the column is fitted to the widest, so the short number in front has no
    // effect on the result.
    old.grid.fitColumnToTexts(QStringLiteral("IDENT"), {QStringLiteral("1/03/2026"), longest});
    EXPECT_EQ(old.grid.columnWidth(0), old.grid.textColumnWidth({longest}));
    // The fitted column must have room for the text in bold too, so the width is compared with the
    // bold measure and not with that of the grid's ordinary font.
    QFont bold = old.grid.font();
    bold.setBold(true);
    EXPECT_GT(old.grid.columnWidth(0), QFontMetrics(bold).horizontalAdvance(longest) + 4);
}
