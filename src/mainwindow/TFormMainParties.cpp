// The issuers, customers and goods tabs of the main window.

#include "TFormMain.h"

#include "TIssueTab.h"
#include "ui_TFormMain.h"

#include <DataAccess.h>
#include <Dataset.h>
#include <DatasetModel.h>
#include <DocumentItems.h>
#include <FakturyPrintSettings.h>
#include <Group.h>
#include <IConfiguration.h>
#include <IdentifierChecks.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <ListPrintouts.h>
#include <MessageCatalogue.h>
#include <ModelRoles.h>
#include <PartyLists.h>
#include <Purchaser.h>
#include <QuestionCatalogue.h>
#include <StartupError.h>
#include <TDBGridTav.h>
#include <TSpeedButtonTav.h>
#include <TFormDatabase.h>
#include <TFormEnvelopeF.h>
#include <TFormGroupAssign.h>
#include <TFormPurchaser.h>
#include <TFormVendor.h>
#include <TFormWare.h>
#include <TableIndex.h>
#include <Vendor.h>
#include <Ware.h>
#include <WhiteListCheckRunner.h>

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <iterator>
#include <map>
#include <memory>

namespace {

// Columns of a party list: field, title ("" for the narrow note column) and width; fields
// of the query that are not listed stay hidden.
struct ListColumn
{
    // Dataset field name in upper case. Both PartyListModel and applyColumns compare it with names
    // they have turned to upper case, so a lower-case entry would never match.
    const char *field;
    // Title as UTF-8, since it holds Polish letters; titlesOf decodes it that way.
    const char *title;
    int width;
};

// The order of the entries is the order of the columns on screen, because applyColumns moves the
// sections into it. Changing an entry here affects the first layout; a layout saved by the user is
// laid over it afterwards.
const ListColumn kVendorColumns[] = {
    {"IDENT", "Identyfikator", 110}, {"NAZWISKO", "Nazwisko", 140}, {"FIRMA", "Firma", 220},
    {"NIP", "NIP", 100},           {"PESEL", "PESEL", 95},         {"MIEJSCOWOSC", "Miejscowość", 120},
    {"ULICA", "Ulica", 150},       {"TELEFON", "Telefon", 100},   {"NOTATKA", "", 22},
};
const ListColumn kPurchaserColumns[] = {
    {"IDENT", "Identyfikator", 110}, {"NAZWISKO", "Nazwisko", 140},
    {"FIRMA", "Firma", 220},         {"NIP", "NIP", 100},
    {"MIEJSCOWOSC", "Miejscowość", 120}, {"ULICA", "Ulica", 150},
    {"TELEFON", "Telefon", 100},     {"NOTATKA", "", 22},
};
// MAGAZYN is listed here like the other columns, but attachPartyGrid hides it again while stock
// tracking is off.
const ListColumn kWareColumns[] = {
    {"IDENT", "Identyfikator", 100}, {"NAZWA", "Nazwa towaru lub usługi", 240},
    {"MAGAZYN", "Magazyn ", 70},     {"JM", "Miara", 50},
    {"NETTO", "Netto ", 80},         {"VAT", "VAT [%]", 55},
    {"BRUTTO", "Brutto ", 80},       {"KLASA", "Klasa ", 60},
    {"KOD", "Kod towaru", 80},       {"PKWIU", "PKWiU ", 80},
    {"OPIS", "Opis ", 160},          {"NOTATKA", "", 22},
};

// The list as the tab shows it: the titles above, hidden records grey, goods coloured by
// stock while stock tracking is on, the note column marked where a note exists.
class PartyListModel : public QIdentityProxyModel
{
public:
    // The titles are keyed by upper-case field name, as titlesOf builds them. The colour switch is
    // set for the goods grid alone, because the other two lists have no stock to compare.
    PartyListModel(std::map<QString, QString> titles, bool stockColours, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_titles(std::move(titles))
        , m_stockColours(stockColours)
    {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            // An entry with an empty title still counts as found, so the note column gets a blank
            // header and not the source's own one. Fields without an entry fall through to the
            // source model.
            const auto found = m_titles.find(fieldOf(section));
            if (found != m_titles.end())
                return found->second;
        }
        // The narrow note column has no title on screen; its tooltip (and a CSV header) names it.
        if (orientation == Qt::Horizontal && role == Qt::ToolTipRole
            && fieldOf(section) == QLatin1String("NOTATKA"))
            return QStringLiteral("Notatka");
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The hidden mark is tested first, so a hidden good is grey whatever its stock. Rows that
        // get no colour here go on to the source model's answer.
        if (role == Qt::ForegroundRole) {
            if (value(index.row(), QStringLiteral("USUNIETY")).toInt() == 1)
                return QColor(Qt::gray);
            // The setting is asked on each call, so switching stock tracking on or off shows at
            // the next repaint without rebuilding the model.
            if (m_stockColours && Ware::isStockEnabled()) {
                const double stock = value(index.row(), QStringLiteral("MAGAZYN")).toDouble();
                const double minimum = value(index.row(), QStringLiteral("MINIMUM")).toDouble();
                // With a minimum of 5, a stock of 8 is black, 5 or 2 is blue, and 0 or less is
                // red. Equal to the minimum already counts as low, because the comparison is
                // strict.
                if (stock > minimum)
                    return QColor(Qt::black);
                return stock > 0 ? QColor(Qt::blue) : QColor(Qt::red);
            }
        }
        // Only the display and tooltip roles are replaced. The edit role still returns the stored
        // note, so code that reads the model gets the text and not the mark.
        if (fieldOf(index.column()) == QLatin1String("NOTATKA")) {
            const QString note = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
            // A note of nothing but spaces counts as no note and gets no mark.
            if (role == Qt::DisplayRole)
                return note.trimmed().isEmpty() ? QString() : QStringLiteral("✎");
            if (role == Qt::ToolTipRole)
                return note;
        }
        return QIdentityProxyModel::data(index, role);
    }

    // Asks the base class for the field name, so the titles put over the header do not matter. The
    // upper-case result is what the column tables and the literals in this class are compared
    // with.
    QString fieldOf(int column) const
    {
        return QIdentityProxyModel::headerData(column, Qt::Horizontal, ModelRoles::FieldNameRole)
            .toString()
            .toUpper();
    }

private:
    // Finds the column by name on each call. Columns hidden in the grid are still in the model,
    // which is how USUNIETY and MINIMUM can be read though neither is shown. An absent field gives
    // an invalid QVariant, which converts to 0: the row then counts as not hidden.
    QVariant value(int row, const QString &field) const
    {
        for (int column = 0; column < columnCount(); ++column)
            if (fieldOf(column) == field)
                return QIdentityProxyModel::data(index(row, column), Qt::EditRole);
        return QVariant();
    }

    std::map<QString, QString> m_titles;
    bool m_stockColours;
};

// Works in two passes: first each model column is given its width or hidden, then the listed ones
// are moved into table order. Without a model the count is 0 and the first pass does nothing.
template<size_t N>
void applyColumns(TDBGridTav *grid, const ListColumn (&columns)[N])
{
    QHeaderView *header = grid->horizontalHeader();
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    for (int column = 0; column < count; ++column) {
        const QString field = grid->fieldName(column).toUpper();
        bool listed = false;
        for (const ListColumn &entry : columns)
            if (field == QLatin1String(entry.field)) {
                listed = true;
                grid->setColumnWidth(column, entry.width);
            }
        grid->setColumnHidden(column, !listed);
    }
    // The counter advances only for columns that were found, so a field missing from the query
    // leaves no gap. If the second of three entries is missing, the first and third land at
    // positions 0 and 1.
    int visual = 0;
    for (const ListColumn &entry : columns) {
        const int column = grid->fieldColumn(QString::fromLatin1(entry.field));
        // moveSection works with visual positions, and each move shifts the sections between, so
        // the present position is looked up anew for each column.
        if (column >= 0)
            header->moveSection(header->visualIndex(column), visual++);
    }
}

// Builds the lookup PartyListModel uses for its headers. The field names are plain Latin-1, while
// the titles need UTF-8 decoding.
template<size_t N>
std::map<QString, QString> titlesOf(const ListColumn (&columns)[N])
{
    std::map<QString, QString> titles;
    for (const ListColumn &entry : columns)
        titles[QString::fromLatin1(entry.field)] = QString::fromUtf8(entry.title);
    return titles;
}

// Returns null while there is no data module; attachPartyGrid then leaves the grid without a
// model, and the next refresh tries again.
Dataset *listQuery(TableIndex index)
{
    TFormDatabase *module = dataModule();
    return module ? module->getQuery(index) : nullptr;
}

} // namespace

