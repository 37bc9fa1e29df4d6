/*
 * Runs the item grid of a document being issued, together with its totals, paid amount and
 * remainder. ItemColumnsModel is a proxy between ItemsTableModel and the grid; it checks the text
 * coming from ItemCellDelegate's editors before the table keeps it. After a change, control goes
 * through confirmItems or refreshAfterItemChange into showTotals, which fills the amount boxes and
 * emits totalsChanged. Edit handling in the item list is switched off before such changes and on
 * again at the end of showTotals. The model exists only after initAfterLogin, and the document's
 * list arrives through setDocumentItems.
 */
#include "IssueItemsPanel.h"

#include "TFormCalculator.h"
#include "ui_IssueItemsPanel.h"

#include <ConfigurableListFactory.h>
#include <AmountInput.h>
#include <Converter.h>
#include <DocumentTotalsLimit.h>
#include <Dataset.h>
#include <DocumentItems.h>
#include <FakturyPrintSettings.h>
#include <FbError.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <InputDialogs.h>
#include <Item.h>
#include <ItemsTableModel.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <StartupError.h>
#include <TDBGridTav.h>
#include <TFormDatabase.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// One grid column: the table field it shows and its header title. The title is UTF-8 with Polish
// letters, so it has to be read with fromUtf8, while the field name is plain Latin-1.
struct ColumnSpec
{
    const char *field;
    const char *title;
    // Shown in the column menu, so the user can switch the column off.
    bool switchable;
};

// An entry's position is its "spec" number and must match TIssueItemsPanel::Column, because the
// code compares these positions with colIlosc, colVat and the rest. The widths in setupGrid and
// the actions of the column menu follow the same order, so a new column has to be added in all of
// these places.
const std::array<ColumnSpec, TIssueItemsPanel::columnCount> columnSpecs{{
    {"LP", "Lp.", false},
    {"NAZWA", "Nazwa (rodzaj) towaru lub usługi", false},
    {"PKWIU", "PKWiU", true},
    {"ILOSC", "Ilość/Zakres", false},
    {"JM", "Miara", false},
    {"NETTO_JEDN", "Netto jedn.", false},
    {"NETTO", "Netto", false},
    {"VAT", "VAT", false},
    {"KWOTAVAT", "Kwota VAT", false},
    {"BRUTTO_JEDN", "Brutto jedn.", false},
    {"BRUTTO", "Brutto", false},
    {"RABATPR", "Rabat/Narzut %", true},
    {"KLASA", "Klasa", true},
    {"CODE", "Kod towaru", true},
    {"KRAJ", "Kraj", true},
    {"KODTARYFY", "Kod taryfy celnej", true},
    {"OPIS", "Opis", true},
}};

// Payment forms that count as paid in full: showTotals sets the paid amount to the gross total
// when the host's payment text is one of these. The comparison is exact, so a changed wording or
// letter case no longer matches.
const QStringList paidFormsPayingAll{
    QStringLiteral("zapłacono gotówką"), QStringLiteral("zapłacono przelewem"),
    QStringLiteral("kartą płatniczą"), QStringLiteral("kartą kredytową")};

