/*
 * Builds the ledger tab of the main form and runs its work: filtering and printing the list,
 * editing one entry, and keeping the economic event names. buildLedgerTab creates the widgets
 * under fixed object names and the handlers find them again by those names, so the tab must be
 * built first. Filter changes go through queryLedgerList, which runs the period query and then
 * shows the result in the grid. An entry reaches the editor through btnLoadEntryPKPiRClick and is
 * stored by btnSaveEntryPKPiRClick, with m_loadedLedgerEntry holding what the next save compares
 * with. m_proposedLedgerNumber tells a suggested number from a typed one, and m_ledgerLoading
 * silences the filter handlers while code sets their fields.
 */
#include "TFormMain.h"

#include "ui_TFormMain.h"

#include <AmountInput.h>
#include <Converter.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <DocumentTypes.h>
#include <EconomicEvents.h>
#include <FormUtilities.h>
#include <ILogging.h>
#include <StartupError.h>
#include <Ledger.h>
#include <LedgerRecord.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <QuestionCatalogue.h>
#include <TBitBtnTav.h>
#include <TCheckBoxTav.h>
#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TDateTimePickerTav.h>
#include <TEditTav.h>
#include <TFormDatabase.h>
#include <TGroupBoxTav.h>
#include <TLabelTav.h>
#include <TListComboBoxTav.h>
#include <TSpeedButtonTav.h>
#include <TableIndex.h>
#include <Vendor.h>
#include <VehicleGridLink.h>
#include <Weakmethods.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The position in this list is the value handed to setPeriodPreset, so the order is part of the
// contract: moving or inserting a caption would make it select another period.
const char *const kLedgerPeriods[] = {
    "Inne",        "Dzisiejszy dzień",  "Bieżący tydzień",   "Bieżący miesiąc",   "Bieżący kwartał",
    "Bieżący rok", "Poprzedni tydzień", "Poprzedni miesiąc", "Poprzedni kwartał", "Poprzedni rok",
    "Wszystkie"};
// Index into kLedgerPeriods counted from zero: 0 is "Inne", 1 "Dzisiejszy dzień", 2 "Bieżący
// tydzień" and 3 "Bieżący miesiąc".
constexpr int kCurrentMonth = 3;
// Passed to Purchaser::fillIdentCombo both by btnNewEntryPKPiRClick and by refreshLedgerTab, so
// the purchaser list is filled with the same caption on either path.
const QString kAllPurchasers = QStringLiteral("-- wszyscy --");
const QString kSalesDefault = QStringLiteral("Sprzedaż wyrobów, usług i towarów");
const QString kPurchaseDefault = QStringLiteral("Kupno wyrobów, usług i towarów");

// Names a new widget and hands it back with its own type, so creation and naming fit in one
// expression. The name is what findChild looks for later; changing it here alone makes the lookup
// return null, and most handlers use the result without a check.
template<typename T>
T *ledgerNamed(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The caption is read as UTF-8 because the Polish texts hold letters outside Latin-1, while object
// names are plain ASCII.
TLabelTav *ledgerLabel(QWidget *parent, const char *name, const char *text)
{
    auto *label = ledgerNamed(new TLabelTav(parent), name);
    label->setText(QString::fromUtf8(text));
    return label;
}

// Reads the field from the dataset's current record, not from the grid's selection; the grid
// argument has no effect. A missing, closed or empty dataset and an unknown field all give an
// empty string, so callers can't tell these cases apart.
QString currentText(TDBGridTav *grid, Dataset *dataset, const QString &field)
{
    Q_UNUSED(grid);
    if (!dataset || !dataset->isActive() || dataset->isEmpty())
        return QString();
    Field *f = dataset->findField(field);
    return f ? f->asString().trimmed() : QString();
}

// The row becomes current and the only one selected.
void selectLedgerRow(TDBGridTav *grid, int row)
{
    // Clearing comes first, so a row outside the model, such as -1 or the row count itself, leaves
    // the grid with nothing selected instead of keeping the old selection.
    grid->clearSelection();
    if (row >= 0 && grid->model() && row < grid->model()->rowCount())
        grid->selectRow(row);
}

} // namespace