// ---- Set-up -----------------------------------------------------------------------------

void TFormMain::setupPartyTabs()
{
    auto *ui = m_ui.get();
    // Ends a typed search: letters typed into a grid collect in m_gridSearchText until this
    // single-shot timer empties it after 2000 ms. gridTypedSearch starts it.
    m_gridSearchTimer = new QTimer(this);
    m_gridSearchTimer->setObjectName(QStringLiteral("GridSearchTimer"));
    m_gridSearchTimer->setInterval(2000);
    m_gridSearchTimer->setSingleShot(true);
    connect(m_gridSearchTimer, &QTimer::timeout, this, [this] { m_gridSearchText.clear(); });

    for (TDBGridTav *grid : {ui->DBGrid_Sprzedawcy, ui->DBGrid_Kontrahenci, ui->DBGrid_Towary}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Two filters are needed because the grid receives the key presses while its viewport
        // receives the mouse events. eventFilter tests for each of them separately.
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        // With this policy Qt emits customContextMenuRequested, which the menu helper below
        // connects to, in place of opening a menu of its own.
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    for (TEditTav *box : {ui->edtWantedVendor, ui->edtWantedPurchaser, ui->edtWantedItem})
        box->installEventFilter(this);

    // Builds a context menu and gives the grid the same actions. The menu shows them, while adding
    // them to the grid is what makes their keys work when the menu is closed. Handlers take no
    // argument, so the triggered signal's flag is dropped.
    const auto menu = [this](TDBGridTav *grid, const QString &name,
                             std::initializer_list<std::tuple<const char *, QKeySequence,
                                                              void (TFormMain::*)()>>
                                 entries) {
        auto *popup = new QMenu(this);
        popup->setObjectName(name);
        for (const auto &[text, keys, handler] : entries) {
            QAction *action = popup->addAction(QString::fromUtf8(text));
            action->setShortcut(keys);
            // The three grids use the same keys: F2, for example, adds an issuer, a customer or a
            // good. Limiting the shortcut to the widget it was added to and its children lets the
            // focused grid decide; a window-wide shortcut would be ambiguous.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            connect(action, &QAction::triggered, this, handler);
            grid->addAction(action);
        }
        // The position arrives in viewport coordinates, so it is mapped through the viewport;
        // mapping through the grid would shift the menu by the size of the headers.
        connect(grid, &QWidget::customContextMenuRequested, popup,
                [grid, popup](const QPoint &at) { popup->popup(grid->viewport()->mapToGlobal(at)); });
    };
    menu(ui->DBGrid_Sprzedawcy, QStringLiteral("MenuSprzedawcy"),
         {{"Dodaj nowy", QKeySequence(Qt::Key_F2), &TFormMain::pnDodajSprzedawceClick},
          {"Edytuj", QKeySequence(Qt::Key_F4), &TFormMain::pnEdytujSprzedawceClick},
          {"Usuń", QKeySequence(Qt::Key_Delete), &TFormMain::btnSprzedawcyDeleteClick},
          {"Wczytaj do zakładki 'Wystaw'", QKeySequence(Qt::Key_Insert),
           &TFormMain::btnWczytajClick},
          {"Skopiuj do bazy nabywców", QKeySequence(Qt::Key_F5),
           &TFormMain::pmCopyToPurchasersClick},
          {"Edytuj notatkę", QKeySequence(Qt::CTRL | Qt::Key_F4), &TFormMain::sbtnNotatka1Click},
          {"Eksport do CSV", QKeySequence(Qt::CTRL | Qt::Key_E),
           &TFormMain::pmExportToCsvVendorsClick}});
    menu(ui->DBGrid_Kontrahenci, QStringLiteral("MenuNabywcy"),
         {{"Dodaj nowy", QKeySequence(Qt::Key_F2), &TFormMain::pnDodajKontrahentaClick},
          {"Edytuj", QKeySequence(Qt::Key_F4), &TFormMain::pnEdytujKontrahentaClick},
          {"Usuń", QKeySequence(Qt::Key_Delete), &TFormMain::btnKontrahenciDeleteClick},
          {"Wczytaj do zakładki 'Wystaw'", QKeySequence(Qt::Key_Insert),
           &TFormMain::pnWczytajKontrahentaClick},
          {"Skopiuj do bazy sprzedawców", QKeySequence(Qt::Key_F5),
           &TFormMain::pmCopyToVendorsClick},
          {"Sprawdź Białą Listę", QKeySequence(Qt::Key_F6), &TFormMain::btnCheckWhiteListClick},
          {"Edytuj notatkę", QKeySequence(Qt::CTRL | Qt::Key_F4), &TFormMain::sbtnNotatka1Click},
          {"Export do CSV", QKeySequence(Qt::CTRL | Qt::Key_E),
           &TFormMain::pmExportToCsvPurchasersClick}});
    menu(ui->DBGrid_Towary, QStringLiteral("MenuTowary"),
         {{"Dodaj nowy", QKeySequence(Qt::Key_F2), &TFormMain::pnDodajTowarClick},
          {"Edytuj", QKeySequence(Qt::Key_F4), &TFormMain::pnEdytujTowaryClick},
          {"Usuń", QKeySequence(Qt::Key_Delete), &TFormMain::btnTowaryDeleteClick},
          {"Wczytaj do okna \"Wystaw\"", QKeySequence(Qt::Key_Insert),
           &TFormMain::btnDoFakturyClick},
          {"Klonuj towar", QKeySequence(Qt::Key_F5), &TFormMain::Klonujtowar1Click},
          {"Edytuj notatkę", QKeySequence(Qt::CTRL | Qt::Key_F4), &TFormMain::sbtnNotatka1Click},
          {"Eksport do CSV", QKeySequence(Qt::CTRL | Qt::Key_E),
           &TFormMain::pmExportToCsvWaresClick}});

    // The note and CSV buttons sit in each tab's search row, after the found-rows label.
    const auto tools = [this](QHBoxLayout *row, const char *noteName, const char *csvName,
                              void (TFormMain::*csvHandler)()) {
        QWidget *parent = row->parentWidget() ? row->parentWidget() : centralWidget();
        // The last item of the row is taken to be the spacer, so the row must end with one: with 5
        // items the buttons go in at index 4.
        const int at = row->count() - 1; // before the spacer
        auto *note = new TSpeedButtonTav(parent);
        note->setObjectName(QString::fromLatin1(noteName));
        note->setText(QStringLiteral("Notatka"));
        note->setToolTip(QStringLiteral("Notatka"));
        auto *csv = new TSpeedButtonTav(parent);
        csv->setObjectName(QString::fromLatin1(csvName));
        csv->setText(QStringLiteral("CSV"));
        csv->setToolTip(QStringLiteral("Eksport do CSV"));
        // Both inserts use the same index, so the second pushes the first to the right. The final
        // order is note, CSV, spacer.
        row->insertWidget(at, csv);
        row->insertWidget(at, note);
        connect(note, &QAbstractButton::clicked, this, &TFormMain::sbtnNotatka1Click);
        connect(csv, &QAbstractButton::clicked, this, csvHandler);
    };
    tools(ui->layoutSearchSprzedawcy, "sbtnNotatkaSprzedawcy", "sbtnExportToCsvVendors",
          &TFormMain::sbtnExportToCsvVendorsClick);
    tools(ui->layoutSearchNabywcy, "sbtnNotatkaNabywcy", "sbtnExportToCsvPurchasers",
          &TFormMain::sbtnExportToCsvPurchasersClick);
    tools(ui->layoutSearchTowary, "sbtnNotatkaTowary", "sbtnExportToCsvWares",
          &TFormMain::sbtnExportToCsvWaresClick);

    // Enter or a double click on a row opens it for editing.
    connect(ui->DBGrid_Sprzedawcy, &TDBGridTav::editRequested, this,
            &TFormMain::pnEdytujSprzedawceClick);
    connect(ui->DBGrid_Kontrahenci, &TDBGridTav::editRequested, this,
            &TFormMain::pnEdytujKontrahentaClick);
    connect(ui->DBGrid_Towary, &TDBGridTav::editRequested, this, &TFormMain::pnEdytujTowaryClick);
    connect(ui->btnClearSearchSprzedawcy, &QAbstractButton::clicked, this,
            &TFormMain::btnClearSearchSprzedawcyClick);
    connect(ui->btnClearSearchNabywcy, &QAbstractButton::clicked, this,
            &TFormMain::btnClearSearchNabywcyClick);
    connect(ui->btnClearSearchTowary, &QAbstractButton::clicked, this,
            &TFormMain::btnClearSearchTowaryClick);
    connect(ui->btnRefreshSprzedawcow, &QAbstractButton::clicked, this,
            &TFormMain::btnRefreshSprzedawcowClick);
    connect(ui->btnRefreshNabycow, &QAbstractButton::clicked, this,
            &TFormMain::btnRefreshNabycowClick);
    connect(ui->btnRefreshTowary, &QAbstractButton::clicked, this,
            &TFormMain::btnRefreshTowaryClick);
    connect(ui->btnSprzedawcyDelete, &QAbstractButton::clicked, this,
            &TFormMain::btnSprzedawcyDeleteClick);
    connect(ui->btnKontrahenciDelete, &QAbstractButton::clicked, this,
            &TFormMain::btnKontrahenciDeleteClick);
    connect(ui->btnTowaryDelete, &QAbstractButton::clicked, this,
            &TFormMain::btnTowaryDeleteClick);
    connect(ui->pnDodajSprzedawce, &QAbstractButton::clicked, this,
            &TFormMain::pnDodajSprzedawceClick);
    connect(ui->pnDodajKontrahenta, &QAbstractButton::clicked, this,
            &TFormMain::pnDodajKontrahentaClick);
    connect(ui->pnDodajTowar, &QAbstractButton::clicked, this, &TFormMain::pnDodajTowarClick);
    connect(ui->pnEdytujSprzedawce, &QAbstractButton::clicked, this,
            &TFormMain::pnEdytujSprzedawceClick);
    connect(ui->pnEdytujKontrahenta, &QAbstractButton::clicked, this,
            &TFormMain::pnEdytujKontrahentaClick);
    connect(ui->pnEdytujTowary, &QAbstractButton::clicked, this,
            &TFormMain::pnEdytujTowaryClick);
    connect(ui->btnShowHideVendor, &QAbstractButton::clicked, this,
            &TFormMain::btnShowHideVendorClick);
    connect(ui->btnShowHidePurchaser, &QAbstractButton::clicked, this,
            &TFormMain::btnShowHidePurchaserClick);
    connect(ui->btnShowHideItem, &QAbstractButton::clicked, this,
            &TFormMain::btnShowHideItemClick);
    connect(ui->btnWczytaj, &QAbstractButton::clicked, this, &TFormMain::btnWczytajClick);
    connect(ui->pnWczytajKontrahenta, &QAbstractButton::clicked, this,
            &TFormMain::pnWczytajKontrahentaClick);
    connect(ui->btnDoFaktury, &QAbstractButton::clicked, this, &TFormMain::btnDoFakturyClick);
    connect(ui->btnGrupyKontrahentow, &QAbstractButton::clicked, this,
            &TFormMain::btnGrupyKontrahentowClick);
    connect(ui->btnGrupyTowarow, &QAbstractButton::clicked, this,
            &TFormMain::btnGrupyTowarowClick);
    // Leaving the box and picking an entry both apply the filter. Running the handler twice for
    // one choice does no harm, as it sets the same group and reads the list again.
    connect(ui->cbKontrahenciFiltruj, &TComboBoxTav::OnExit, this,
            &TFormMain::cbKontrahenciFiltrujExit);
    connect(ui->cbKontrahenciFiltruj, &TComboBoxTav::OnSelect, this,
            &TFormMain::cbKontrahenciFiltrujExit);
    connect(ui->cbTowaryFiltruj, &TComboBoxTav::OnExit, this, &TFormMain::cbTowaryFiltrujExit);
    connect(ui->cbTowaryFiltruj, &TComboBoxTav::OnSelect, this,
            &TFormMain::cbTowaryFiltrujExit);
    connect(ui->cbDomyslnyKontrahent, &TComboBoxTav::OnExit, this,
            &TFormMain::cbDomyslnyKontrahentExit);
    connect(ui->cbDomyslnyTowar, &TComboBoxTav::OnExit, this, &TFormMain::cbDomyslnyTowarExit);
    connect(ui->btnCheckWhiteList, &QAbstractButton::clicked, this,
            &TFormMain::btnCheckWhiteListClick);
    // The tick, the text and the replacement list lead to one recalculation, because the caption
    // and the state of the fields depend on all three together.
    connect(ui->checkNaglowekPkwiu, &TCheckBoxTav::OnClick, this,
            &TFormMain::NaglowekPkwiuChanged);
    connect(ui->edtNaglowekPkwiu, &QLineEdit::textChanged, this,
            &TFormMain::NaglowekPkwiuChanged);
    connect(ui->cbPkwiuReplacement, &TComboBoxTav::OnChange, this,
            &TFormMain::cbPkwiuReplacementChange);
    connect(ui->checkNaglowekMiara, &TCheckBoxTav::OnClick, this,
            &TFormMain::NaglowekMeasureChanged);
    connect(ui->edtNaglowekMiara, &QLineEdit::textChanged, this,
            &TFormMain::NaglowekMeasureChanged);
    ui->cbPkwiuReplacement->setToolTip(QStringLiteral("Opcja inny nie wchodzi do systemu KSeF"));

    connect(ui->btnZestawienie, &QAbstractButton::clicked, this, &TFormMain::btnZestawienieClick);
    connect(ui->pnZestawienieKontrahentow, &QAbstractButton::clicked, this,
            &TFormMain::pnZestawienieKontrahentowClick);
    connect(ui->btnDluznicy, &QAbstractButton::clicked, this, &TFormMain::btnDluznicyClick);
    connect(ui->pnZestawienieTowarow, &QAbstractButton::clicked, this,
            &TFormMain::pnZestawienieTowarowClick);
    connect(ui->DBGrid_Sprzedawcy->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFormMain::DBGrid_SprzedawcyTitleClick);
    connect(ui->DBGrid_Kontrahenci->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFormMain::DBGrid_KontrahenciTitleClick);
    connect(ui->DBGrid_Towary->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFormMain::DBGrid_TowaryTitleClick);
    // Run once by hand so that the captions in the print settings and the enabled state of the
    // fields match the form before the user touches anything.
    NaglowekPkwiuChanged();
    NaglowekMeasureChanged();
}

// Gives a grid its model the first time its list is opened; later calls return at once, so each
// refresh may call it. The data passes from the query through DatasetModel to PartyListModel,
// which adds titles and colours, and then to the grid.
void TFormMain::attachPartyGrid(TDBGridTav *grid, TableIndex index)
{
    if (grid->model())
        return;
    Dataset *query = listQuery(index);
    if (!query)
        return;
    auto *source = new DatasetModel(query, grid);
    source->setBatchSize(60);
    std::map<QString, QString> titles;
    if (grid == m_ui->DBGrid_Sprzedawcy)
        titles = titlesOf(kVendorColumns);
    else if (grid == m_ui->DBGrid_Kontrahenci)
        titles = titlesOf(kPurchaserColumns);
    else
        titles = titlesOf(kWareColumns);
    // Both models have the grid as parent and go with it. The stock colours are switched on by
    // comparing with the goods grid.
    auto *shown = new PartyListModel(titles, grid == m_ui->DBGrid_Towary, grid);
    shown->setSourceModel(source);
    grid->setModel(shown);
    // The built-in columns come first and the user's saved layout goes over them. In the opposite
    // order the table's widths and order would replace what the user had saved.
    const auto columns = [this, grid] {
        if (grid == m_ui->DBGrid_Sprzedawcy)
            applyColumns(grid, kVendorColumns);
        else if (grid == m_ui->DBGrid_Kontrahenci)
            applyColumns(grid, kPurchaserColumns);
        else
            applyColumns(grid, kWareColumns);
        loadColumnLayout(grid);
    };
    // Run after a layout has been put in place, because a saved layout may carry the stock column
    // in a state that no longer fits the setting.
    const auto stockColumn = [grid] {
        const int stock = grid->fieldColumn(QStringLiteral("MAGAZYN"));
        if (stock >= 0)
            grid->setColumnHidden(stock, !Ware::isStockEnabled());
    };
    // A reopened list resets the header: the widths, order and hidden columns the user
    // left are put back, and set up from the design and the saved layout the first time.
    auto state = std::make_shared<QByteArray>();
    // The state is taken just before the reset, while the header still has its sections. A model
    // without columns is skipped, as saving its empty header would overwrite the layout kept from
    // the last open list. The shared pointer lets both handlers use one buffer.
    connect(shown, &QAbstractItemModel::modelAboutToBeReset, grid, [grid, state] {
        if (grid->model()->columnCount() > 0)
            *state = grid->horizontalHeader()->saveState();
    });
    connect(shown, &QAbstractItemModel::modelReset, grid, [grid, state, columns, stockColumn] {
        if (grid->model()->columnCount() == 0)
            return;
        // An empty buffer means that no layout has been kept yet; that case, and a state the
        // header refuses, both fall back to the built-in and saved columns.
        if (state->isEmpty() || !grid->horizontalHeader()->restoreState(*state))
            columns();
        if (grid->objectName() == QLatin1String("DBGrid_Towary"))
            stockColumn();
    });
    // If the query was already open when the model was attached, no reset follows, so the columns
    // must be set up here.
    if (shown->columnCount() > 0) {
        columns();
        if (grid == m_ui->DBGrid_Towary)
            stockColumn();
    }
    // After the layout is put back on a reopened list: identifiers show whole.
    grid->fitColumnsToValues({QStringLiteral("IDENT")});
    // The grid's current row and the list query's row move together: the record
    // operations read the query's row, the user moves the grid's.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
            [query](const QModelIndex &current) {
                // Comparing the record numbers first stops the two handlers from calling each
                // other without end: once grid row 3 and record 4 agree, nothing more is moved.
                if (current.isValid() && query->isActive() && query->recNo() != current.row() + 1)
                    query->setRecNo(current.row() + 1);
            });
    // The other direction: when code moves the query, the grid's current row follows and is
    // scrolled into view.
    connect(query, &Dataset::afterScroll, grid, [grid, query, shown] {
        const int row = query->recNo() - 1;
        // Covers a query without a current record, where the row becomes -1, and a record beyond
        // the rows the model offers.
        if (row < 0 || row >= shown->rowCount())
            return;
        const QModelIndex current = grid->currentIndex();
        if (current.isValid() && current.row() == row)
            return;
        // NoUpdate moves the current cell but leaves the selection as it is, so a moving query
        // does not destroy the user's choice of rows. With no current cell the column is -1, which
        // qMax turns into the first column.
        grid->selectionModel()->setCurrentIndex(shown->index(row, qMax(0, current.column())),
                                                QItemSelectionModel::NoUpdate);
        grid->scrollTo(shown->index(row, 0));
    });
}