// Finds a column by field name without regard to case, so "netto" and "NETTO" both give 6. Fields
// outside columnSpecs, and an empty name, give -1.
int specOfField(const QString &field)
{
    for (int i = 0; i < int(columnSpecs.size()); ++i) {
        if (field.compare(QLatin1String(columnSpecs[size_t(i)].field), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Titles and the editable columns of the item grid over the item table's model: the price
// columns the calculation basis does not use, and the VAT amount, are read-only.
class ItemColumnsModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Switches which price columns can be edited. The whole range is reported as changed so that
    // the views ask for their cells again; an empty model has no last row to name, hence the
    // check.
    void setGrossBasis(bool gross)
    {
        m_gross = gross;
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

    // Quantities, prices, amounts and the discount.
    static bool isNumberSpec(int spec)
    {
        switch (spec) {
        case TIssueItemsPanel::colIlosc:
        case TIssueItemsPanel::colNettoJedn:
        case TIssueItemsPanel::colNetto:
        case TIssueItemsPanel::colKwotaVat:
        case TIssueItemsPanel::colBruttoJedn:
        case TIssueItemsPanel::colBrutto:
        case TIssueItemsPanel::colRabat:
            return true;
        default:
            return false;
        }
    }

    // The column of the cell edited last (see TIssueItemsPanel::Column), -1 for none.
    int lastEditedSpec() const { return m_lastEditedSpec; }

    // Goes by the field name, not the position, since the table also has fields that columnSpecs
    // does not list. Those give -1.
    int specOf(int column) const
    {
        return specOfField(
            headerData(column, Qt::Horizontal, TDBGridTav::FieldNameRole).toString());
    }

    // With the net basis (m_gross false) BRUTTO and BRUTTO_JEDN are locked and the net pair is
    // open; with the gross basis it is the other way round. KWOTAVAT is locked under both.
    bool isReadOnlyColumn(int column) const
    {
        switch (specOf(column)) {
        case TIssueItemsPanel::colKwotaVat:
            return true;
        case TIssueItemsPanel::colBrutto:
        case TIssueItemsPanel::colBruttoJedn:
            return !m_gross;
        case TIssueItemsPanel::colNetto:
        case TIssueItemsPanel::colNettoJedn:
            return m_gross;
        default:
            return false;
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
        if (index.isValid() && isReadOnlyColumn(index.column()))
            flags &= ~Qt::ItemIsEditable;
        return flags;
    }

    // Texts are cut to what their column holds; a number that would make an amount of the row
    // too large to be stored is refused and the row keeps its figures.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Writes in other roles are not typed input and pass through unchecked.
        if (!index.isValid() || role != Qt::EditRole)
            return QIdentityProxyModel::setData(index, value, role);
        const QString name
            = headerData(index.column(), Qt::Horizontal, TDBGridTav::FieldNameRole).toString();
        // Recorded before the write, because the itemChanged handler in setupGrid reads it to
        // decide whether the exemption page needs a new look.
        m_lastEditedSpec = specOfField(name);
        Dataset *table = getDatabaseTable(62);
        Field *field = table ? table->findField(name) : nullptr;
        // The size cut applies to texts only. For a number column the value is replaced further
        // down by one parsed from the full text, so a cut can't shorten a number.
        QVariant typed = value;
        if (field && field->size() > 0 && value.typeId() == QMetaType::QString)
            typed = value.toString().left(field->size());
        // A typed number is read the program's way whatever the system's language: a comma
        // or a point before the decimals, blanks or points between thousands in groups of
        // three. What cannot be read, or could be read as two amounts, is
        // refused, never taken as 0 or as another amount.
        if (isNumberSpec(m_lastEditedSpec) && value.typeId() == QMetaType::QString) {
            const QString text = value.toString();
            // A blank cell counts as read and leads to "0" below. Other text is read with up to
            // four decimals.
            double number = 0.0;
            const TypedAmount reading
                = text.trimmed().isEmpty() ? TypedAmount::Read : readTypedAmount(text, 4, &number);
            if (reading == TypedAmount::TooLarge) {
                showMessageBox(1, QStringLiteral("Liczba jest za duża: %1\nKwoty pozycji muszą "
                                                 "być mniejsze niż %2.")
                                      .arg(text.trimmed(), formatNumber(kAmountLimit, 0)));
                return false;
            }
            if (reading == TypedAmount::NotANumber) {
                showMessageBox(
                    1, namedFieldRefusal(
                           headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString(),
                           amountNotReadReason(text)));
                return false;
            }
            // The parsed number is written back in one fixed form with four decimals, so the
            // source model does not have to cope with the user's separators.
            typed = text.trimmed().isEmpty() ? QStringLiteral("0") : formatFixed(number, 4);
        }
        // Kept so that a refused edit can be undone: the range checks below can only run after the
        // write, when the row's other amounts have followed the typed one.
        const QVariant before = index.data(Qt::EditRole);
        if (!QIdentityProxyModel::setData(index, typed, role))
            return false;
        // Looks at the whole row, not just the typed cell: a modest quantity can still push the
        // net or gross amount past the limit. Writing the old value back lets the source model
        // handle the row again with its former input.
        if (!amountsInRange(index.row())) {
            QIdentityProxyModel::setData(index, before, role);
            showMessageBox(1, QStringLiteral("Liczba jest za duża: %1\nKwoty pozycji muszą być "
                                             "mniejsze niż %2.")
                                  .arg(value.toString().trimmed(), formatNumber(kAmountLimit, 0)));
            return false;
        }
        // Only numbers and the rate can alter the document's totals, so editing a name or
        // description skips the walk over all rows.
        if (isNumberSpec(m_lastEditedSpec) || m_lastEditedSpec == TIssueItemsPanel::colVat) {
            const int past = rowPastTheTotals();
            // The row found is where the running sum first passes the limit, which need not be the
            // edited one. Editing row 0 may make the sum fail at row 4, and the message then names
            // item 5, since rows count from zero.
            if (past >= 0) {
                QIdentityProxyModel::setData(index, before, role);
                showMessageBox(1, QStringLiteral("Liczba jest za duża: %1\nZ pozycją %2 sumy "
                                                 "dokumentu przekroczyłyby największą kwotę, "
                                                 "jaką program zapisuje (%3).")
                                      .arg(value.toString().trimmed())
                                      .arg(past + 1)
                                      .arg(largestAmountText()));
                return false;
            }
        }
        return true;
    }

    // Replaces just the displayed titles. The field name is asked from the base class, and
    // requests for FieldNameRole pass through unchanged, which specOf and the rest of the panel
    // depend on.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString field
                = QIdentityProxyModel::headerData(section, orientation, TDBGridTav::FieldNameRole)
                      .toString();
            const int spec = specOfField(field);
            if (spec >= 0)
                return QString::fromUtf8(columnSpecs[size_t(spec)].title);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    // The first row with which the document's totals would pass what their columns hold, -1
    // when they stay within.
    int rowPastTheTotals() const
    {
        // Column positions are looked up by field on each call, so the check does not rely on the
        // order of the table's fields. Without a net or gross column there is nothing to add up
        // and no row is refused.
        int net = -1;
        int gross = -1;
        int rate = -1;
        for (int column = 0; column < columnCount(); ++column) {
            switch (specOf(column)) {
            case TIssueItemsPanel::colNetto:
                net = column;
                break;
            case TIssueItemsPanel::colBrutto:
                gross = column;
                break;
            case TIssueItemsPanel::colVat:
                rate = column;
                break;
            default:
                break;
            }
        }
        if (net < 0 || gross < 0)
            return -1;
        // Rows are added from the top, each with its rate, net and gross; the first row that the
        // running totals do not accept is the result.
        DocumentTotalsLimit totals;
        for (int row = 0; row < rowCount(); ++row) {
            const QString rateText
                = rate >= 0 ? index(row, rate).data(Qt::EditRole).toString() : QString();
            if (!totals.add(rateText, index(row, net).data(Qt::EditRole).toDouble(),
                            index(row, gross).data(Qt::EditRole).toDouble()))
                return row;
        }
        return -1;
    }

    // Tests the quantity, unit prices, net, VAT and gross of one row. The discount is left out: it
    // is a percentage and not an amount, though isNumberSpec counts it as a number for reading.
    bool amountsInRange(int row) const
    {
        for (int column = 0; column < columnCount(); ++column) {
            const int spec = specOf(column);
            if (spec != TIssueItemsPanel::colIlosc && spec != TIssueItemsPanel::colNettoJedn
                && spec != TIssueItemsPanel::colNetto && spec != TIssueItemsPanel::colKwotaVat
                && spec != TIssueItemsPanel::colBruttoJedn && spec != TIssueItemsPanel::colBrutto)
                continue;
            if (!isStorableAmount(index(row, column).data(Qt::EditRole).toDouble()))
                return false;
        }
        return true;
    }

    bool m_gross = false;
    int m_lastEditedSpec = -1;
};

// Cell editors of the item grid: pick lists for the unit, rate and goods-code columns, and
// every text editor limited to what its column holds.
class ItemCellDelegate : public QStyledItemDelegate
{
public:
    // Panel and model are only referred to, not owned. setupGrid gives the delegate the grid as
    // parent and the model the panel, so Qt deletes them with those objects.
    ItemCellDelegate(TIssueItemsPanel *panel, ItemColumnsModel *columns, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_panel(panel)
        , m_columns(columns)
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const int spec = m_columns->specOf(index.column());
        QStringList pickList;
        if (spec == TIssueItemsPanel::colJm)
            pickList = m_panel->unitPickList();
        else if (spec == TIssueItemsPanel::colVat)
            pickList = TIssueItemsPanel::vatRatePickList();
        else if (spec == TIssueItemsPanel::colCode)
            pickList = TIssueItemsPanel::goodsCodePickList();
        // A size of 0 means that no length limit is set on the editor.
        const int size = fieldSize(index);
        if (spec == TIssueItemsPanel::colJm || spec == TIssueItemsPanel::colVat
            || spec == TIssueItemsPanel::colCode) {
            // The combo box is editable, so the list is a suggestion and other texts can be typed.
            // That is why the field's length limit is put on its line edit too.
            auto *combo = new QComboBox(parent);
            combo->setEditable(true);
            combo->addItems(pickList);
            if (size > 0)
                combo->lineEdit()->setMaxLength(size);
            return combo;
        }
        // Numbers are edited as text and read by the model the program's way: a spin box
        // would read them by the system locale ("25,50" is 2550 in English).
        if (ItemColumnsModel::isNumberSpec(spec))
            return new QLineEdit(parent);
        // Remaining columns get Qt's default editor. It is a line edit only for text values, so
        // the cast decides whether a length limit can be set.
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && size > 0)
            line->setMaxLength(size);
        return editor;
    }

    // Fills the editor from the stored value. Numbers are formatted with four decimals and then
    // lose their trailing zeros, so that 12.5 does not appear with four decimals. A null number
    // leaves the field blank, which ItemColumnsModel::setData would read as 0.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // Setting the text and not an index keeps a stored unit or rate that is missing from
            // the pick list.
            combo->setCurrentText(index.data(Qt::EditRole).toString());
            return;
        }
        if (ItemColumnsModel::isNumberSpec(m_columns->specOf(index.column()))) {
            const QVariant value = index.data(Qt::EditRole);
            if (auto *line = qobject_cast<QLineEdit *>(editor))
                line->setText(value.isNull()
                                  ? QString()
                                  : stripTrailingZeros(formatFixed(value.toDouble(), 4)));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    // Hands over plain text for combo boxes and line edits, so that reading, cutting and refusing
    // stay in one place, ItemColumnsModel::setData. Its false result needs no handling here, as
    // the model has already told the user.
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            model->setData(index, line->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // The character length of a text column; 0 for numbers or when unknown.
    int fieldSize(const QModelIndex &index) const
    {
        Dataset *table = getDatabaseTable(62);
        if (!table)
            return 0;
        const QString name
            = m_columns->headerData(index.column(), Qt::Horizontal, TDBGridTav::FieldNameRole)
                  .toString();
        Field *field = table->findField(name);
        return field ? field->size() : 0;
    }

    TIssueItemsPanel *m_panel;
    ItemColumnsModel *m_columns;
};

} // namespace

// Prepares the widgets first and connects the signals afterwards, so setting the start values does
// not run the change handlers. The grid gets its model later, in initAfterLogin.
TIssueItemsPanel::TIssueItemsPanel(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::TIssueItemsPanel>())
{
    m_ui->setupUi(this);
    for (int copies = 1; copies <= 10; ++copies)
        m_ui->cbbSetPrintCopy->addItem(QString::number(copies));
    // Index 1 is the entry "2", since the list starts with "1": two printed copies are
    // preselected.
    m_ui->cbbSetPrintCopy->setCurrentIndex(1);
    m_ui->cbbCountFrom->setCurrentIndex(0);
    m_ui->lblPreviousAdvances->setVisible(false);
    m_ui->edtPreviousAdvances->setVisible(false);
    m_ui->edtPreviousAdvances->setEnabled(false);
    m_ui->DBGrid_Pozycje->setReadOnlyGrid(false);
    m_ui->DBGrid_Pozycje->setEditTriggers(QAbstractItemView::DoubleClicked
                                          | QAbstractItemView::EditKeyPressed
                                          | QAbstractItemView::AnyKeyPressed);
    // Lets eventFilter see key presses before the grid does. With AnyKeyPressed set, the grid
    // would otherwise try to start editing on a digit by itself.
    m_ui->DBGrid_Pozycje->installEventFilter(this);
    setupMenus();

    connect(m_ui->btnAddItem, &QPushButton::clicked, this, &TIssueItemsPanel::btnAddItemClick);
    connect(m_ui->btnRemoveItem, &QPushButton::clicked, this,
            &TIssueItemsPanel::btnRemoveItemClick);
    connect(m_ui->btnConfirmItem, &QPushButton::clicked, this,
            &TIssueItemsPanel::btnConfirmItemClick);
    connect(m_ui->btnMoveUp, &QPushButton::clicked, this, &TIssueItemsPanel::btnMoveUpClick);
    connect(m_ui->btnMoveDown, &QPushButton::clicked, this, &TIssueItemsPanel::btnMoveDownClick);
    connect(m_ui->btnNew, &QPushButton::clicked, this, &TIssueItemsPanel::newDocumentRequested);
    connect(m_ui->cbbCountFrom, &TavComboBox::OnChange, this,
            &TIssueItemsPanel::cbbCountFromChange);
    connect(m_ui->cbbSetPrintCopy, &TavComboBox::OnChange, this,
            &TIssueItemsPanel::cbbSetPrintCopyChange);
    connect(m_ui->edtAmountPaidIn, &TEditTav::OnExit, this, &TIssueItemsPanel::edtAmountPaidInExit);
    // "Pozostało" follows the amount as it is typed: a save clicked on a button that takes no
    // focus never leaves the field, and the old remainder stood beside the new amount.
    connect(m_ui->edtAmountPaidIn, &QLineEdit::textEdited, this, [this](const QString &typed) {
        if (!m_items)
            return;
        double paid = 0.0;
        if (!typed.trimmed().isEmpty() && !tryParseAmount(typed, 2, &paid)) {
            // No amount is read from it, so no remainder is shown beside it.
            m_ui->edtRemaining->clear();
            return;
        }
        const DocumentTypes &types = m_items->getDocumentTypes();
        double base = m_items->getGrossTotal(false);
        // These document kinds settle earlier advances, so the remainder starts from the gross
        // total less those advances. refreshPaidAndRemaining uses the same condition, and the two
        // must stay alike or the remainder would jump when the field is left.
        if (types.type == 6 || (types.type == 34 && types.advanceKind == 2))
            base -= previousAdvancesTotal();
        paid = roundHalfUp(paid, 2);
        // Paid is capped at the base, except for correction kind 2. With a base of 100 and 130
        // typed, paid becomes 100 and the remainder 0. A negative entry counts as 0 in the line
        // below.
        if (types.correctionKind != 2)
            paid = std::min(paid, base);
        m_ui->edtRemaining->setText(
            formatNumber(double(std::llround((base - std::max(paid, 0.0)) * 10000.0)) * 0.0001, 2));
    });
    connect(m_ui->DBGrid_Pozycje->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TIssueItemsPanel::DBGrid_PozycjeTitleClick);
}

// Defined here and not in the header because the unique_ptr to Ui::TIssueItemsPanel needs the
// complete type, which comes with ui_IssueItemsPanel.h.
TIssueItemsPanel::~TIssueItemsPanel() = default;

// Stores the services the panel works with. Configuration, log and print settings are tested for
// null where they are used, so without them the unit list, log entries or print options are simply
// skipped.
void TIssueItemsPanel::init(IConfiguration *configuration, IIniFile *iniFile, ILogging *logging,
                            FakturyPrintSettings *printSettings)
{
    m_configuration = configuration;
    m_iniFile = iniFile;
    m_logging = logging;
    m_printSettings = printSettings;
}

// Builds the model and grid once and returns the model, or null when the item table does not
// exist. Later calls skip that part, so the connections made in setupGrid are not doubled, but
// they still reload the unit list.
ItemsTableModel *TIssueItemsPanel::initAfterLogin()
{
    if (!m_model) {
        Dataset *pozycje = getDatabaseTable(62);
        if (!pozycje)
            return nullptr;
        if (!pozycje->isActive() && databaseReady()) {
            try {
                // A failed open is logged and the model is built all the same; the grid then
                // stands on a closed table.
                pozycje->open();
            } catch (const fb::Error &e) {
                if (m_logging)
                    m_logging->error(QStringLiteral("TIssueItemsPanel::initAfterLogin ")
                                     + QString::fromUtf8(e.what()));
            }
        }
        m_model = new ItemsTableModel(pozycje, this);
        setupGrid();
    }
    if (m_configuration) {
        if (ReleasePtr<IConfigurableList> units = createConfigurableList(
                clUnitOfMeasure, m_configuration->getSettingsFolder(), m_iniFile)) {
            // Cleared only after the new list could be created, so a failure leaves the previous
            // units in place.
            m_units.clear();
            units->fillStrings(m_units);
        }
    }
    return m_model;
}

// Puts the proxy and delegate on the grid and connects the handlers that keep layout, table cursor
// and totals in step. It runs once, right after m_model is created, and needs the column menu from
// setupMenus, which the constructor has already built.
void TIssueItemsPanel::setupGrid()
{
    auto *columns = new ItemColumnsModel(this);
    columns->setSourceModel(m_model);
    TDBGridTav *grid = m_ui->DBGrid_Pozycje;
    grid->setModel(columns);
    grid->setItemDelegate(new ItemCellDelegate(this, columns, grid));
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->horizontalHeader()->setSectionsClickable(true);
    // Widths in the order of columnSpecs: 35 for LP, 260 for NAZWA, and so on. The order starts as
    // 0, 1, 2 ... and changes when the user drags a column.
    m_columnWidths = {35, 260, 70, 80, 55, 85, 85, 50, 80, 85, 85, 110, 55, 85, 55, 120, 150};
    std::iota(m_columnOrder.begin(), m_columnOrder.end(), 0);
    applyColumnLayout();
    // The item list re-reads the table around its bulk changes, which resets the model: the
    // columns, the current cell and the scroll position are put back each time.
    connect(columns, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = m_ui->DBGrid_Pozycje->currentIndex();
        m_savedRow = current.isValid() ? current.row() : -1;
        m_savedColumn = current.isValid() ? current.column() : -1;
        m_savedScroll = m_ui->DBGrid_Pozycje->verticalScrollBar()->value();
    });
    connect(columns, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        TDBGridTav *view = m_ui->DBGrid_Pozycje;
        QAbstractItemModel *model = view->model();
        if (m_savedRow >= 0 && model->rowCount() > 0) {
            // After a deletion the saved row may lie past the end: saved row 4 with four rows left
            // becomes row 3. NoUpdate moves the current cell without selecting anything.
            const int row = std::min(m_savedRow, model->rowCount() - 1);
            view->selectionModel()->setCurrentIndex(model->index(row, m_savedColumn),
                                                    QItemSelectionModel::NoUpdate);
        }
        view->verticalScrollBar()->setValue(m_savedScroll);
    });
    // The table's cursor follows the grid's current row, so the item actions work on the row
    // the user sees as current; a row left in edit state is posted first.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                Dataset *pozycje = getDatabaseTable(62);
                // Nothing is done when the table already stands on the row. This also spares a
                // post when it was the table that moved the grid and not the user.
                if (!current.isValid() || !pozycje || !pozycje->isActive()
                    || pozycje->currentIndex() == current.row())
                    return;
                try {
                    if (pozycje->isEditing())
                        pozycje->post();
                    // Grid rows count from 0 and record numbers from 1, so row 0 is record 1.
                    pozycje->setRecNo(current.row() + 1);
                } catch (const fb::Error &e) {
                    if (m_logging)
                        m_logging->error(QStringLiteral("TIssueItemsPanel::currentRowChanged ")
                                         + QString::fromUtf8(e.what()));
                }
            });
    // A column the user dragged elsewhere stays there when the list is read again.
    connect(grid->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        // applyColumnLayout moves and resizes sections itself, which raises the same signals;
        // without this check its half-finished order would be saved as the user's.
        if (m_applyingLayout)
            return;
        QHeaderView *header = m_ui->DBGrid_Pozycje->horizontalHeader();
        // Pairs each spec with its visual position and sorts by it to get the new order. A field
        // missing from the grid gets a key starting at 17 (KRAJ, spec 14, gets 31) and so still
        // has a place in m_columnOrder.
        std::vector<std::pair<int, int>> shown;
        for (int spec = 0; spec < columnCount; ++spec) {
            const int column = m_ui->DBGrid_Pozycje->fieldColumn(
                QString::fromLatin1(columnSpecs[size_t(spec)].field));
            shown.emplace_back(column < 0 ? columnCount + spec : header->visualIndex(column), spec);
        }
        std::sort(shown.begin(), shown.end());
        for (int i = 0; i < columnCount; ++i)
            m_columnOrder[size_t(i)] = shown[size_t(i)].second;
    });
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                if (m_applyingLayout)
                    return;
                const int spec = specOfField(m_ui->DBGrid_Pozycje->fieldName(logical));
                // Hiding a column makes the header report size 0; storing that would lose the
                // width the column should have when shown again.
                if (spec >= 0 && size > 0)
                    m_columnWidths[size_t(spec)] = size;
            });
    connect(m_model, &ItemsTableModel::itemChanged, this, [this] {
        // The model recomputed the row and the summary already; what follows an item change
        // in the tab (exemption page, totals) still has to run.
        if (!databaseReady() || !m_items)
            return;
        setEditHandling(false);
        // Only a changed rate can change whether an exempt item is on the document.
        auto *shown = dynamic_cast<ItemColumnsModel *>(m_ui->DBGrid_Pozycje->model());
        // Without a known last column the exemption page is checked as well, the slower but
        // complete way.
        if (!shown || shown->lastEditedSpec() == colVat)
            applyExemptionPage();
        // No recomputing here, and confirmItems is not called: it would post and renumber in the
        // middle of the user's editing.
        showTotals(false);
    });
}