// Creates the widgets first and connects the signals last. Values set while building, such as the
// period and the two dates, therefore reach no handler and start no query before the database is
// ready.
void TFormMain::buildLedgerTab()
{
    QWidget *tab = m_ui->tabKsiega;
    auto *layout = new QHBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);

    // The list: filter, grid and its buttons.
    auto *left = new QVBoxLayout;
    auto *filter = ledgerNamed(new TGroupBoxTav(tab), "gbFiltrationPKPiR");
    auto *filterLayout = new QGridLayout(filter);
    auto *period = ledgerNamed(new TComboBoxTav(filter), "cbbFiltrationPeriodPKPiR");
    period->setEditable(false);
    for (const char *p : kLedgerPeriods)
        period->addItem(QString::fromUtf8(p));
    period->setCurrentIndex(kCurrentMonth);
    auto *from = ledgerNamed(new TDateTimePickerTav(filter), "dtpBeginningPKPiR");
    auto *to = ledgerNamed(new TDateTimePickerTav(filter), "dtpEndingPKPiR");
    // The casts give the braced list one element type, which the loop needs in order to treat both
    // pickers through their common base.
    for (QDateEdit *picker : {static_cast<QDateEdit *>(from), static_cast<QDateEdit *>(to)}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setDate(currentDate());
    }
    // Replaces today's date, set just above in both pickers, with the range of the period
    // preselected in the combo, so that the combo and the dates agree from the start.
    setPeriodPreset(kCurrentMonth, from, to);
    auto *vendorFilter = ledgerNamed(new TComboBoxTav(filter), "cbbFiltrationVendorPKPiR");
    vendorFilter->setEditable(true);
    vendorFilter->setMinimumWidth(120);
    auto *titlePage = ledgerNamed(new TCheckBoxTav(filter), "chkTitlePagePKPiR");
    titlePage->setText(QStringLiteral("Strona tytułowa"));
    auto *preview = ledgerNamed(new TBitBtnTav(filter), "btnPreviewPKPiR");
    preview->setText(QStringLiteral("Podgląd księgi"));
    auto *print = ledgerNamed(new TBitBtnTav(filter), "btnPrintPKPiR");
    print->setText(QStringLiteral("Wydruk księgi"));
    // Four columns, so that the list keeps its captions and dates whole beside the editor on
    // a 1024 px screen: the period and the issuer over the dates, the printouts below.
    period->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    filterLayout->addWidget(ledgerLabel(filter, "lblFiltrationPeriodPKPiR", "Okres"), 0, 0);
    filterLayout->addWidget(period, 0, 1);
    filterLayout->addWidget(ledgerLabel(filter, "lblFiltrationVendorPKPiR", "Sprzedawca"), 0, 2);
    filterLayout->addWidget(vendorFilter, 0, 3);
    filterLayout->addWidget(ledgerLabel(filter, "lblBeginningPKPiR", "Od kiedy"), 1, 0);
    filterLayout->addWidget(from, 1, 1);
    filterLayout->addWidget(ledgerLabel(filter, "lblEndingPKPiR", "Do kiedy"), 1, 2);
    filterLayout->addWidget(to, 1, 3);
    auto *printouts = new QHBoxLayout;
    printouts->addWidget(titlePage);
    printouts->addStretch();
    printouts->addWidget(preview);
    printouts->addWidget(print);
    filterLayout->addLayout(printouts, 2, 0, 1, 4);
    filterLayout->setColumnStretch(1, 1);
    filterLayout->setColumnStretch(3, 1);
    left->addWidget(filter);

    auto *listGroup = ledgerNamed(new TGroupBoxTav(tab), "gbArchivePKPiR");
    listGroup->setTitle(QStringLiteral(" Archiwalne wpisy w księdze "));
    auto *listLayout = new QVBoxLayout(listGroup);
    auto *grid = ledgerNamed(new TDBGridTav(listGroup), "dbgrdPKPiR");
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be marked because btnRemoveEntryPKPiRClick deletes the whole selection at
    // once. Loading an entry still takes only the dataset's current record.
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setReadOnlyGrid(true);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    listLayout->addWidget(grid, 1);
    auto *listButtons = new QHBoxLayout;
    auto *remove = ledgerNamed(new TSpeedButtonTav(listGroup), "btnRemoveEntryPKPiR");
    remove->setText(QStringLiteral("Usuń"));
    remove->setToolTip(QStringLiteral("Usuń pozycję"));
    auto *refresh = ledgerNamed(new TSpeedButtonTav(listGroup), "btnRefreshPKPiR");
    refresh->setText(QStringLiteral("Odśwież"));
    refresh->setToolTip(QStringLiteral("Odśwież dane"));
    auto *load = ledgerNamed(new TBitBtnTav(listGroup), "btnLoadEntryPKPiR");
    load->setText(QStringLiteral("Wczytaj wpis do edycji"));
    listButtons->addWidget(remove);
    listButtons->addWidget(refresh);
    listButtons->addStretch();
    listButtons->addWidget(load);
    listLayout->addLayout(listButtons);
    left->addWidget(listGroup, 1);
    layout->addLayout(left, 3);

    // The editor and the events.
    auto *right = new QVBoxLayout;
    auto *editor = ledgerNamed(new TGroupBoxTav(tab), "gbNewEntryPKPiR");
    editor->setTitle(QStringLiteral(" Nowy wpis do księgi "));
    auto *editorLayout = new QGridLayout(editor);
    auto *number = ledgerNamed(new TEditTav(editor), "edtNumberPKPiR");
    number->setMaxLength(25);
    auto *vendor = ledgerNamed(new TComboBoxTav(editor), "cbbVendorPKPiR");
    auto *purchaser = ledgerNamed(new TComboBoxTav(editor), "cbbPurchaserPKPiR");
    auto *event = ledgerNamed(new TComboBoxTav(editor), "cbbEconomicEventPKPiR");
    // The combos must be editable before the length limits below are set: a combo that isn't
    // editable has no line edit, and lineEdit() would return null.
    for (QComboBox *c : {static_cast<QComboBox *>(vendor), static_cast<QComboBox *>(purchaser),
                         static_cast<QComboBox *>(event)})
        c->setEditable(true);
    vendor->lineEdit()->setMaxLength(100);
    purchaser->lineEdit()->setMaxLength(100);
    event->lineEdit()->setMaxLength(economicEventWidth);
    auto *column = ledgerNamed(new TComboBoxTav(editor), "cbbPkwiuKolumna");
    column->setEditable(true);
    column->lineEdit()->setMaxLength(2);
    // The list offers 07, 08 and 10 to 14, without 09. The combo is editable, so another value of
    // up to two characters can be typed.
    for (const char *c : {"07", "08", "10", "11", "12", "13", "14"})
        column->addItem(QString::fromLatin1(c));
    column->setCurrentIndex(0);
    auto *document = ledgerNamed(new TEditTav(editor), "edtDocumentNumberPKPiR");
    document->setMaxLength(30);
    auto *amount = ledgerNamed(new TEditTav(editor), "edtAmountPKPiR");
    amount->setText(QStringLiteral("0,00"));
    amount->setAlignment(Qt::AlignRight);
    auto *issueDate = ledgerNamed(new TDateTimePickerTav(editor), "dtpIssueDatePKPiR");
    issueDate->setCalendarPopup(true);
    issueDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    issueDate->setDate(currentDate());
    // Remembers the date the program itself put in the field. followCalendarInLedgerEntry compares
    // the field with it to learn whether the user has changed the date, so code that puts today's
    // date into a new entry must update both.
    m_ledgerEntryDay = issueDate->date();
    auto *newEntry = ledgerNamed(new TBitBtnTav(editor), "btnNewEntryPKPiR");
    newEntry->setText(QStringLiteral("Nowy"));
    auto *save = ledgerNamed(new TBitBtnTav(editor), "btnSaveEntryPKPiR");
    save->setText(QStringLiteral("Zapisz"));
    int row = 0;
    // Puts a caption in column 0 and the field across columns 1 to 3, then moves to the next row.
    // The counter is captured by reference and shared with the rows laid out by hand: number,
    // vendor and purchaser take rows 0 to 2, the event 3 and 4, column and amount 5, document 6,
    // date 7, and the buttons land in row 8.
    const auto addRow = [&](const char *labelName, const char *text, QWidget *field) {
        editorLayout->addWidget(ledgerLabel(editor, labelName, text), row, 0);
        editorLayout->addWidget(field, row, 1, 1, 3);
        ++row;
    };
    addRow("lblNumberPKPiR", "Numer wpisu", number);
    addRow("lblVendorPKPiR", "Sprzedawca", vendor);
    addRow("lblPurchaserPKPiR", "Nabywca", purchaser);
    // The events' names are long: the list takes the whole width under its caption.
    editorLayout->addWidget(ledgerLabel(editor, "lblEconomicEventPKPiR", "Zdarzenie gospodarcze"),
                            row++, 0, 1, 4);
    editorLayout->addWidget(event, row++, 0, 1, 4);
    editorLayout->addWidget(ledgerLabel(editor, "lblPkwiuKolumna", "Kol."), row, 0);
    editorLayout->addWidget(column, row, 1);
    editorLayout->addWidget(ledgerLabel(editor, "lblAmountPKPiR", "Kwota"), row, 2);
    editorLayout->addWidget(amount, row, 3);
    ++row;
    addRow("lblDocumentNumberPKPiR", "Numer dokumentu", document);
    addRow("lblIssueDatePKPiR", "Data wystawienia", issueDate);
    auto *editorButtons = new QHBoxLayout;
    editorButtons->addStretch();
    editorButtons->addWidget(newEntry);
    editorButtons->addWidget(save);
    editorLayout->addLayout(editorButtons, row, 0, 1, 4);
    right->addWidget(editor);

    auto *events = ledgerNamed(new TGroupBoxTav(tab), "gbEconomicEvents");
    events->setTitle(QStringLiteral(" Identyfikatory zdarzeń gospodarczych "));
    auto *eventsLayout = new QVBoxLayout(events);
    auto *eventGrid = ledgerNamed(new TDBGridTav(events), "dbgrdEconomicEvents");
    eventGrid->verticalHeader()->hide();
    eventGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    eventGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    eventGrid->setReadOnlyGrid(true);
    eventsLayout->addWidget(eventGrid, 1);
    // A new event is typed here and stored by "Dodaj pozycję", checked before it is written.
    auto *newEvent = ledgerNamed(new TEditTav(events), "edtNewEconomicEvent");
    newEvent->setMaxLength(economicEventWidth + 10);
    newEvent->setPlaceholderText(QStringLiteral("Zdarzenie gospodarcze"));
    eventsLayout->addWidget(newEvent);
    auto *eventButtons = new QHBoxLayout;
    // Adds the button to the row as well as creating it, so the order of the calls below is the
    // order on the screen.
    const auto eventButton = [&](const char *name, const char *text) {
        auto *b = ledgerNamed(new TBitBtnTav(events), name);
        b->setText(QString::fromUtf8(text));
        eventButtons->addWidget(b);
        return b;
    };
    auto *addEvent = eventButton("btnAddEconomicEvent", "Dodaj pozycję");
    auto *removeEvent = eventButton("btnRemoveEconomicEvent", "Usuń pozycję");
    auto *refreshEvents = eventButton("btnRefreshEconomicEvents", "Odśwież zmiany");
    eventsLayout->addLayout(eventButtons);
    auto *defaults = new QGridLayout;
    auto *salesDefault = ledgerNamed(new TListComboBoxTav(events), "cbbDefaultSalesEconomicEvent");
    auto *purchaseDefault
        = ledgerNamed(new TListComboBoxTav(events), "cbbDefaultPurchaseEconomicEvent");
    // Pairs each list with its own ini record. Both records lie in the same block, so the keys
    // must differ, or the two defaults would share one stored value.
    const struct
    {
        TListComboBoxTav *combo;
        const char *key;
        QString initial;
    } lists[] = {{salesDefault, "sDomysle1", kSalesDefault},
                 {purchaseDefault, "sDomysle2", kPurchaseDefault}};
    for (const auto &l : lists) {
        l.combo->setEditable(false);
        l.combo->setIniSupport(true);
        l.combo->setIniBlock(QStringLiteral("PKWIU"));
        l.combo->setIniRecord(QString::fromLatin1(l.key));
        // The text that stands until the ini file gives another.
        l.combo->addItem(l.initial);
        l.combo->setCurrentIndex(0);
    }
    defaults->addWidget(ledgerLabel(events, "lblDefaultSalesEconomicEvent",
                                    "Domyślne zdarzenie dla faktur sprzedażowych"),
                        0, 0);
    defaults->addWidget(salesDefault, 1, 0);
    defaults->addWidget(ledgerLabel(events, "lblDefaultPurchaseEconomicEvent",
                                    "Domyślne zdarzenie dla faktur zakupowych"),
                        2, 0);
    defaults->addWidget(purchaseDefault, 3, 0);
    eventsLayout->addLayout(defaults);
    right->addWidget(events, 1);
    layout->addLayout(right, 2);

    // Grid menu: "Edytuj" and "Usuń".
    auto *menu = ledgerNamed(new QMenu(grid), "MenuPKPiR");
    QAction *editAction = menu->addAction(QStringLiteral("Edytuj"));
    QAction *removeAction = menu->addAction(QStringLiteral("Usuń"));
    connect(editAction, &QAction::triggered, this, &TFormMain::btnLoadEntryPKPiRClick);
    connect(removeAction, &QAction::triggered, this, &TFormMain::btnRemoveEntryPKPiRClick);
    // Qt gives the position of this signal in viewport coordinates for a scroll area, so it is
    // mapped through the viewport. Mapping through the grid itself would shift the menu by the
    // height of the column header.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [grid, menu](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });

    // The period and date handlers are skipped while m_ledgerLoading is set. Without that, setting
    // the two dates from a preset would run a query after each one, the first with a range only
    // half changed.
    connect(period, &TavComboBox::OnChange, this, [this] {
        if (!m_ledgerLoading)
            cbbFiltrationPeriodPKPiRChange();
    });
    connect(from, &QDateEdit::dateChanged, this, [this, from] {
        if (!m_ledgerLoading)
            filtrationDatePKPiRChange(from);
    });
    connect(to, &QDateEdit::dateChanged, this, [this, to] {
        if (!m_ledgerLoading)
            filtrationDatePKPiRChange(to);
    });
    // The vendor filter is applied on leaving the field, so typing an identifier doesn't query the
    // database at every key.
    connect(vendorFilter, &TavComboBox::OnExit, this, &TFormMain::cbbFiltrationVendorPKPiRExit);
    connect(preview, &QAbstractButton::clicked, this, &TFormMain::btnPreviewPKPiRClick);
    connect(print, &QAbstractButton::clicked, this, &TFormMain::btnPrintPKPiRClick);
    connect(remove, &QAbstractButton::clicked, this, &TFormMain::btnRemoveEntryPKPiRClick);
    connect(refresh, &QAbstractButton::clicked, this, &TFormMain::btnRefreshPKPiRClick);
    connect(load, &QAbstractButton::clicked, this, &TFormMain::btnLoadEntryPKPiRClick);
    connect(newEntry, &QAbstractButton::clicked, this, &TFormMain::btnNewEntryPKPiRClick);
    connect(save, &QAbstractButton::clicked, this, &TFormMain::btnSaveEntryPKPiRClick);
    connect(vendor, &TavComboBox::OnExit, this, &TFormMain::cbbVendorPKPiRExit);
    // The amount passes through a whole number of grosze, so what is shown is what a save would
    // read: 1250 grosze comes back as "12,50". No reason is asked for here, because the refusal is
    // reported only on saving.
    connect(amount, &QLineEdit::editingFinished, this, [amount] {
        // A readable amount is shown with two decimals; anything else stays for "Zapisz" to
        // refuse.
        qint64 grosze = 0;
        if (LedgerRecord::readAmount(amount->text(), &grosze, nullptr))
            amount->setText(LedgerRecord::amountText(grosze));
    });
    connect(addEvent, &QAbstractButton::clicked, this, &TFormMain::btnAddEconomicEventClick);
    connect(newEvent, &QLineEdit::returnPressed, this, &TFormMain::btnAddEconomicEventClick);
    connect(removeEvent, &QAbstractButton::clicked, this, &TFormMain::btnRemoveEconomicEventClick);
    connect(refreshEvents, &QAbstractButton::clicked, this,
            &TFormMain::btnRefreshEconomicEventsClick);
    connect(salesDefault, &TavComboBox::OnExit, this, &TFormMain::cbbDefaultSalesEconomicEventExit);
    connect(purchaseDefault, &TavComboBox::OnExit, this,
            &TFormMain::cbbDefaultPurchaseEconomicEventExit);
}