void TFormMain::selectCurrentGridRow(TDBGridTav *grid)
{
    // Brings the grid in line with the query after a refresh and a locate: the selection shrinks
    // to the one row the query stands on. The callers run it last, because it reads the query's
    // record number.
    if (!grid->model())
        return;
    // The grid's model is the proxy, so the dataset is reached through its source model. If either
    // cast fails, query stays null and the method ends with the selection cleared.
    Dataset *query = nullptr;
    if (auto *shown = qobject_cast<QAbstractProxyModel *>(grid->model()))
        if (auto *source = qobject_cast<DatasetModel *>(shown->sourceModel()))
            query = source->dataset();
    // Cleared before the checks, so a closed or empty list ends with nothing selected and not with
    // rows from before.
    grid->clearSelection();
    if (!query || !query->isActive() || query->isEmpty())
        return;
    const int row = query->recNo() - 1;
    if (row < 0 || row >= grid->model()->rowCount())
        return;
    const QModelIndex index = grid->model()->index(row, 0);
    grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // The current index was set without touching the selection, so the whole row has to be
    // selected in a separate step.
    grid->selectionModel()->select(index,
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->scrollTo(index);
}

// The record operations take their identifiers from here and treat an empty list as nothing
// chosen.
QStringList TFormMain::selectedIdents(TDBGridTav *grid) const
{
    QStringList idents;
    grid->GetSelectedColumn(QStringLiteral("IDENT"), idents);
    return idents;
}

// One filter with three duties: letters typed in a party grid start a search, key releases in a
// search box refresh its list, and a click in a grid drops the typed text. Only the typed letters
// are consumed.
bool TFormMain::eventFilter(QObject *watched, QEvent *event)
{
    auto *ui = m_ui.get();
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ui->DBGrid_Sprzedawcy || watched == ui->DBGrid_Kontrahenci
            || watched == ui->DBGrid_Towary) {
            // Enter, Delete and the function keys carry no printable text and so reach the grid
            // and its shortcuts. A key with a modifier is let through too, for example Ctrl+E for
            // the export.
            if (!key->text().isEmpty() && key->text().at(0).isPrint()
                && key->modifiers() == Qt::NoModifier) {
                gridTypedSearch(static_cast<TDBGridTav *>(watched), key->text());
                // Consumed, so that the item view's own keyboard search does not also act on the
                // letter.
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyRelease) {
        // The release is used and not the press, because by then the box already holds the new
        // text that the handler reads.
        if (watched == ui->edtWantedVendor)
            edtWantedVendorKeyUp();
        else if (watched == ui->edtWantedPurchaser)
            edtWantedPurchaserKeyUp();
        else if (watched == ui->edtWantedItem)
            edtWantedItemKeyUp();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // A click in a grid starts a new typed search.
        if (watched == ui->DBGrid_Sprzedawcy->viewport()
            || watched == ui->DBGrid_Kontrahenci->viewport()
            || watched == ui->DBGrid_Towary->viewport())
            m_gridSearchText.clear();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Typed search, search box, sorting ---------------------------------------------------

void TFormMain::gridTypedSearch(TDBGridTav *grid, const QString &typed)
{
    // Typed letters add up: "k" followed by "o" looks for "k" and then for "ko". Once the timer or
    // a click has emptied the text, the next letter starts from scratch.
    if (typed == QLatin1String("\r"))
        return;
    m_gridSearchText += typed;
    if (m_gridSearchText.isEmpty())
        return;
    // The old selection is dropped first, since it would otherwise stay on rows that have nothing
    // to do with the search. When the lookup moves the list query, the handler set in
    // attachPartyGrid brings the grid's current row along.
    grid->clearSelection();
    if (grid == m_ui->DBGrid_Sprzedawcy)
        Vendor::locateInList(m_gridSearchText, false);
    else if (grid == m_ui->DBGrid_Kontrahenci)
        Purchaser::locateInList(m_gridSearchText, false);
    else
        Ware::locateInList(m_gridSearchText, true);
    // A running timer is not restarted: the text goes two seconds after a burst began.
    if (!m_gridSearchTimer->isActive())
        m_gridSearchTimer->start();
}

// The column arrives as a logical index, so the right field is found even after the user has moved
// columns. The sort field is set before the refresh that applies it, and the search text is passed
// again so that sorting does not widen the list.
void TFormMain::DBGrid_SprzedawcyTitleClick(int column)
{
    Vendor::setSortColumn(m_ui->DBGrid_Sprzedawcy->fieldName(column));
    Vendor::refreshList(m_ui->edtWantedVendor->text());
}

void TFormMain::DBGrid_KontrahenciTitleClick(int column)
{
    Purchaser::setSortColumn(m_ui->DBGrid_Kontrahenci->fieldName(column));
    Purchaser::refreshList(m_ui->edtWantedPurchaser->text());
}

void TFormMain::DBGrid_TowaryTitleClick(int column)
{
    Ware::setSortColumn(m_ui->DBGrid_Towary->fieldName(column));
    Ware::refreshList(m_ui->edtWantedItem->text());
}

// refreshList returns the number of records found, which goes into the label together with the
// text. This runs on each key release in the box, so the list narrows while the user types.
void TFormMain::edtWantedVendorKeyUp()
{
    const QString text = m_ui->edtWantedVendor->text();
    m_ui->lblFoundVendors->setText(foundRecordsText(Vendor::refreshList(text), text));
}

void TFormMain::edtWantedPurchaserKeyUp()
{
    const QString text = m_ui->edtWantedPurchaser->text();
    m_ui->lblFoundPurchasers->setText(foundRecordsText(Purchaser::refreshList(text), text));
}

void TFormMain::edtWantedItemKeyUp()
{
    const QString text = m_ui->edtWantedItem->text();
    m_ui->lblFoundItems->setText(foundRecordsText(Ware::refreshList(text), text));
}

// Clearing the box from code produces no key release, so the handler is called directly to reload
// the list and the label.
void TFormMain::btnClearSearchSprzedawcyClick()
{
    m_ui->edtWantedVendor->clear();
    edtWantedVendorKeyUp();
}

void TFormMain::btnClearSearchNabywcyClick()
{
    m_ui->edtWantedPurchaser->clear();
    edtWantedPurchaserKeyUp();
}

void TFormMain::btnClearSearchTowaryClick()
{
    m_ui->edtWantedItem->clear();
    edtWantedItemKeyUp();
}

// ---- Refresh ----------------------------------------------------------------------------

void TFormMain::btnRefreshSprzedawcowClick()
{
    // Must come first: on the first visit the grid has no model yet, and this call gives it one.
    attachPartyGrid(m_ui->DBGrid_Sprzedawcy, TableIndexes::Sprzedawcy);
    // The identifier is read before the refresh, which may put the current row elsewhere. It is
    // then used to find the same issuer again, whatever its new row number.
    const QString ident = m_ui->DBGrid_Sprzedawcy->currentFieldText(QStringLiteral("IDENT"));
    if (Vendor::refreshList(m_ui->edtWantedVendor->text()) > 0) {
        Vendor::locateInList(ident, false);
        selectCurrentGridRow(m_ui->DBGrid_Sprzedawcy);
    }
}

void TFormMain::btnRefreshNabycowClick()
{
    attachPartyGrid(m_ui->DBGrid_Kontrahenci, TableIndexes::Kontrahenci);
    // The customers' groups go by 1 and the goods' groups by 0 in the group calls of this code.
    // The box is refilled because groups may have changed since the last visit.
    fillGroupCombo(1, m_ui->cbKontrahenciFiltruj, true);
    // A box without a chosen entry falls back to its first one.
    if (m_ui->cbKontrahenciFiltruj->currentIndex() < 0)
        m_ui->cbKontrahenciFiltruj->setCurrentIndex(0);
    const QString ident = m_ui->DBGrid_Kontrahenci->currentFieldText(QStringLiteral("IDENT"));
    if (Purchaser::refreshList(m_ui->edtWantedPurchaser->text()) > 0) {
        Purchaser::locateInList(ident, false);
        selectCurrentGridRow(m_ui->DBGrid_Kontrahenci);
    }
    // The default-customer box is refilled from the register as well, so that it does not keep
    // offering records that are gone.
    fillDefaultPartyCombos(true, false);
}

void TFormMain::btnRefreshTowaryClick()
{
    attachPartyGrid(m_ui->DBGrid_Towary, TableIndexes::Towary);
    fillGroupCombo(0, m_ui->cbTowaryFiltruj, true);
    if (m_ui->cbTowaryFiltruj->currentIndex() < 0)
        m_ui->cbTowaryFiltruj->setCurrentIndex(0);
    // As with the customers: the current good is remembered ahead of the refresh and looked up
    // afterwards, so the user stays on it even if its row has moved.
    const QString ident = m_ui->DBGrid_Towary->currentFieldText(QStringLiteral("IDENT"));
    if (Ware::refreshList(m_ui->edtWantedItem->text()) > 0) {
        Ware::locateInList(ident, false);
        selectCurrentGridRow(m_ui->DBGrid_Towary);
    }
    fillDefaultPartyCombos(false, true);
}

// The two flags let a change in one register refill its own box without reading the other one.
void TFormMain::fillDefaultPartyCombos(bool purchasers, bool wares)
{
    // The fillers keep the chosen entry while it is still offered.
    if (purchasers)
        Purchaser::fillIdentCombo(m_ui->cbDomyslnyKontrahent, kAllPurchasersLabel, true);
    if (wares)
        Ware::fillIdentCombo(m_ui->cbDomyslnyTowar, kAllWaresLabel, false);
}

// ---- Delete, hide or show ----------------------------------------------------------------

void TFormMain::btnSprzedawcyDeleteClick()
{
    // Deletes the selected issuers after a check for an empty selection and a question that states
    // their number. The goods and customer handlers follow the same pattern.
    TDBGridTav *grid = m_ui->DBGrid_Sprzedawcy;
    const QStringList idents = selectedIdents(grid);
    if (idents.isEmpty()) {
        showNumberedMessage(111);
        return;
    }
    if (!confirmSelectedRows(5, int(idents.size())))
        return;
    try {
        // The list is read again only when remove reports success, but the selection is put back
        // on the query's row in either case.
        if (Vendor::remove(idents, true))
            Vendor::refreshList(m_ui->edtWantedVendor->text());
        selectCurrentGridRow(grid);
    } catch (const std::exception &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnSprzedawcyDeleteClick ")
                             + QString::fromUtf8(e.what()));
        showNumberedMessage(113);
    }
    // Stands after the catch block, so the boxes of the issue tab are refilled even when the
    // deletion failed with an exception.
    m_issueTab->refillPartyCombos();
}

void TFormMain::btnKontrahenciDeleteClick()
{
    TDBGridTav *grid = m_ui->DBGrid_Kontrahenci;
    // An empty register ends here without a message; asking the user to select a row would make no
    // sense when there are none.
    if (!DataAccessI::exists(QStringLiteral("SELECT FIRST 1 1 FROM KONTRAHENCI")))
        return;
    const QStringList idents = selectedIdents(grid);
    if (idents.isEmpty()) {
        showNumberedMessage(111);
        return;
    }
    if (!confirmSelectedRows(5, int(idents.size())))
        return;
    try {
        if (Purchaser::remove(idents, true))
            Purchaser::refreshList(m_ui->edtWantedPurchaser->text());
        selectCurrentGridRow(grid);
    } catch (const std::exception &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnKontrahenciDeleteClick ")
                             + QString::fromUtf8(e.what()));
        showNumberedMessage(113);
    }
    m_issueTab->refillPartyCombos();
    fillDefaultPartyCombos(true, false);
}

void TFormMain::btnTowaryDeleteClick()
{
    TDBGridTav *grid = m_ui->DBGrid_Towary;
    // The register is asked, not the grid, because a search text or group filter can leave the
    // grid empty while goods exist. In that case the message about the missing selection does
    // appear.
    if (!DataAccessI::exists(QStringLiteral("SELECT FIRST 1 1 FROM TOWARY")))
        return;
    const QStringList idents = selectedIdents(grid);
    if (idents.isEmpty()) {
        showNumberedMessage(37);
        return;
    }
    if (!confirmSelectedRows(5, int(idents.size())))
        return;
    try {
        if (Ware::remove(idents))
            Ware::refreshList(m_ui->edtWantedItem->text());
        selectCurrentGridRow(grid);
    } catch (const std::exception &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnTowaryDeleteClick ")
                             + QString::fromUtf8(e.what()));
        showNumberedMessage(113);
    }
    // Both the issue tab and the default-good box offer goods, so both are refilled after the
    // attempt, whether or not it succeeded.
    m_issueTab->refillPartyCombos();
    fillDefaultPartyCombos(false, true);
}