// Restores which columns are visible, their order and their widths from the panel's own records.
// It runs at setup and after each model reset, and may be repeated freely, as sections already in
// place are not touched.
void TIssueItemsPanel::applyColumnLayout()
{
    TDBGridTav *grid = m_ui->DBGrid_Pozycje;
    // ItemColumnsModel has no Q_OBJECT macro, so qobject_cast can't be used to reach it; the same
    // holds for the other casts to it in this class.
    auto *columns = dynamic_cast<ItemColumnsModel *>(grid->model());
    if (!columns || columns->columnCount() == 0)
        return;
    m_applyingLayout = true;
    QHeaderView *header = grid->horizontalHeader();
    // The designed order; the table's other fields (RABATOLD, IDENT ...) stay hidden, and the
    // optional columns follow the column menu.
    for (int column = 0; column < columns->columnCount(); ++column) {
        const int spec = columns->specOf(column);
        bool shown = spec >= 0;
        // The menu holds one action per spec, in the same order, even for columns that can't be
        // switched. Those actions are invisible and stay checked, so the columns stay shown.
        if (shown && m_columnMenu)
            shown = m_columnMenu->actions().at(spec)->isChecked();
        grid->setColumnHidden(column, !shown);
    }
    int visual = 0;
    // Places the columns from left to right. Positions before "visual" are already settled, and a
    // section is moved leftwards from behind them, so earlier ones do not shift. Fields the table
    // lacks take up no position.
    for (int spec : m_columnOrder) {
        const int column = grid->fieldColumn(QString::fromLatin1(columnSpecs[size_t(spec)].field));
        if (column < 0)
            continue;
        if (header->visualIndex(column) != visual)
            header->moveSection(header->visualIndex(column), visual);
        ++visual;
        // A hidden section reports size 0 and so gets its width set too; Qt keeps it and uses it
        // when the section is shown.
        if (header->sectionSize(column) != m_columnWidths[size_t(spec)])
            header->resizeSection(column, m_columnWidths[size_t(spec)]);
    }
    m_applyingLayout = false;
}