// Fills the two default-event lists without touching the grid or the ledger list, so it can run
// before the tab is refreshed. With no database ready the lists keep the initial text given when
// the tab was built.
void TFormMain::fillLedgerDefaultEventLists()
{
    if (!isDatabaseReady())
        return;
    for (const char *name : {"cbbDefaultSalesEconomicEvent", "cbbDefaultPurchaseEconomicEvent"})
        fillEconomicEventCombo(findChild<TListComboBoxTav *>(QString::fromLatin1(name)));
}

// The one place here where the filter fields become a query. The query has to run before the grid
// is touched, since the grid only shows its result. The first successful call also creates the
// grid link; later ones refresh it, so the columns stay as the user set them.
void TFormMain::queryLedgerList()
{
    const auto *from = findChild<QDateEdit *>(QStringLiteral("dtpBeginningPKPiR"));
    const auto *to = findChild<QDateEdit *>(QStringLiteral("dtpEndingPKPiR"));
    const auto *vendor = findChild<QComboBox *>(QStringLiteral("cbbFiltrationVendorPKPiR"));
    LedgerRecord::queryPeriod(from->date(), to->date(), vendor->currentText().trimmed());
    if (m_ledgerList)
        m_ledgerList->refresh();
    else
        attachLedgerList();
}