bool TFormMain::toggleHiddenRows(TDBGridTav *grid, const QString &table, int emptyMessage)
{
    const QStringList idents = selectedIdents(grid);
    if (idents.isEmpty()) {
        showNumberedMessage(emptyMessage);
        return false;
    }
    // The current row decides for the whole selection. If it is visible and the selection holds A,
    // visible, and B, hidden, both end up hidden; if it is hidden, both are shown. So the rows
    // never swap states with each other.
    const bool hide = grid->currentFieldText(QStringLiteral("USUNIETY")) != QLatin1String("1");
    // Read before the refresh below, after which the current row may be another record.
    const QString current = grid->currentFieldText(QStringLiteral("IDENT"));
    // All selected rows change together or none does.
    if (!PartyLists::setRemovedMark(table, idents, hide))
        return false;
    if (grid == m_ui->DBGrid_Sprzedawcy) {
        Vendor::refreshList(m_ui->edtWantedVendor->text());
        Vendor::locateInList(current, false);
    } else if (grid == m_ui->DBGrid_Kontrahenci) {
        Purchaser::refreshList(m_ui->edtWantedPurchaser->text());
        Purchaser::locateInList(current, false);
    } else {
        Ware::refreshList(m_ui->edtWantedItem->text());
        Ware::locateInList(current, false);
    }
    // The same rows stay selected, so a second click undoes the first.
    grid->clearSelection();
    // The rows are matched by identifier because the refresh may have changed their numbers. A
    // record that is no longer listed is simply not selected, and without an IDENT column the loop
    // does not run.
    if (auto *model = grid->model()) {
        const int identColumn = grid->fieldColumn(QStringLiteral("IDENT"));
        for (int row = 0; row < model->rowCount() && identColumn >= 0; ++row)
            if (idents.contains(model->index(row, identColumn).data().toString()))
                grid->selectionModel()->select(model->index(row, 0),
                                               QItemSelectionModel::Select
                                                   | QItemSelectionModel::Rows);
    }
    return true;
}