// Builds the grid's context menu and the column menu. Called from the constructor, before the grid
// has a model, so it relies on columnSpecs alone.
void TIssueItemsPanel::setupMenus()
{
    m_contextMenu = new QMenu(this);
    struct Entry
    {
        const char *caption;
        QKeySequence key;
        void (TIssueItemsPanel::*signal)();
    };
    const Entry entries[] = {
        {"Dodaj towar", QKeySequence(Qt::Key_Insert), &TIssueItemsPanel::addWareRequested},
        {"Zapisz", QKeySequence(Qt::Key_F2), &TIssueItemsPanel::saveRequested},
        {"Podgląd", QKeySequence(Qt::Key_F3), &TIssueItemsPanel::previewRequested},
        {"Drukuj", QKeySequence(Qt::Key_F8), &TIssueItemsPanel::printRequested},
        {"Zapisz do PDF", QKeySequence(Qt::Key_F9), &TIssueItemsPanel::pdfRequested},
        {"Wyślij e-mail", QKeySequence(Qt::Key_F10), &TIssueItemsPanel::mailRequested},
    };
    for (const Entry &entry : entries) {
        QAction *action = m_contextMenu->addAction(QString::fromUtf8(entry.caption));
        action->setShortcut(entry.key);
        // The actions are also added to the grid below, and this context makes their keys work
        // while the grid or a widget inside it has the focus, without the menu being open.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Copied because the lambda outlives the local entries array; capturing the loop's
        // reference would leave it dangling.
        auto signal = entry.signal;
        connect(action, &QAction::triggered, this, [this, signal] { (this->*signal)(); });
        m_ui->DBGrid_Pozycje->addAction(action);
    }
    m_ui->DBGrid_Pozycje->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->DBGrid_Pozycje, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) {
                m_contextMenu->popup(m_ui->DBGrid_Pozycje->viewport()->mapToGlobal(pos));
            });

    m_columnMenu = new QMenu(this);
    for (int spec = 0; spec < columnCount; ++spec) {
        QAction *action
            = m_columnMenu->addAction(QString::fromUtf8(columnSpecs[size_t(spec)].title));
        action->setData(spec);
        action->setCheckable(true);
        action->setChecked(true);
        action->setVisible(columnSpecs[size_t(spec)].switchable);
    }
    connect(m_columnMenu, &QMenu::triggered, this, &TIssueItemsPanel::PopupMenu1Click);
}