// Binds the ledger query to the grid once. If the data module isn't there yet, m_ledgerList stays
// null and the next queryLedgerList tries again, so callers must not assume that the link exists
// afterwards.
void TFormMain::attachLedgerList()
{
    if (m_ledgerList)
        return;
    TFormDatabase *module = dataModule();
    if (!module)
        return;
    // Built apart from the other columns because it needs more than field, title and width: it is
    // right-aligned in both header and cells and marked as money.
    VehicleGridLink::Column amount{QStringLiteral("KWOTA_NETTO"), QStringLiteral("Kwota"), 90};
    amount.titleAlignment = Qt::AlignRight;
    amount.alignment = Qt::AlignRight;
    amount.money = true;
    m_ledgerList = new VehicleGridLink(
        findChild<TDBGridTav *>(QStringLiteral("dbgrdPKPiR")),
        module->getQuery(TableIndexes::Ksiega),
        {{QStringLiteral("NR_KSIEGA"), QStringLiteral("Numer wpisu"), 100},
         {QStringLiteral("DATA_WYSTAWIENIA"), QStringLiteral("Data wystawienia"), 95},
         {QStringLiteral("IDENT_SPRZEDAWCY"), QStringLiteral("Sprzedawca"), 100},
         {QStringLiteral("IDENT_KONTRAHENTA"), QStringLiteral("Nabywca"), 100},
         {QStringLiteral("NR_FAKTURY"), QStringLiteral("Dokument"), 120},
         amount,
         {QStringLiteral("KOL"), QStringLiteral("Kolumna"), 55},
         {QStringLiteral("ZDARZENIE"), QStringLiteral("Zdarzenie"), 200}},
        this);
    // The layout kept from the last run, read once; re-queries keep what the user sets.
    m_ledgerList->useLayout(
        TDBGridTav::readColumnLayout(columnLayoutPath(QStringLiteral("dbgrdPKPiR"))));
}