// The result is not needed: refilling the issue tab's boxes is harmless when nothing was changed.
void TFormMain::btnShowHideVendorClick()
{
    toggleHiddenRows(m_ui->DBGrid_Sprzedawcy, QStringLiteral("SPRZEDAWCY"), 111);
    m_issueTab->refillPartyCombos();
}

void TFormMain::btnShowHidePurchaserClick()
{
    toggleHiddenRows(m_ui->DBGrid_Kontrahenci, QStringLiteral("KONTRAHENCI"), 111);
    m_issueTab->refillPartyCombos();
    fillDefaultPartyCombos(true, false);
}

void TFormMain::btnShowHideItemClick()
{
    toggleHiddenRows(m_ui->DBGrid_Towary, QStringLiteral("TOWARY"), 37);
    m_issueTab->refillPartyCombos();
    fillDefaultPartyCombos(false, true);
}

// ---- Add and edit -----------------------------------------------------------------------

void TFormMain::pnDodajSprzedawceClick()
{
    QString ident;
    // The dialog hands back the identifier of the new issuer, which is used below to find it in
    // the list. Cancelling leaves everything as it was.
    if (!showNewVendorDialog(this, m_configuration, m_postCodes, m_iniFile, ident))
        return;
    selectCurrentGridRow(m_ui->DBGrid_Sprzedawcy);
    m_issueTab->refillPartyCombos();
    // This refresh returns to the issuer that was current before, so the new one has to be located
    // after it, not before.
    btnRefreshSprzedawcowClick();
    Vendor::locateInList(ident, false);
    selectCurrentGridRow(m_ui->DBGrid_Sprzedawcy);
    // The refill selects the first issuer when none was chosen; its place, numbering and
    // persons must reach the issue tab before the first document, as after an edit.
    m_issueTab->changeWystawSprzedawca(true);
}