// Takes the list the panel works on. The model is told only if it already exists: initAfterLogin
// does not pass on a list set earlier, so the order of these calls matters.
void TIssueItemsPanel::setDocumentItems(ADocumentItems *items)
{
    m_items = items;
    if (m_model)
        m_model->setItems(items);
}

TDBGridTav *TIssueItemsPanel::grid() const
{
    return m_ui->DBGrid_Pozycje;
}

// Rates are texts, as the last three are not numbers; the decimals use a comma. The combo box in
// the VAT column also accepts rates not listed here.
QStringList TIssueItemsPanel::vatRatePickList()
{
    return {QStringLiteral("0"),   QStringLiteral("4,8"),  QStringLiteral("5"),
            QStringLiteral("5,2"), QStringLiteral("7"),    QStringLiteral("8"),
            QStringLiteral("9"),   QStringLiteral("13,5"), QStringLiteral("19"),
            QStringLiteral("20"),  QStringLiteral("23"),   QStringLiteral("zw."),
            QStringLiteral("nd."), QStringLiteral("np.")};
}

// An empty choice comes first so that a code can be taken away again. The numbers are padded to
// two digits: 1 gives GTU_01 and 13 gives GTU_13.
QStringList TIssueItemsPanel::goodsCodePickList()
{
    QStringList codes{QString()};
    for (int code = 1; code <= 13; ++code)
        codes << QStringLiteral("GTU_%1").arg(code, 2, 10, QLatin1Char('0'));
    return codes;
}

bool TIssueItemsPanel::databaseReady() const
{
    return isDatabaseReady();
}

void TIssueItemsPanel::setEditHandling(bool on)
{
    if (m_items)
        m_items->setEditHandling(on);
}

bool TIssueItemsPanel::isCorrection()
{
    return m_items && m_items->getDocumentTypes().correctionKind != 0;
}

// Besides answering, it tells the user why nothing happens, so it is meant for the start of a user
// action. Without an item list it returns true, which is why the callers test m_items as well.
bool TIssueItemsPanel::itemsEditable()
{
    if (m_items && !m_items->getDocumentTypes().itemsEditable()) {
        showNumberedMessage(55);
        return false;
    }
    return true;
}