// Applies the chosen preset to both dates, queries once, and then selects the last entry of the
// result. With an empty or closed result nothing stays selected.
void TFormMain::cbbFiltrationPeriodPKPiRChange()
{
    auto *period = findChild<QComboBox *>(QStringLiteral("cbbFiltrationPeriodPKPiR"));
    auto *from = findChild<QDateEdit *>(QStringLiteral("dtpBeginningPKPiR"));
    auto *to = findChild<QDateEdit *>(QStringLiteral("dtpEndingPKPiR"));
    {
        // The earlier value is put back instead of a plain false, so a caller that has already set
        // the flag stays protected after this block ends.
        const bool loading = std::exchange(m_ledgerLoading, true);
        setPeriodPreset(period->currentIndex(), from, to);
        m_ledgerLoading = loading;
    }
    queryLedgerList();
    auto *grid = findChild<TDBGridTav *>(QStringLiteral("dbgrdPKPiR"));
    Dataset *list = getDatabaseQuery(TableIndexes::Ksiega);
    if (list && list->isActive() && !list->isEmpty()) {
        list->last();
        // Record numbers start at 1 and grid rows at 0: with 12 entries, last() makes record 12
        // current and row 11 is selected.
        selectLedgerRow(grid, list->recNo() - 1);
    } else {
        grid->clearSelection();
    }
}

// Takes the picker that was edited, so that keepDateRangeOrdered knows which end the user has just
// set. The flag keeps a correction of the dates from calling this method again, and the query then
// runs once with the final range.
void TFormMain::filtrationDatePKPiRChange(QDateEdit *changed)
{
    auto *from = findChild<QDateEdit *>(QStringLiteral("dtpBeginningPKPiR"));
    auto *to = findChild<QDateEdit *>(QStringLiteral("dtpEndingPKPiR"));
    {
        const bool loading = std::exchange(m_ledgerLoading, true);
        keepDateRangeOrdered(from, to, changed);
        m_ledgerLoading = loading;
    }
    queryLedgerList();
}

void TFormMain::cbbFiltrationVendorPKPiRExit()
{
    // The signal is connected without a check of its own, so the flag is tested here. It holds the
    // query back while refreshLedgerTab is rebuilding the list.
    if (!m_ledgerLoading)
        queryLedgerList();
}

// Mode 0 is used for the preview and 1 for the printout. The ledger is made from the filter fields
// as they stand now, not from the rows loaded or selected in the grid.
void TFormMain::outputLedger(int mode)
{
    const auto *from = findChild<QDateEdit *>(QStringLiteral("dtpBeginningPKPiR"));
    const auto *to = findChild<QDateEdit *>(QStringLiteral("dtpEndingPKPiR"));
    const auto *vendor = findChild<QComboBox *>(QStringLiteral("cbbFiltrationVendorPKPiR"));
    const auto *titlePage = findChild<QCheckBox *>(QStringLiteral("chkTitlePagePKPiR"));
    Ledger ledger(vendor->currentText().trimmed(), from->date(), to->date(),
                  titlePage->isChecked());
    ledger.prepare(mode, 0);
}

void TFormMain::btnPreviewPKPiRClick()
{
    outputLedger(0);
}

void TFormMain::btnPrintPKPiRClick()
{
    outputLedger(1);
}