// Edits the issuer of the grid's current row; an empty identifier means there is no such row.
// Enter and a double click reach this method too, through editRequested.
void TFormMain::pnEdytujSprzedawceClick()
{
    QString ident = m_ui->DBGrid_Sprzedawcy->currentFieldText(QStringLiteral("IDENT"));
    if (ident.isEmpty()) {
        showNumberedMessage(111);
        return;
    }
    if (!showEditVendorDialog(this, m_configuration, m_postCodes, m_iniFile, ident))
        return;
    btnRefreshSprzedawcowClick();
    Vendor::locateInList(ident, false);
    selectCurrentGridRow(m_ui->DBGrid_Sprzedawcy);
    // The boxes are refilled first, because the next call works from the issuer chosen in the
    // issue tab and needs the list behind it to be current.
    m_issueTab->refillPartyCombos();
    m_issueTab->changeWystawSprzedawca(true);
}

void TFormMain::pnDodajKontrahentaClick()
{
    QString ident;
    if (!showNewPurchaserDialog(this, m_configuration, m_postCodes, m_iniFile, ident, true,
                                false))
        return;
    // Applies the group filter and the search text again and reads the list, so that the new
    // customer can be located in it. A customer outside the chosen group or search does not show
    // up.
    cbKontrahenciFiltrujExit();
    // The issue tab reloads its customers and chooses the new one, so a customer added here is
    // ready for the next document.
    m_issueTab->reloadPurchasersAndSelect(ident);
    Purchaser::locateInList(ident, false);
    selectCurrentGridRow(m_ui->DBGrid_Kontrahenci);
    fillDefaultPartyCombos(true, false);
}

void TFormMain::pnEdytujKontrahentaClick()
{
    QString ident = m_ui->DBGrid_Kontrahenci->currentFieldText(QStringLiteral("IDENT"));
    if (ident.isEmpty()) {
        showNumberedMessage(111);
        return;
    }
    if (!showEditPurchaserDialog(this, m_configuration, m_postCodes, m_iniFile, ident))
        return;
    // The list is read before the customer is located in it, and the grid selection comes after
    // that, as it follows the query's row.
    Purchaser::refreshList(m_ui->edtWantedPurchaser->text());
    m_issueTab->reloadPurchasersAndSelect(ident);
    Purchaser::locateInList(ident, false);
    selectCurrentGridRow(m_ui->DBGrid_Kontrahenci);
    fillDefaultPartyCombos(true, false);
}

// Starts from the issue tab's services and replaces the two captions with those of the printouts,
// so the goods dialog names the fields as NaglowekPkwiuChanged and NaglowekMeasureChanged have set
// them. Without print settings the issue tab's captions stay.
WareDialogServices TFormMain::wareDialogServices() const
{
    WareDialogServices services = m_issueTab->wareDialogServices();
    if (m_printSettings) {
        services.unitCaption = m_printSettings->getUnitColumnCaption();
        services.pkwiuCaption = m_printSettings->getPkwiuColumnCaption();
    }
    return services;
}

void TFormMain::pnDodajTowarClick()
{
    try {
        QString ident;
        if (!showNewWareDialog(this, wareDialogServices(), m_issueTab->calculationBasis(), ident))
            return;
        // Setting the group and reading the list come before the lookup, which would otherwise
        // search a list that does not hold the new good yet.
        cbTowaryFiltrujExit();
        m_issueTab->reloadWaresAndSelect(ident);
        Ware::locateInList(ident, false);
        selectCurrentGridRow(m_ui->DBGrid_Towary);
        fillDefaultPartyCombos(false, true);
    } catch (const std::exception &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::pnDodajTowarClick ")
                             + QString::fromUtf8(e.what()));
    }
}

// Common path of editing and cloning: the two differ in the dialog that opens and in the name
// written to the log. Everything after the dialog is the same, including the reload of the issue
// tab's goods.
void TFormMain::editOrCloneWare(bool clone)
{
    try {
        // Stops only when there is neither a selected row nor a current one. The good itself is
        // then taken from the current row, so a larger selection still opens a single dialog.
        if (selectedIdents(m_ui->DBGrid_Towary).isEmpty()
            && !m_ui->DBGrid_Towary->currentIndex().isValid()) {
            showNumberedMessage(37);
            return;
        }
        QString ident = m_ui->DBGrid_Towary->currentFieldText(QStringLiteral("IDENT"));
        if (ident.isEmpty()) {
            showNumberedMessage(37);
            return;
        }
        const bool saved
            = clone ? showCloneWareDialog(this, wareDialogServices(),
                                          m_issueTab->calculationBasis(), ident)
                    : showEditWareDialog(this, wareDialogServices(),
                                         m_issueTab->calculationBasis(), ident);
        // Leaving the dialog without saving changes nothing, so the lists and boxes need no
        // reload.
        if (!saved)
            return;
        Ware::refreshList(m_ui->edtWantedItem->text());
        m_issueTab->reloadWaresAndSelect(ident);
        Ware::locateInList(ident, false);
        selectCurrentGridRow(m_ui->DBGrid_Towary);
        fillDefaultPartyCombos(false, true);
    } catch (const std::exception &e) {
        if (m_logging)
            m_logging->error((clone ? QStringLiteral("TFormMain::Klonujtowar1Click ")
                                    : QStringLiteral("TFormMain::pnEdytujTowaryClick "))
                             + QString::fromUtf8(e.what()));
    }
}

void TFormMain::pnEdytujTowaryClick()
{
    editOrCloneWare(false);
}

void TFormMain::Klonujtowar1Click()
{
    editOrCloneWare(true);
}