void TIssueItemsPanel::commitPendingEdit()
{
    // An open cell editor hands its text to the model before the row is posted.
    if (QWidget *editor = openCellEditor()) {
        QAbstractItemDelegate *delegate = m_ui->DBGrid_Pozycje->itemDelegate();
        // Follows the path of a normal commit: the view answers commitData by calling
        // setModelData, so the checks in ItemColumnsModel::setData also apply here. closeEditor
        // comes second, as the editor must still exist when its text is read.
        Q_EMIT delegate->commitData(editor);
        Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// Climbs from the focused widget to the direct child of the grid's viewport. With a combo box
// editor the focus may be on its inner line edit, and the climb then ends at the combo box. Focus
// elsewhere runs up to the window and gives null.
QWidget *TIssueItemsPanel::openCellEditor() const
{
    TDBGridTav *grid = m_ui->DBGrid_Pozycje;
    QWidget *focus = QApplication::focusWidget();
    while (focus && focus->parentWidget() != grid->viewport())
        focus = focus->parentWidget();
    return focus;
}

void TIssueItemsPanel::btnConfirmItemClick()
{
    confirmItems();
}

// Settles the grid and recalculates the document. The order counts: the open editor is committed
// first, then the row is posted, then the items are renumbered, and the totals come last so that
// they are built from posted rows.
void TIssueItemsPanel::confirmItems()
{
    if (!databaseReady() || !m_items)
        return;
    Dataset *pozycje = getDatabaseTable(62);
    if (pozycje && pozycje->isEditing())
        commitPendingEdit();
    setEditHandling(false);
    try {
        if (pozycje && pozycje->isEditing())
            pozycje->post();
    } catch (const fb::Error &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::confirmItems ")
                             + QString::fromUtf8(e.what()));
        // A row that can't be posted is dropped back to its stored state, so the table does not
        // remain in edit state for the steps that follow.
        if (pozycje)
            pozycje->cancel();
    }
    // A paid amount that is not one amount is told when its field is left and never taken:
    // the amount taken before stays.
    double paid = 0.0;
    const QString paidText = m_ui->edtAmountPaidIn->text();
    // An empty field means 0. The list has to receive the amount before showDocumentTotals, which
    // reads it back to work out the remainder.
    if (paidText.trimmed().isEmpty() || tryParseAmount(paidText, 2, &paid))
        setAmountPaidIn(roundHalfUp(paid, 2));
    m_items->renumber(m_items->isStored());
    applyExemptionPage();
    showDocumentTotals();
}

// The lighter counterpart of confirmItems: it recalculates the current item and the totals, but
// neither posts the row nor renumbers the items nor reads the paid amount field.
void TIssueItemsPanel::refreshAfterItemChange()
{
    if (!databaseReady() || !m_items)
        return;
    setEditHandling(false);
    m_items->recalculateCurrent();
    applyExemptionPage();
    showDocumentTotals();
}

// Tells the host whether the items call for an exemption basis. Needs both the host and the list
// and does nothing without them.
void TIssueItemsPanel::applyExemptionPage()
{
    if (m_host && m_items)
        m_host->setExemptionBasisNeeded(m_items->needsExemptionBasis());
}

void TIssueItemsPanel::showDocumentTotals()
{
    showTotals(true);
}

// Fills the amount boxes from the item list. "recompute" is false when the model has already
// brought the summary up to date, as after a cell edit, and true when the rates have to be summed
// again first.
void TIssueItemsPanel::showTotals(bool recompute)
{
    if (!m_items)
        return;
    if (recompute)
        m_items->computeVatRates();
    m_ui->edtNetto->setText(formatNumber(m_items->getNetTotal(false), 2));
    m_ui->edtVat->setText(formatNumber(m_items->getVatTotal(false), 2));
    m_ui->edtBrutto->setText(formatNumber(m_items->getGrossTotal(false), 2));
    if (isCorrection()) {
        ADocumentItems *base = m_host ? m_host->correctionBaseItems() : nullptr;
        // Without base items these stay 0, so the differences equal the document's own totals.
        // With a base gross of 100 and a corrected gross of 80 the difference is -20.
        double baseNet = 0.0;
        double baseVat = 0.0;
        double baseGross = 0.0;
        if (base) {
            base->computeVatRates();
            baseNet = base->getNetTotal(false);
            baseVat = base->getVatTotal(false);
            baseGross = base->getGrossTotal(false);
        }
        m_ui->edtDiffNetto->setText(formatNumber(m_items->getNetTotal(false) - baseNet, 2));
        m_ui->edtDiffVat->setText(formatNumber(m_items->getVatTotal(false) - baseVat, 2));
        m_ui->edtDiffBrutto->setText(formatNumber(m_items->getGrossTotal(false) - baseGross, 2));
    }
    // Must come before refreshPaidAndRemaining, which lowers the amount where advances were paid:
    // with a gross of 1000 and advances of 300 on type 34 with advance kind 2, paid is set to
    // 1000, then capped at 700, leaving 0.
    if (m_host && paidFormsPayingAll.contains(m_host->paymentFormText())
        && m_items->getDocumentTypes().type != 6)
        setAmountPaidIn(m_items->getGrossTotal(false));
    refreshPaidAndRemaining();
    // The automatic tick gives way to a choice the user has made. The limit is inclusive: 15000.00
    // ticks it, 14999.99 clears it. It is tested on getGrossTotal(true), not on the total shown in
    // the box.
    if (m_host && !m_host->isSplitPaymentChangedByUser() && m_printSettings
        && m_printSettings->isAutoSplitPayment())
        m_host->setSplitPaymentTicked(m_items->getGrossTotal(true) >= 15000.0);
    // Ends the phase opened by setEditHandling(false) in the callers. It comes after the boxes are
    // filled and before totalsChanged, so listeners find the list handling edits again.
    setEditHandling(true);
    Q_EMIT totalsChanged();
}

// Brings the paid amount and the remainder into line with the current gross total. A total passed
// in as a plain amount is not rewritten, since only stored advance rows can be converted again.
void TIssueItemsPanel::refreshPaidAndRemaining()
{
    if (!m_items)
        return;
    // The document's currency or rate may have changed since the advances were set.
    if (!m_previousAdvances.isEmpty())
        m_ui->edtPreviousAdvances->setText(formatNumber(previousAdvancesTotal(), 2));
    const DocumentTypes &types = m_items->getDocumentTypes();
    double base = m_items->getGrossTotal(false);
    if (types.type == 6 || (types.type == 34 && types.advanceKind == 2))
        base -= previousAdvancesTotal();
    const double paid = m_items->getPaid();
    // A paid amount above the base is cut to it, except for correction kind 2; zero or a negative
    // amount becomes 0. With a gross of 1230 and advances of 500 on type 6 the base is 730, so 800
    // paid becomes 730.
    if (paid > 0.0)
        setAmountPaidIn(types.correctionKind == 2 ? paid : std::min(paid, base));
    else
        setAmountPaidIn(0.0);
    // Reads the paid amount back from the list, because setAmountPaidIn may just have capped it.
    // Rounding to four decimals removes binary residue from the subtraction.
    const double remaining = double(std::llround((base - m_items->getPaid()) * 10000.0)) * 0.0001;
    setRemainingAmount(remaining);
}

// Keeps the box and the item list on the same amount, so callers should not write to just one of
// them. Without a list only the box changes.
void TIssueItemsPanel::setAmountPaidIn(double amount)
{
    m_ui->edtAmountPaidIn->setText(formatNumber(amount, 2));
    if (m_items)
        m_items->setPaid(amount);
}

void TIssueItemsPanel::setRemainingAmount(double amount)
{
    m_ui->edtRemaining->setText(formatNumber(amount, 2));
    if (m_items)
        m_items->setLeftToPay(amount);
}

// Takes a finished total instead of advance rows. The rows have to go, since previousAdvancesTotal
// prefers them and would ignore the amount given here.
void TIssueItemsPanel::setPreviousAdvancesTotal(double amount)
{
    m_previousAdvances.clear();
    m_previousPaymentsAmount = amount;
    m_ui->edtPreviousAdvances->setText(formatNumber(amount, 2));
}

// Keeps the rows and not just their sum, so the total can be worked out again when the document's
// currency or rate changes. An empty list falls back to the amount last given to
// setPreviousAdvancesTotal.
void TIssueItemsPanel::setPreviousAdvances(const QList<AdvanceChainRow> &advances)
{
    m_previousAdvances = advances;
    m_ui->edtPreviousAdvances->setText(formatNumber(previousAdvancesTotal(), 2));
}

double TIssueItemsPanel::previousAdvancesTotal() const
{
    if (m_previousAdvances.isEmpty() || !m_items)
        return m_previousPaymentsAmount;
    const CurrencyF &currency = m_items->getCurrency();
    double total = 0.0;
    // Each advance is converted to the document's currency before adding, as the rows may be in
    // different ones; the sum is rounded once, at the end.
    for (const AdvanceChainRow &row : m_previousAdvances)
        total += advanceRowInCurrency(row, currency.getCodeText(2), currency.getRate()).gross;
    return roundHalfUp(total, 2);
}

void TIssueItemsPanel::setPreviousAdvancesVisible(bool visible)
{
    m_ui->lblPreviousAdvances->setVisible(visible);
    m_ui->edtPreviousAdvances->setVisible(visible);
    m_ui->edtPreviousAdvances->setEnabled(visible);
}

// Basis 1 means gross and other values mean net. It sets the combo box, the editable columns and
// the item list together, but recalculates nothing; cbbCountFromChange does that by calling
// btnConfirmItemClick afterwards.
void TIssueItemsPanel::setCountFrom(int basis)
{
    const bool gross = basis == 1;
    {
        // Keeps the programmatic change from reaching cbbCountFromChange, which would call this
        // method again and confirm the items.
        const QSignalBlocker blocker(m_ui->cbbCountFrom);
        m_ui->cbbCountFrom->setCurrentIndex(gross ? 1 : 0);
    }
    if (auto *columns = dynamic_cast<ItemColumnsModel *>(m_ui->DBGrid_Pozycje->model()))
        columns->setGrossBasis(gross);
    if (m_items)
        m_items->setCalculationBasis(gross ? 1 : 0);
}

void TIssueItemsPanel::cbbCountFromChange()
{
    setCountFrom(m_ui->cbbCountFrom->currentText().toLower() == QLatin1String("brutto") ? 1 : 0);
    btnConfirmItemClick();
}

void TIssueItemsPanel::cbbSetPrintCopyChange()
{
    if (m_printSettings)
        m_printSettings->setCopies(toIntOrZero(m_ui->cbbSetPrintCopy->currentText()));
}

// Tidies a readable amount or explains why it can't be read, then confirms in both cases. The
// unreadable text stays in the field for correction, while confirmItems skips it and keeps the
// amount taken before.
void TIssueItemsPanel::edtAmountPaidInExit()
{
    const QString typed = m_ui->edtAmountPaidIn->text();
    double amount = 0.0;
    if (typed.trimmed().isEmpty() || tryParseAmount(typed, 2, &amount)) {
        // Written as every other amount of the window, also while no list is at hand.
        m_ui->edtAmountPaidIn->setText(formatNumber(roundHalfUp(amount, 2), 2));
    } else {
        const QString cause
            = namedFieldRefusal(m_ui->lblAmountPaidIn->text(), amountNotReadReason(typed));
        if (m_logging)
            m_logging->error(QStringLiteral("TIssueItemsPanel::edtAmountPaidInExit ") + cause);
        showMessageBox(mtWarning, cause);
    }
    btnConfirmItemClick();
}

// Empties the list and the boxes for the next document. The list is reset first, so the zeros
// written by the setters afterwards land in the emptied list.
void TIssueItemsPanel::clearForNewDocument()
{
    if (m_items) {
        setEditHandling(false);
        m_items->reset();
        m_items->setStored(false);
    }
    m_ui->edtNetto->setText(QStringLiteral("0,00"));
    m_ui->edtVat->setText(QStringLiteral("0,00"));
    m_ui->edtBrutto->setText(QStringLiteral("0,00"));
    setAmountPaidIn(0.0);
    // This also drops the stored advance rows, which would otherwise reduce the new document's
    // remainder.
    setPreviousAdvancesTotal(0.0);
    setRemainingAmount(0.0);
}

void TIssueItemsPanel::btnAddItemClick()
{
    if (!itemsEditable() || !m_items)
        return;
    // A new item only joins the list here; the confirmation that follows numbers it and brings the
    // totals up to date.
    m_items->addNewItem();
    btnConfirmItemClick();
}

// Deletes the selected rows after a question. On a correction no row is deleted: the current
// item's quantity is set to 0 instead, so the row stays on the document.
void TIssueItemsPanel::btnRemoveItemClick()
{
    if (!itemsEditable() || !m_items)
        return;
    setEditHandling(false);
    TDBGridTav *grid = m_ui->DBGrid_Pozycje;
    const QList<int> rows = grid->selectedRowNumbers();
    Dataset *pozycje = getDatabaseTable(62);
    if (isCorrection()) {
        showNumberedMessage(119);
        if (IItem *item = m_items->current(); item && pozycje && !pozycje->isEmpty()) {
            item->edit();
            item->setQuantity(0.0);
        }
    } else {
        if (!pozycje || pozycje->isEmpty())
            return;
        if (confirmSelectedRows(5, int(rows.size()))) {
            // Rows are deleted in the order they were selected; a deletion moves the rows
            // after it up by one, so later numbers are corrected as the loop goes.
            QList<int> pending = rows;
            // With a single selected row the current row is taken, which is the one the item
            // actions work on and the user sees as current.
            if (pending.size() == 1 && grid->currentIndex().isValid())
                pending = {grid->currentIndex().row()};
            for (int i = 0; i < pending.size(); ++i) {
                try {
                    // A row still being edited is posted first, as the table is about to move to
                    // another record.
                    if (pozycje->isEditing())
                        pozycje->post();
                    pozycje->setRecNo(pending[i] + 1);
                    pozycje->deleteRecord();
                } catch (const fb::Error &e) {
                    if (m_logging)
                        m_logging->error(QStringLiteral("TFormMain::btnRemoveItemClick ")
                                         + QString::fromUtf8(e.what()));
                    // Stops at the first failure and leaves the remaining rows alone; the
                    // confirmation below then shows the totals of what is left.
                    break;
                }
                for (int j = i + 1; j < pending.size(); ++j) {
                    // With rows 1 and 3 selected, deleting 1 turns the waiting 3 into 2. Selected
                    // as 3 then 1, deleting 3 leaves 1 as it is.
                    if (pending[j] > pending[i])
                        --pending[j];
                }
            }
        }
    }
    btnConfirmItemClick();
}

void TIssueItemsPanel::btnMoveUpClick()
{
    if (!itemsEditable() || !m_items)
        return;
    if (isCorrection()) {
        showNumberedMessage(120);
        return;
    }
    setEditHandling(false);
    IItem *item = m_items->current();
    Dataset *pozycje = getDatabaseTable(62);
    if (!item || !pozycje || !pozycje->isActive() || pozycje->isEmpty()
        || item->getLineNumber() <= 1)
        return;
    // Read before the move, since moving and confirming can reset the model and with it the
    // current cell.
    const int row = m_ui->DBGrid_Pozycje->currentIndex().row();
    try {
        m_items->moveUp();
    } catch (const fb::Error &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnMoveUpClick ")
                             + QString::fromUtf8(e.what()));
    }
    btnConfirmItemClick();
    // The current cell follows the moved item. The column number comes from m_model but is valid
    // for the grid's proxy too, because an identity proxy keeps the source's columns.
    if (row > 0)
        m_ui->DBGrid_Pozycje->setCurrentIndex(m_ui->DBGrid_Pozycje->model()->index(
            row - 1, m_model->columnOf(QStringLiteral("NAZWA"))));
}