void TFormMain::btnRefreshPKPiRClick()
{
    Dataset *list = getDatabaseQuery(TableIndexes::Ksiega);
    auto *grid = findChild<TDBGridTav *>(QStringLiteral("dbgrdPKPiR"));
    // The number is taken before the refresh, because record positions may shift: an entry in row
    // 4 can be in row 5 once an earlier one has been added. The entry is found again by this
    // number, not by its row.
    const QString kept = currentText(grid, list, QStringLiteral("NR_KSIEGA"));
    if (!m_ledgerList) {
        queryLedgerList();
    } else if (list && list->isActive()) {
        try {
            // Refreshes the open query without reading the filter fields again. A failure is
            // logged and the method goes on, so the grid is still redrawn and a selection
            // restored.
            list->refresh();
        } catch (const std::exception &e) {
            m_logging->error(QStringLiteral("TFormMain::btnRefreshPKPiRClick ")
                             + QString::fromUtf8(e.what()));
        }
        m_ledgerList->refresh();
    }
    grid->clearSelection();
    if (!kept.isEmpty())
        LedgerRecord::locateInList(kept);
    // Selects whatever record is current after the search, so a row is chosen even when no number
    // was kept.
    if (list && list->isActive() && !list->isEmpty())
        selectLedgerRow(grid, list->recNo() - 1);
}

// Deletes the selected entries after one confirmation. It works from the grid's selected rows, so
// it may cover more than the current record, and it does nothing when no row is marked.
void TFormMain::btnRemoveEntryPKPiRClick()
{
    auto *grid = findChild<TDBGridTav *>(QStringLiteral("dbgrdPKPiR"));
    Dataset *list = getDatabaseQuery(TableIndexes::Ksiega);
    const QList<int> rows = grid->selectedRowNumbers();
    if (!list || !list->isActive() || list->isEmpty() || rows.isEmpty())
        return;
    // Asks the table itself, since the list holds what the last query read and may still show
    // entries after the table has been emptied.
    if (DataAccessI::countRows(QStringLiteral("SELECT * FROM KSIEGA")) == 0)
        return;
    if (!confirmSelectedRows(5, int(rows.size())))
        return;
    // Row numbers are turned into entry numbers before anything is deleted, because rows are valid
    // only for the list as it is now loaded. A row without a number brings up a message and is
    // left out, while the others are still removed.
    QStringList numbers;
    const int field = list->fieldByName(QStringLiteral("NR_KSIEGA"))->index();
    for (int row : rows) {
        const QString number = list->valueAt(row, field).toString().trimmed();
        if (number.isEmpty())
            showNumberedMessage(58);
        else
            numbers << number;
    }
    // All the selected entries go in one transaction, or none does.
    LedgerRecord::removeEntries(numbers);
    // A full query replaces the rows whatever the deletion returned, so the list shows what the
    // table holds now. The selection is then set anew, as the old row numbers may point to other
    // entries.
    queryLedgerList();
    grid->clearSelection();
    if (list->isActive() && !list->isEmpty())
        selectLedgerRow(grid, list->recNo() - 1);
}

// Copies the current entry into the editor. With several rows marked only the dataset's current
// record is loaded. If the record can't be loaded, the method leaves before changing any field, so
// the editor keeps its previous entry.
void TFormMain::btnLoadEntryPKPiRClick()
{
    try {
        auto *grid = findChild<TDBGridTav *>(QStringLiteral("dbgrdPKPiR"));
        Dataset *list = getDatabaseQuery(TableIndexes::Ksiega);
        if (grid->selectedRowNumbers().isEmpty() || !list || !list->isActive() || list->isEmpty()) {
            showNumberedMessage(118);
            return;
        }
        auto record = std::make_shared<LedgerRecord>();
        if (!record->load(currentText(grid, list, QStringLiteral("NR_KSIEGA"))))
            return;
        // The record is kept whole, not just shown, because the save passes it to setLoadedFrom.
        // The proposal is cleared so that the loaded number isn't taken for one suggested by the
        // program.
        m_loadedLedgerEntry = record;
        m_proposedLedgerNumber.clear();
        findChild<QLineEdit *>(QStringLiteral("edtNumberPKPiR"))->setText(record->getNumber());
        findChild<TavComboBox *>(QStringLiteral("cbbVendorPKPiR"))
            ->setShownText(record->getVendorId());
        findChild<TavComboBox *>(QStringLiteral("cbbPurchaserPKPiR"))
            ->setShownText(record->getPurchaserId());
        findChild<TavComboBox *>(QStringLiteral("cbbEconomicEventPKPiR"))
            ->setShownText(record->getEconomicEvent());
        findChild<QLineEdit *>(QStringLiteral("edtDocumentNumberPKPiR"))
            ->setText(record->getDocumentNumber());
        findChild<QLineEdit *>(QStringLiteral("edtAmountPKPiR"))->setText(record->getAmountText());
        findChild<QDateEdit *>(QStringLiteral("dtpIssueDatePKPiR"))
            ->setDate(record->getIssueDate());
        findChild<TavComboBox *>(QStringLiteral("cbbPkwiuKolumna"))
            ->setShownText(record->getColumn());
    } catch (const std::exception &e) {
        m_logging->error(QStringLiteral("TFormMain::btnLoadEntryPKPiRClick ")
                         + QString::fromUtf8(e.what()));
    }
}