// ---- Groups and defaults ----------------------------------------------------------------

void TFormMain::btnGrupyKontrahentowClick()
{
    showGroupAssignDialog(this, 1, nullptr);
    // The chosen group is remembered by its text, because adding or deleting groups in the dialog
    // may shift the positions.
    const QString kept = m_ui->cbKontrahenciFiltruj->currentText();
    fillGroupCombo(1, m_ui->cbKontrahenciFiltruj, true);
    // MatchFixedString ignores case, so a group whose name changed only in its capitals is still
    // found. A deleted or renamed one gives -1, and the first entry is taken instead.
    const int index = m_ui->cbKontrahenciFiltruj->findText(kept, Qt::MatchFixedString);
    m_ui->cbKontrahenciFiltruj->setCurrentIndex(index >= 0 ? index : 0);
    // The filter is applied again even if the choice is unchanged, because the dialog may have
    // moved customers into or out of the group.
    cbKontrahenciFiltrujExit();
    m_issueTab->refillGroupCombo(1);
}

void TFormMain::btnGrupyTowarowClick()
{
    // The same steps for goods, whose groups go by 0. The filter box is refilled before the filter
    // is applied, and the issue tab's own group box comes last.
    showGroupAssignDialog(this, 0, nullptr);
    const QString kept = m_ui->cbTowaryFiltruj->currentText();
    fillGroupCombo(0, m_ui->cbTowaryFiltruj, true);
    const int index = m_ui->cbTowaryFiltruj->findText(kept, Qt::MatchFixedString);
    m_ui->cbTowaryFiltruj->setCurrentIndex(index >= 0 ? index : 0);
    cbTowaryFiltrujExit();
    m_issueTab->refillGroupCombo(0);
}

// Stores the group first and then reads the list with the search text, so the group and the text
// narrow it together.
void TFormMain::cbKontrahenciFiltrujExit()
{
    Purchaser::setFilterGroup(m_ui->cbKontrahenciFiltruj->currentText());
    Purchaser::refreshList(m_ui->edtWantedPurchaser->text());
}

// Also called after a good has been added and after the goods' groups were edited, as a way to
// reload the list under the present filter.
void TFormMain::cbTowaryFiltrujExit()
{
    Ware::setFilterGroup(m_ui->cbTowaryFiltruj->currentText());
    Ware::refreshList(m_ui->edtWantedItem->text());
}

void TFormMain::cbDomyslnyKontrahentExit()
{
    Purchaser::setDefaultIdent(m_ui->cbDomyslnyKontrahent->currentText());
}

void TFormMain::cbDomyslnyTowarExit()
{
    Ware::setDefaultIdent(m_ui->cbDomyslnyTowar->currentText());
}

// ---- Loading into the issue tab ----------------------------------------------------------

void TFormMain::btnWczytajClick()
{
    TDBGridTav *grid = m_ui->DBGrid_Sprzedawcy;
    // Loading needs a selected row, but the issuer is taken from the current one, so with several
    // selected rows a single issuer is loaded.
    if (selectedIdents(grid).isEmpty()) {
        showNumberedMessage(111);
        return;
    }
    // A hidden issuer is refused: it must be shown again before it can be put on a document.
    if (grid->currentFieldText(QStringLiteral("USUNIETY")) == QLatin1String("1")) {
        showNumberedMessage(110);
        return;
    }
    m_issueTab->selectIssueVendor(grid->currentFieldText(QStringLiteral("IDENT")));
    m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
}

void TFormMain::pnWczytajKontrahentaClick()
{
    TDBGridTav *grid = m_ui->DBGrid_Kontrahenci;
    if (grid->currentFieldText(QStringLiteral("USUNIETY")) == QLatin1String("1")) {
        showNumberedMessage(110);
        return;
    }
    if (selectedIdents(grid).isEmpty()) {
        showNumberedMessage(111);
        return;
    }
    // The issue tab reloads its customers before choosing, so a customer added since its last
    // reload can be chosen as well. The tab is switched last, when the choice is in place.
    m_issueTab->reloadPurchasersAndSelect(grid->currentFieldText(QStringLiteral("IDENT")));
    m_ui->ZakladkaMain->setCurrentIndex(Wystaw);
}

void TFormMain::btnDoFakturyClick()
{
    try {
        ADocumentItems *items = m_issueTab->documentItems();
        // Asked before anything else: a document type whose items may not be changed takes no
        // goods at all. Without an items object the check is passed over.
        if (items && !items->getDocumentTypes().itemsEditable()) {
            showNumberedMessage(55);
            return;
        }
        TDBGridTav *grid = m_ui->DBGrid_Towary;
        // At least one row must be selected; a current row without a selection is not enough,
        // although it is added to an existing selection below.
        if (!grid->selectionModel() || grid->selectionModel()->selectedRows().isEmpty()) {
            showNumberedMessage(37);
            return;
        }
        // Every selected good goes in, the current row included, in list order.
        const QModelIndex current = grid->currentIndex();
        if (current.isValid())
            grid->selectionModel()->select(current, QItemSelectionModel::Select
                                                        | QItemSelectionModel::Rows);
        QList<int> rows;
        for (const QModelIndex &index : grid->selectionModel()->selectedRows())
            rows << index.row();
        // selectedRows() gives no promise about order, so the numbers are sorted: rows clicked as
        // 7, 2, 5 go onto the document as 2, 5, 7.
        std::sort(rows.begin(), rows.end());
        const int identColumn = grid->fieldColumn(QStringLiteral("IDENT"));
        const int removedColumn = grid->fieldColumn(QStringLiteral("USUNIETY"));
        QStringList idents;
        for (int row : rows) {
            // A hidden good is reported and left out while the others still go in. If the query
            // has no USUNIETY field the test is skipped and the row is taken.
            if (removedColumn >= 0
                && grid->model()->index(row, removedColumn).data(Qt::EditRole).toInt() == 1) {
                showNumberedMessage(110);
                continue;
            }
            idents << grid->model()->index(row, identColumn).data(Qt::EditRole).toString();
        }
        // The identifiers are collected completely before the first good is added, so nothing that
        // adding does to the list can change which rows are read.
        for (const QString &ident : idents)
            m_issueTab->addWareItem(ident);
    } catch (const std::exception &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnDoFakturyClick ")
                             + QString::fromUtf8(e.what()));
    }
}

// ---- CSV exports ---------------------------------------------------------------------------

void TFormMain::pmExportToCsvVendorsClick()
{
    // The menu item and the button have separate slots with the same export behind them; a change
    // to one belongs in the other as well. The same holds for customers and goods.
    m_ui->DBGrid_Sprzedawcy->ExportToCSVVisibleColumns();
}

void TFormMain::sbtnExportToCsvVendorsClick()
{
    m_ui->DBGrid_Sprzedawcy->ExportToCSVVisibleColumns();
}

void TFormMain::pmExportToCsvPurchasersClick()
{
    m_ui->DBGrid_Kontrahenci->ExportToCSVVisibleColumns();
}

void TFormMain::sbtnExportToCsvPurchasersClick()
{
    m_ui->DBGrid_Kontrahenci->ExportToCSVVisibleColumns();
}

void TFormMain::pmExportToCsvWaresClick()
{
    m_ui->DBGrid_Towary->ExportToCSVVisibleColumns();
}

void TFormMain::sbtnExportToCsvWaresClick()
{
    m_ui->DBGrid_Towary->ExportToCSVVisibleColumns();
}

// ---- List printouts -----------------------------------------------------------------------

void TFormMain::btnZestawienieClick()
{
    VendorsList().prepare(0, 0);
}

void TFormMain::pnZestawienieKontrahentowClick()
{
    // The printout gets the group chosen in the filter box, but not the search text, so it can
    // hold more customers than the grid shows.
    PurchasersList(m_ui->cbKontrahenciFiltruj->currentText()).prepare(0, 0);
}

void TFormMain::btnDluznicyClick()
{
    DebtorsList().prepare(0, 0);
}

void TFormMain::pnZestawienieTowarowClick()
{
    const QString group = m_ui->cbTowaryFiltruj->currentText();
    // With stock tracking on, the goods are printed as a warehouse list, otherwise as a plain
    // goods list. Both receive the chosen group and the print settings, which hold the column
    // captions.
    if (Ware::isStockEnabled())
        WarehouseList(m_printSettings, group).prepare(0, 0);
    else
        WaresList(m_printSettings, group).prepare(0, 0);
}