// Mirror of btnMoveUpClick. A correction refuses the move, and the last item has nowhere to go:
// with three rows, line number 3 returns early. A closed table counts as having no rows.
void TIssueItemsPanel::btnMoveDownClick()
{
    if (!itemsEditable() || !m_items)
        return;
    if (isCorrection()) {
        showNumberedMessage(120);
        return;
    }
    setEditHandling(false);
    // Counting through the item list would move the table to its last row: the table counts.
    IItem *item = m_items->current();
    Dataset *pozycje = getDatabaseTable(62);
    const int rows = pozycje && pozycje->isActive() ? pozycje->recordCount() : 0;
    if (!item || rows == 0 || item->getLineNumber() >= rows)
        return;
    const int row = m_ui->DBGrid_Pozycje->currentIndex().row();
    try {
        m_items->moveDown();
    } catch (const fb::Error &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnMoveDownClick ")
                             + QString::fromUtf8(e.what()));
    }
    btnConfirmItemClick();
    if (row >= 0)
        m_ui->DBGrid_Pozycje->setCurrentIndex(m_ui->DBGrid_Pozycje->model()->index(
            row + 1, m_model->columnOf(QStringLiteral("NAZWA"))));
}

// The open cell is committed first, so the calculator works with what the user has just typed. The
// document is confirmed only when the calculator reports true.
void TIssueItemsPanel::btnCalculatorClick()
{
    if (!m_items)
        return;
    commitPendingEdit();
    if (showCalculator(window(), m_items))
        confirmItems();
}