// Prepares the editor for a new entry. Purchaser, document number, amount and date are reset,
// while the vendor, the event and the column are carried over for the next document.
void TFormMain::btnNewEntryPKPiRClick()
{
    if (!isDatabaseReady())
        return;
    // Without this the next save would treat the new entry as a change of the one loaded before.
    m_loadedLedgerEntry.reset();
    auto *purchaser = findChild<TavComboBox *>(QStringLiteral("cbbPurchaserPKPiR"));
    purchaser->clear();
    purchaser->setEditText(QString());
    Purchaser::fillIdentCombo(purchaser, kAllPurchasers, true);
    auto *vendor = findChild<TavComboBox *>(QStringLiteral("cbbVendorPKPiR"));
    const QString keptVendor = vendor->currentText();
    vendor->clear();
    Vendor::fillIdentCombo(vendor, false);
    // MatchFixedString ignores case, so "abc" finds "ABC". A vendor no longer in the list gives
    // way to the first one, and an empty list to index -1, which means no choice.
    const int kept = vendor->findText(keptVendor, Qt::MatchFixedString);
    vendor->setCurrentIndex(kept >= 0 ? kept : (vendor->count() > 0 ? 0 : -1));
    findChild<QLineEdit *>(QStringLiteral("edtDocumentNumberPKPiR"))->clear();
    findChild<QLineEdit *>(QStringLiteral("edtAmountPKPiR"))->setText(QStringLiteral("0,00"));
    findChild<QDateEdit *>(QStringLiteral("dtpIssueDatePKPiR"))->setDate(currentDate());
    m_ledgerEntryDay = currentDate();
    // Has to come last: the proposed number is worked out from the vendor, purchaser and date set
    // above.
    cbbVendorPKPiRExit();
}

// Moves an untouched entry date on when the day has changed. If the field was set on 31 March and
// is still 31 March on 1 April, it becomes 1 April; if the user has picked 28 March, it stays. An
// entry held in m_loadedLedgerEntry keeps its date, and that includes one just passed to a save.
void TFormMain::followCalendarInLedgerEntry()
{
    const QDate today = currentDate();
    auto *date = findChild<QDateEdit *>(QStringLiteral("dtpIssueDatePKPiR"));
    if (m_loadedLedgerEntry || !date || !m_ledgerEntryDay.isValid() || m_ledgerEntryDay == today
        || date->date() != m_ledgerEntryDay)
        return;
    m_ledgerEntryDay = today;
    date->setDate(today);
    const QString shown
        = findChild<QLineEdit *>(QStringLiteral("edtNumberPKPiR"))->text().trimmed();
    // The new day may fall in another numbering period, so the number is proposed again, but only
    // if the field still shows the last proposal. A number typed by the user is kept. The date
    // must be set before this, as the proposal reads it from the field.
    if (!m_proposedLedgerNumber.isEmpty() && shown == m_proposedLedgerNumber)
        cbbVendorPKPiRExit();
}

// Proposes an entry number: the vendor gives the numbering scheme, and the scheme gives the number
// for the date, purchaser and vendor in the editor. If the vendor is blank or either record can't
// be loaded, the number field and the earlier proposal stay as they are.
void TFormMain::cbbVendorPKPiRExit()
{
    const QString ident
        = findChild<TavComboBox *>(QStringLiteral("cbbVendorPKPiR"))->currentText().trimmed();
    if (ident.isEmpty())
        return;
    Vendor vendor;
    if (!vendor.load(ident, false))
        return;
    Numeration scheme;
    if (!scheme.load(vendor.getNumerationId()))
        return;
    // The entry's own date decides the period whose number is proposed.
    const QDate date = findChild<QDateEdit *>(QStringLiteral("dtpIssueDatePKPiR"))->date();
    const QString customer
        = findChild<TavComboBox *>(QStringLiteral("cbbPurchaserPKPiR"))->currentText().trimmed();
    // The proposal is remembered exactly as it is put in the field, since later checks compare the
    // two texts to see whether the user has changed it.
    m_proposedLedgerNumber = scheme.numberForDate(DocumentTypes(19), date, customer, ident);
    findChild<QLineEdit *>(QStringLiteral("edtNumberPKPiR"))->setText(m_proposedLedgerNumber);
}

// Reads the editor into a record, posts it and refreshes the list. An unreadable amount is refused
// first, with a message naming the field, before any record is made, so the editor and the loaded
// entry are unchanged.
void TFormMain::btnSaveEntryPKPiRClick()
{
    // Runs before any field is read, so an entry left open past midnight is saved with the new
    // date and a number proposed for it.
    followCalendarInLedgerEntry();
    const QString amountText = findChild<QLineEdit *>(QStringLiteral("edtAmountPKPiR"))->text();
    qint64 grosze = 0;
    QString reason;
    if (!LedgerRecord::readAmount(amountText, &grosze, &reason)) {
        reason = namedFieldRefusal(QStringLiteral("Kwota"), reason);
        m_logging->error(QStringLiteral("TFormMain::btnSaveEntryPKPiRClick ") + reason);
        showMessageBox(mtWarning, reason);
        return;
    }
    // Reads a combo or a line edit by name, trimmed. Only names of these two kinds may be passed,
    // because a widget that isn't a combo is used as a line edit without a check.
    const auto text = [this](const char *name) {
        QWidget *w = findChild<QWidget *>(QString::fromLatin1(name));
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->currentText().trimmed();
        return qobject_cast<QLineEdit *>(w)->text().trimmed();
    };
    LedgerRecord record(text("cbbVendorPKPiR"), text("cbbPurchaserPKPiR"), text("edtNumberPKPiR"),
                        text("edtDocumentNumberPKPiR"), text("cbbEconomicEventPKPiR"),
                        text("cbbPkwiuKolumna"), 0,
                        findChild<QDateEdit *>(QStringLiteral("dtpIssueDatePKPiR"))->date());
    // The constructor gets 0 as the amount, and the exact value is set here in whole grosze, so it
    // never passes through a fraction.
    record.setAmountInGrosze(grosze);
    // True only while the field still shows the program's suggestion. If "12" was proposed and the
    // user typed "13", the number counts as the user's own. An empty proposal, as after loading an
    // entry, is never a match.
    record.setProposedNumber(!m_proposedLedgerNumber.isEmpty()
                             && record.getNumber().trimmed() == m_proposedLedgerNumber);
    if (m_loadedLedgerEntry)
        record.setLoadedFrom(*m_loadedLedgerEntry);
    // A false result doesn't end the method: the fields and the proposal are kept for another try,
    // while the record's state is still taken over and the list refreshed.
    const bool saved = record.post();
    if (saved) {
        m_proposedLedgerNumber.clear();
        // The number is read back from the record, so the editor shows the one the record holds
        // after posting.
        findChild<QLineEdit *>(QStringLiteral("edtNumberPKPiR"))->setText(record.getNumber());
    }
    // The record knows what the next save compares with: the entry as stored now, nothing
    // once the entry was found deleted, else what was loaded.
    m_loadedLedgerEntry = std::make_shared<LedgerRecord>(record);
    btnRefreshPKPiRClick();
}