// ---- Copying between the registers and the white list -------------------------------------

void TFormMain::pmCopyToPurchasersClick()
{
    const QStringList idents = selectedIdents(m_ui->DBGrid_Sprzedawcy);
    if (idents.isEmpty()) {
        showNumberedMessage(111);
        return;
    }
    // Stays true only if each copy was saved. With three issuers of which the second fails, the
    // user sees message 52 for that one and no final message 53, while the first and third remain
    // copied.
    bool all = true;
    for (const QString &ident : idents) {
        // New objects for each identifier, so no field of one issuer can carry over into the next
        // customer.
        auto vendor = SmartRef<Vendor>::adopt(new Vendor());
        auto purchaser = SmartRef<Purchaser>::adopt(new Purchaser());
        bool saved = false;
        // The copy is saved only after a successful load; a failed load counts as a failed copy
        // and is reported the same way.
        if (vendor->load(ident, true)) {
            purchaser->assignFromVendor(*vendor);
            saved = purchaser->save(0);
        }
        if (!saved) {
            all = false;
            showNumberedMessage(52, ident);
        }
    }
    if (all)
        showNumberedMessage(53);
}

// The reverse of pmCopyToPurchasersClick, with the same rule: each customer is copied on its own,
// a failure is reported by identifier, and the loop goes on.
void TFormMain::pmCopyToVendorsClick()
{
    const QStringList idents = selectedIdents(m_ui->DBGrid_Kontrahenci);
    if (idents.isEmpty()) {
        showNumberedMessage(111);
        return;
    }
    bool all = true;
    for (const QString &ident : idents) {
        auto purchaser = SmartRef<Purchaser>::adopt(new Purchaser());
        auto vendor = SmartRef<Vendor>::adopt(new Vendor());
        bool saved = false;
        if (purchaser->load(ident, true)) {
            vendor->assignFromPurchaser(*purchaser);
            saved = vendor->save(0);
        }
        if (!saved) {
            all = false;
            showNumberedMessage(52, ident);
        }
    }
    if (all)
        showNumberedMessage(53);
}

void TFormMain::btnCheckWhiteListClick()
{
    TDBGridTav *grid = m_ui->DBGrid_Kontrahenci;
    const QString ident = grid->currentFieldText(QStringLiteral("IDENT"));
    const QString nip = grid->currentFieldText(QStringLiteral("NIP"));
    // The number is checked here first, so a missing or malformed NIP does not start a query to
    // the white list.
    if (!isValidNip(nip)) {
        showNumberedMessage(5);
        return;
    }
    bool cancelled = false;
    QString failure;
    const QString status = runWhiteListCheck(this, m_iniFile, nip, &cancelled, &failure);
    // Must be tested before the empty status: after a cancel the user expects no message, while an
    // empty status without a cancel is a failure to be shown with its reason.
    if (cancelled)
        return;
    if (status.isEmpty()) {
        showWhiteListFailure(failure);
        return;
    }
    showMessageBox(mtInformation, QStringLiteral("Status VAT kontrahenta ") + ident
                                      + QStringLiteral(" na Białej Liście MF: ")
                                      + status.toUpper());
}

// ---- Column captions of the printouts ------------------------------------------------------

void TFormMain::NaglowekPkwiuChanged()
{
    // Works out the column caption. Unticked gives "PKWiU"; ticked gives the entry of the
    // replacement list, or the user's own text when the entry is "inny". An empty result falls
    // back to "PKWiU", so the column is never left without a caption.
    const bool ticked = m_ui->checkNaglowekPkwiu->isChecked();
    // Compared in upper case, so the spelling of the entry in the form does not matter.
    const bool other
        = m_ui->cbPkwiuReplacement->currentText().toUpper() == QLatin1String("INNY");
    QString caption = QStringLiteral("PKWiU");
    if (ticked) {
        caption = other ? m_ui->edtNaglowekPkwiu->text() : m_ui->cbPkwiuReplacement->currentText();
        if (caption.isEmpty())
            caption = QStringLiteral("PKWiU");
    }
    // The caption is kept in the print settings, from where wareDialogServices takes it for the
    // goods dialog as well.
    if (m_printSettings)
        m_printSettings->setPkwiuColumnCaption(caption);
    m_ui->cbPkwiuReplacement->setEnabled(ticked);
    // The field for an own text is of use only with "inny", so it disappears otherwise. Its
    // content is kept and comes back when the entry is chosen again.
    m_ui->edtNaglowekPkwiu->setVisible(ticked && other);
    m_ui->edtNaglowekPkwiu->setEnabled(ticked && other);
}

void TFormMain::cbPkwiuReplacementChange()
{
    NaglowekPkwiuChanged();
}

void TFormMain::NaglowekMeasureChanged()
{
    const bool ticked = m_ui->checkNaglowekMiara->isChecked();
    // Unticking the box brings back the standard caption, while the user's own text stays in the
    // disabled field for later.
    if (m_printSettings)
        m_printSettings->setUnitColumnCaption(ticked ? m_ui->edtNaglowekMiara->text()
                                                     : QStringLiteral("Miara"));
    m_ui->edtNaglowekMiara->setEnabled(ticked);
}

// ---- Envelopes ----------------------------------------------------------------------------

void TFormMain::btnMainKopertyClick()
{
    // The documents pages whose rows are addressed to a customer: the purchase invoices,
    // notes, vouchers and RR corrections open the dialog instead.
    static const QSet<int> envelopePages = {0, 1, 2, 3, 5, 6, 7, 8, 11};
    // The main tab is tested as well, because the documents tab keeps its page and active grid
    // while another tab is on show; without that test the button would print for documents the
    // user is not looking at.
    if (m_ui->ZakladkaMain->currentIndex() == Archiwum
        && envelopePages.contains(m_ui->ZakladkiArchiwum->currentIndex())
        && m_activeArchiveGrid) {
        printEnvelopes(m_activeArchiveGrid);
        return;
    }
    // The boxes are looked up by object name. A box that is not found gives an empty string, so
    // the dialog still opens, only without that choice.
    const auto text = [this](const char *name) {
        auto *combo = findChild<QComboBox *>(QString::fromLatin1(name));
        return combo ? combo->currentText() : QString();
    };
    showEnvelopeDialog(this, m_iniFile, text("cbbSetVendor"), text("cbbSetPurchaser"),
                       text("cbbSetPurchaserGroup"));
}

void TFormMain::printEnvelopes(TDBGridTav *grid)
{
    // Two lists that belong together by position: entry i of each is meant to come from the same
    // selected row. The identifiers are read from the grid, so its query must contain both fields.
    QStringList vendors;
    QStringList purchasers;
    grid->GetSelectedColumn(QStringLiteral("ID_SPRZEDAWCY"), vendors);
    grid->GetSelectedColumn(QStringLiteral("ID_KONTRAHENTA"), purchasers);
    if (vendors.isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    // A single document opens the ordinary dialog with its issuer and customer already chosen;
    // several go to the list dialog as prepared pairs.
    if (vendors.size() == 1) {
        showEnvelopeDialog(this, m_iniFile, vendors.first(), purchasers.value(0),
                           kAllPurchasersLabel);
        return;
    }
    Envelope::PersonsList list;
    // value(i) returns an empty string if the customer list is shorter than the issuer list, where
    // at(i) would be out of range.
    for (int i = 0; i < vendors.size(); ++i) {
        // Issuer and customer are loaded anew for each entry. Repeated pairs are not merged here,
        // so each entry of the list leads to its own sender and addressee.
        auto vendor = SmartRef<Vendor>::adopt(new Vendor());
        vendor->load(vendors.at(i), false);
        auto purchaser = SmartRef<Purchaser>::adopt(new Purchaser());
        purchaser->load(purchasers.value(i), false);
        auto sender = std::make_unique<Envelope::Sender>();
        vendor->fillEnvelopeSender(*sender);
        auto person = std::make_unique<Envelope::Person>();
        purchaser->fillEnvelopePerson(*person);
        // The pair takes over both objects, and the whole list is then moved into the dialog call,
        // so this method keeps nothing.
        list.emplace_back(std::move(sender), std::move(person));
    }
    showEnvelopeListDialog(this, m_iniFile, std::move(list));
}