void TIssueItemsPanel::btnConfigUnitOfMeasureClick()
{
    if (!m_configuration)
        return;
    ReleasePtr<IConfigurableList> units
        = createConfigurableList(clUnitOfMeasure, m_configuration->getSettingsFolder(), m_iniFile);
    if (!units)
        return;
    // The panel's copy of the units is refilled only when the dialog returns true; the next unit
    // editor opened in the grid then offers the new list.
    if (showCheckListBoxDialog(window(), units.get())) {
        m_units.clear();
        units->fillStrings(m_units);
    }
}

// Reads the units again without a dialog, for when the stored list was changed elsewhere. When no
// list can be created, the old units stay.
void TIssueItemsPanel::reloadUnitList()
{
    if (!m_configuration)
        return;
    if (ReleasePtr<IConfigurableList> units = createConfigurableList(
            clUnitOfMeasure, m_configuration->getSettingsFolder(), m_iniFile)) {
        m_units.clear();
        units->fillStrings(m_units);
    }
}

// A click on any header opens the same menu at the mouse pointer, so the clicked section does not
// matter.
void TIssueItemsPanel::DBGrid_PozycjeTitleClick(int)
{
    m_columnMenu->popup(QCursor::pos());
}

void TIssueItemsPanel::PopupMenu1Click(QAction *action)
{
    QString caption = action->text();
    // An ampersand marking a shortcut letter is taken out, because the caption is compared with
    // the header title below. Without one, the count of 0 removes nothing.
    caption.remove(caption.indexOf(QLatin1Char('&')), caption.contains(QLatin1Char('&')) ? 1 : 0);
    QAbstractItemModel *model = m_ui->DBGrid_Pozycje->model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(); ++column) {
        // Acts at once on the grid. The choice lasts through model resets because the action keeps
        // its checked state, which applyColumnLayout reads.
        if (model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() == caption)
            m_ui->DBGrid_Pozycje->setColumnHidden(column, !action->isChecked());
    }
}

// Returns true when the key has been dealt with and must not reach the grid. Delete removes rows
// only while no cell editor is open, since inside an editor it belongs to the text.
bool TIssueItemsPanel::DBGrid_PozycjeKeyDown(int key)
{
    TDBGridTav *grid = m_ui->DBGrid_Pozycje;
    if (key == Qt::Key_Delete && !openCellEditor()) {
        btnRemoveItemClick();
        return true;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        auto *columns = dynamic_cast<ItemColumnsModel *>(grid->model());
        const QModelIndex index = grid->currentIndex();
        // A digit on a price column locked by the calculation basis brings up a message instead of
        // silence: with the net basis that is BRUTTO or BRUTTO_JEDN. KWOTAVAT is locked under both
        // bases, so the message is not shown for it.
        if (columns && index.isValid() && columns->isReadOnlyColumn(index.column())
            && columns->specOf(index.column()) != colKwotaVat
            && columns->specOf(index.column()) != colLp) {
            showNumberedMessage(167);
            return true;
        }
    }
    return false;
}

// Returning true swallows the key press, so the grid does not act on it a second time.
bool TIssueItemsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->DBGrid_Pozycje && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (DBGrid_PozycjeKeyDown(key->key()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// This and the following getters return the text of the boxes as shown, already formatted, so a
// caller gets the same figures the user sees.
QString TIssueItemsPanel::netTotalText() const
{
    return m_ui->edtNetto->text();
}
QString TIssueItemsPanel::vatTotalText() const
{
    return m_ui->edtVat->text();
}
QString TIssueItemsPanel::grossTotalText() const
{
    return m_ui->edtBrutto->text();
}
QString TIssueItemsPanel::paidInText() const
{
    return m_ui->edtAmountPaidIn->text();
}
// Can be empty: the box is cleared while the typed paid amount can't be read.
QString TIssueItemsPanel::remainingText() const
{
    return m_ui->edtRemaining->text();
}
QString TIssueItemsPanel::previousAdvancesText() const
{
    return m_ui->edtPreviousAdvances->text();
}
// The three difference boxes are filled by showTotals for corrections only.
QString TIssueItemsPanel::netDifferenceText() const
{
    return m_ui->edtDiffNetto->text();
}
QString TIssueItemsPanel::vatDifferenceText() const
{
    return m_ui->edtDiffVat->text();
}
QString TIssueItemsPanel::grossDifferenceText() const
{
    return m_ui->edtDiffBrutto->text();
}