void TFormMain::btnAddEconomicEventClick()
{
    auto *edit = findChild<QLineEdit *>(QStringLiteral("edtNewEconomicEvent"));
    // The text is cleared only when the event was accepted; a refused one stays in the field to be
    // corrected.
    if (appendEconomicEvent(edit->text()))
        edit->clear();
    // The link is created by btnRefreshEconomicEventsClick, so it is null until the events have
    // been refreshed once with the data module present.
    if (m_economicEvents)
        m_economicEvents->refresh();
}

void TFormMain::btnRemoveEconomicEventClick()
{
    deleteEconomicEvent();
    if (m_economicEvents)
        m_economicEvents->refresh();
}

// Refreshes the events first and then the places that show them: the grid and the three combos.
// The grid link is created on the first call that finds the data module; until then the combos are
// still filled and a later call tries again.
void TFormMain::btnRefreshEconomicEventsClick()
{
    refreshEconomicEvents();
    if (!m_economicEvents) {
        if (TFormDatabase *module = dataModule())
            m_economicEvents = new VehicleGridLink(
                findChild<TDBGridTav *>(QStringLiteral("dbgrdEconomicEvents")),
                module->getTable(TableIndexes::Zdarzenia),
                {{QStringLiteral("IDENT"), QStringLiteral("Identyfikator"), 260}}, this);
    } else {
        m_economicEvents->refresh();
    }
    for (const char *name : {"cbbDefaultSalesEconomicEvent", "cbbDefaultPurchaseEconomicEvent",
                             "cbbEconomicEventPKPiR"})
        fillEconomicEventCombo(findChild<TavComboBox *>(QString::fromLatin1(name)));
}

// The default is handed on when the field is left, so stepping through the list doesn't store each
// event passed on the way.
void TFormMain::cbbDefaultSalesEconomicEventExit()
{
    setDefaultSalesEconomicEvent(
        findChild<QComboBox *>(QStringLiteral("cbbDefaultSalesEconomicEvent"))->currentText());
}

void TFormMain::cbbDefaultPurchaseEconomicEventExit()
{
    setDefaultPurchaseEconomicEvent(
        findChild<QComboBox *>(QStringLiteral("cbbDefaultPurchaseEconomicEvent"))->currentText());
}

// Brings the whole tab up to date with the database while keeping the user's choices where they
// still exist. Without a ready database nothing is changed.
void TFormMain::refreshLedgerTab()
{
    if (!isDatabaseReady())
        return;
    auto *vendorFilter = findChild<TavComboBox *>(QStringLiteral("cbbFiltrationVendorPKPiR"));
    const QString kept = vendorFilter->currentText();
    {
        // Clearing and refilling a combo changes its current item. The flag keeps the filter
        // handlers quiet until the kept choices are back, so no query runs for a passing value.
        const bool loading = std::exchange(m_ledgerLoading, true);
        vendorFilter->clear();
        Vendor::fillIdentCombo(vendorFilter, false);
        const int index = vendorFilter->findText(kept, Qt::MatchFixedString);
        // A kept vendor that is gone, or none on the first run, gives way to the first in the
        // list. The list is then filtered by that vendor, since queryLedgerList reads this text.
        vendorFilter->setCurrentIndex(index >= 0 ? index : (vendorFilter->count() > 0 ? 0 : -1));
        auto *vendor = findChild<TavComboBox *>(QStringLiteral("cbbVendorPKPiR"));
        const QString keptVendor = vendor->currentText();
        vendor->clear();
        Vendor::fillIdentCombo(vendor, false);
        const int v = vendor->findText(keptVendor, Qt::MatchFixedString);
        vendor->setCurrentIndex(v >= 0 ? v : (vendor->count() > 0 ? 0 : -1));
        auto *purchaser = findChild<TavComboBox *>(QStringLiteral("cbbPurchaserPKPiR"));
        const QString keptPurchaser = purchaser->currentText();
        purchaser->clear();
        Purchaser::fillIdentCombo(purchaser, kAllPurchasers, true);
        // The purchaser's text is put back as it was, without a search, unlike the vendors above,
        // which fall back to the first item.
        purchaser->setShownText(keptPurchaser);
        m_ledgerLoading = loading;
    }
    // Called only after the vendor filter is restored, because it queries at once with the text
    // found there. The date check comes last, as it may propose a number from the refilled vendor
    // and purchaser.
    cbbFiltrationPeriodPKPiRChange();
    btnRefreshEconomicEventsClick();
    followCalendarInLedgerEntry();
}
