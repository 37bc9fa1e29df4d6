// The documents tab "Veverad": thirteen lists of stored documents under one filter and search
// panel, the paid mark and the notes; the output of the selected documents is in
// TFormMainArchiveOutput.cpp.

#include "TFormMain.h"

#include "ArchiveColumnTitles.h"
#include "ArchiveListModel.h"
#include "ui_TFormMain.h"

#include <AInvoiceDocument.h>
#include <AmountOwed.h>
#include <ConnectionLoss.h>
#include <CurrenciesF.h>
#include <DataAccess.h>
#include <Dataset.h>
#include <DocumentFactory.h>
#include <DocumentTypes.h>
#include <FakturyPrintSettings.h>
#include <Field.h>
#include <FilterData.h>
#include <FilterPreferences.h>
#include <FormUtilities.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <IMemoBox.h>
#include <InformationWindows.h>
#include <Files.h>
#include <InputDialogs.h>
#include <InvoiceCharts.h>
#include <ListPrintouts.h>
#include <MainDocument.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <Purchaser.h>
#include <QrCodePayment.h>
#include <QuestionCatalogue.h>
#include <SaveFailure.h>
#include <SearchPattern.h>
#include <Sorting.h>
#include <TBitBtnTav.h>
#include <TCheckBoxTav.h>
#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TDateTimePickerTav.h>
#include <TEditTav.h>
#include <TFormDatabase.h>
#include <TFormMemoBox.h>
#include <TFormRegistry.h>
#include <TFormReports.h>
#include <TGroupBoxTav.h>
#include <TLabelTav.h>
#include <TSpeedButtonTav.h>
#include <Vendor.h>
#include <Weakmethods.h>
#include <WrappingRowLayout.h>

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// The paid box shows the mark of the selected row the grid stands on and can be changed only
// while a row of the shown list is selected: a box without a row would show a mark nothing
// stores.
void showPaidMarkOfSelectedRow(TDBGridTav *grid, QAbstractButton *box)
{
    auto *model = grid ? qobject_cast<ArchiveListModel *>(grid->model()) : nullptr;
    const QList<int> selected = model ? grid->selectedRowNumbers() : QList<int>();
    const bool rows = model && model->dataset()->isActive() && !selected.isEmpty();
    box->setEnabled(rows);
    if (!rows) {
        box->setChecked(false);
        return;
    }
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() && selected.contains(current.row())
                        ? current.row()
                        : *std::min_element(selected.begin(), selected.end());
    const QString field = QStringLiteral("ZAPLACONA");
    const QVariant flag = model->hasField(field) ? model->optionalValue(row, field) : QVariant();
    box->setChecked(!flag.isNull() && flag.toInt() == 0);
}

// One page of the documents tab: its grid, the data module's list query behind it, the list
// it shows and the column holding a row's document number.
struct ArchivePage
{
    const char *grid;
    const char *query;
    int list;
    const char *keyColumn;
    // Rows coloured by payment (the other pages show the note icon only).
    bool colouring;
};

const ArchivePage kArchivePages[] = {
    {"dbgrdFaktury0", "Q_Faktury", alFaktury, "NR_FAKTURY", true},
    {"dbgrdArchiwum20", "Q_Zlecenia", alZlecenia, "NR_FAKTURY", true},
    {"dbgrdFakturyZbiorcze", "Q_Faktury_zbiorcze", alZbiorcze, "NR_FAKTURY", true},
    {"dbgrdFaktury1", "Q_Faktury_proforma", alFakturyProforma, "NR_FAKTURY", true},
    {"dbgrdFaktury7", "Q_Zakupowe", alZakupowe, "NR_FAKTURY", true},
    {"dbgrdFaktury4", "Q_Faktury_koryg", alFakturyKoryg, "NR_F_KORYG", false},
    {"dbgrdInvoiceAdvance", "Q_InvoiceAdvance", alInvoiceAdvance, "NR_FAKTURY", true},
    {"dbgrdFaktury3", "Q_Faktury_zal", alFakturyZal, "NR_FAKTURY", true},
    {"dbgrdFaktury2", "Q_Faktury_expo", alFakturyExpo, "NR_FAKTURY", true},
    {"dbgrdArchiwumNoty", "Q_Noty", alCorrectingNotes, "NR_NOTY", false},
    {"dbgrdDizadav6", "Q_KP", alKP, "ID", false},
    {"dbgrdFakturyZagraniczne", "Q_Zagraniczne", alFakturyZagr, "NR_FAKTURY", true},
    {"dbgrdKorygujaceRR", "Q_Faktury_koryg_RR", alFakturyKorygRR, "NR_F_KORYG", false},
};
constexpr int kArchivePageCount = int(std::size(kArchivePages));
constexpr int kNotesPage = 9;
constexpr int kKpPage = 10;
constexpr int kPurchasePage = 4;

// What a page shows besides its grid.
struct PageExtras
{
    bool paidBox;
    bool kpLabels;
    bool finalOnly;
    bool filterAndSearch;
    bool paymentBoxes;
    bool partyBoxes;
};

const PageExtras kPageExtras[] = {
    {true, true, false, true, true, true},    {true, false, false, true, true, true},
    {true, false, false, true, true, true},   {true, false, false, true, true, true},
    {true, false, false, true, true, true},   {false, false, false, true, false, true},
    {true, false, true, true, true, true},    {true, false, true, true, true, true},
    {true, false, false, true, true, true},   {false, false, false, false, true, true},
    {false, false, false, true, false, false}, {true, false, false, true, true, true},
    {false, false, false, true, false, true},
};

const char *const kPeriods[] = {"Inne",
                                "Dzisiejszy dzień",
                                "Bieżący tydzień",
                                "Bieżący miesiąc",
                                "Bieżący kwartał",
                                "Bieżący rok",
                                "Poprzedni tydzień",
                                "Poprzedni miesiąc",
                                "Poprzedni kwartał",
                                "Poprzedni rok",
                                "Wszystkie"};
constexpr int kDefaultPeriod = 5;


QIcon makeNoteIcon()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x8a, 0x6d, 0x00));
    painter.setBrush(QColor(0xff, 0xe0, 0x66));
    painter.drawRect(1, 1, 9, 10);
    painter.drawLine(3, 4, 8, 4);
    painter.drawLine(3, 6, 8, 6);
    painter.drawLine(3, 8, 6, 8);
    return QIcon(pixmap);
}

// A small framed picture: the document's comment is printed as an image.
QIcon makeCommentImageIcon()
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x3a, 0x58, 0xb7));
    painter.setBrush(QColor(0xdd, 0xee, 0xff));
    painter.drawRect(0, 1, 11, 9);
    painter.setBrush(QColor(0x3a, 0x8a, 0x3a));
    painter.drawPolygon(QPolygon({QPoint(1, 9), QPoint(5, 4), QPoint(8, 9)}));
    painter.setBrush(QColor(0xff, 0xc0, 0x20));
    painter.drawEllipse(QPoint(8, 4), 1, 1);
    return QIcon(pixmap);
}

template<class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString fieldText(Dataset *dataset, const QString &name)
{
    Field *field = dataset ? dataset->findField(name) : nullptr;
    return field ? field->asString() : QString();
}

} // namespace

// ---- Building the tab ------------------------------------------------------------------

void TFormMain::buildArchiveTab()
{
    QWidget *tab = m_ui->tabArchiwum;
    auto *tabLayout = m_ui->layoutArchiwum;

    // The filter panel and the search box above the pages.
    auto *panel = named(new QFrame(tab), "pnlArchiveFilter");
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    auto *filterGroup = named(new TGroupBoxTav(panel), "gbFiltruj0");
    auto *filterLayout = new QGridLayout(filterGroup);
    filterLayout->setContentsMargins(6, 4, 6, 4);
    auto *checkFiltruj = named(new TCheckBoxTav(filterGroup), "checkFiltruj0");
    checkFiltruj->setText(QStringLiteral("Filtruj dokumenty"));
    filterLayout->addWidget(checkFiltruj, 0, 0, 1, 2);

    const auto label = [](QWidget *parent, const char *name, const char *text) {
        auto *l = named(new TLabelTav(parent), name);
        l->setText(QString::fromUtf8(text));
        return l;
    };
    auto *cbbOkres = named(new TComboBoxTav(filterGroup), "cbbOkres0");
    for (const char *period : kPeriods)
        cbbOkres->addItem(QString::fromUtf8(period));
    auto *dateFrom = named(new TDateTimePickerTav(filterGroup), "sortDateOd0");
    auto *dateTo = named(new TDateTimePickerTav(filterGroup), "sortDateDo0");
    for (QDateEdit *picker : {static_cast<QDateEdit *>(dateFrom), static_cast<QDateEdit *>(dateTo)}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        picker->setDate(currentDate());
    }
    filterLayout->addWidget(label(filterGroup, "lblOkres0", "Okres"), 1, 0);
    filterLayout->addWidget(cbbOkres, 1, 1);
    filterLayout->addWidget(label(filterGroup, "lblDateOd0", "Od kiedy"), 1, 2);
    filterLayout->addWidget(dateFrom, 1, 3);
    filterLayout->addWidget(label(filterGroup, "lblDateDo0", "Do kiedy"), 1, 4);
    filterLayout->addWidget(dateTo, 1, 5);

    auto *cbbSprzedawca = named(new TComboBoxTav(filterGroup), "cbbSprzedawca0");
    auto *cbbNabywca = named(new TComboBoxTav(filterGroup), "cbbNabywca0");
    auto *cbbWaluta = named(new TComboBoxTav(filterGroup), "cbbWaluta0");
    for (QComboBox *combo : {static_cast<QComboBox *>(cbbSprzedawca),
                             static_cast<QComboBox *>(cbbNabywca),
                             static_cast<QComboBox *>(cbbWaluta)}) {
        combo->setEditable(true);
        combo->setMinimumWidth(110);
    }
    filterLayout->addWidget(label(filterGroup, "lblSprzedawca0", "Sprzedawca"), 2, 0);
    filterLayout->addWidget(cbbSprzedawca, 2, 1);
    filterLayout->addWidget(label(filterGroup, "lblNabywca0", "Nabywca"), 2, 2);
    filterLayout->addWidget(cbbNabywca, 2, 3);
    filterLayout->addWidget(label(filterGroup, "lblWaluta0", "Waluta"), 2, 4);
    filterLayout->addWidget(cbbWaluta, 2, 5);

    // The boxes go on in a second row where their texts (the Ukrainian ones are long) are
    // wider than the window, rather than be cut or press the fields above over their labels.
    auto *boxes = new WrappingRowLayout;
    const auto box = [&](const char *name, const char *text) {
        auto *b = named(new TCheckBoxTav(filterGroup), name);
        b->setText(QString::fromUtf8(text));
        boxes->addWidget(b);
        return b;
    };
    box("checkNiezaplacone0", "niezapłacone");
    box("checkTerminMinal0", "termin minął!");
    box("checkPrzelewowe0", "faktury przelewowe");
    box("checkDataSprzedazy0", "data wyk. usługi")
        ->setToolTip(QStringLiteral("domyślnie według daty wystawienia"));
    box("checkAdvanceInvoiceLast", "faktury końcowe");
    filterLayout->addLayout(boxes, 3, 0, 1, 6);
    panelLayout->addWidget(filterGroup);

    auto *searchGroup = named(new TGroupBoxTav(panel), "gbSearchInvoices");
    searchGroup->setTitle(QStringLiteral("Szukaj"));
    auto *searchLayout = new QGridLayout(searchGroup);
    searchLayout->setContentsMargins(6, 4, 6, 4);
    auto *edtWanted = named(new TEditTav(searchGroup), "edtWantedInvoice");
    edtWanted->setMinimumWidth(160);
    // Whatever the box holds, the search statement takes.
    edtWanted->setMaxLength(kLongestSearchText);
    auto *btnClear = named(new TSpeedButtonTav(searchGroup), "btnClearSearchInvoices");
    btnClear->setText(QStringLiteral("X"));
    btnClear->setToolTip(QStringLiteral("Wyczyść pole \"Szukaj\""));
    searchLayout->addWidget(edtWanted, 0, 0);
    searchLayout->addWidget(btnClear, 0, 1);
    auto *rbNumber = named(new QRadioButton(QStringLiteral("numer dokumentu"), searchGroup), "rbNumber");
    auto *rbPurchaser = named(new QRadioButton(QStringLiteral("dane nabywcy"), searchGroup), "rbPurchaser");
    auto *rbItem = named(new QRadioButton(QStringLiteral("wystawione pozycje"), searchGroup), "rbItem");
    rbNumber->setChecked(true);
    searchLayout->addWidget(rbNumber, 1, 0, 1, 2);
    searchLayout->addWidget(rbPurchaser, 2, 0, 1, 2);
    searchLayout->addWidget(rbItem, 3, 0, 1, 2);
    panelLayout->addWidget(searchGroup);
    panelLayout->addStretch();
    tabLayout->insertWidget(0, panel);

    // The thirteen page tabs are wider than a small screen: they keep their whole captions and
    // the bar scrolls them with its arrows (see showArchivePagesWithRows for its last tab).
    m_ui->ZakladkiArchiwum->setUsesScrollButtons(true);
    m_ui->ZakladkiArchiwum->setElideMode(Qt::ElideNone);

    // One grid per page, ending with the untitled note column.
    for (int page = 0; page < kArchivePageCount; ++page) {
        QWidget *sheet = m_ui->ZakladkiArchiwum->widget(page);
        auto *layout = qobject_cast<QVBoxLayout *>(sheet->layout());
        if (!layout) {
            layout = new QVBoxLayout(sheet);
            layout->setContentsMargins(2, 2, 2, 2);
        }
        auto *grid = named(new TDBGridTav(sheet), kArchivePages[page].grid);
        grid->verticalHeader()->hide();
        if (page == 0) {
            // The paid row stays above the grid; the spacer under it gives way to the grid.
            for (int i = layout->count() - 1; i >= 0; --i) {
                if (layout->itemAt(i)->spacerItem())
                    delete layout->takeAt(i);
            }
            auto *btnZestawienie = named(new TBitBtnTav(sheet), "btnZestawienieFaktur");
            btnZestawienie->setText(QStringLiteral("Zestawienie"));
            m_ui->layoutPaid0->addWidget(btnZestawienie);
            auto *menu = named(new QMenu(btnZestawienie), "MenuZestawienie");
            auto *pln = named(menu->addAction(QStringLiteral("w złotych")), "btnPLN");
            auto *inCurrency = named(menu->addAction(QStringLiteral("w walucie")), "btnCurrencies");
            connect(pln, &QAction::triggered, this, &TFormMain::btnPLNClick);
            connect(inCurrency, &QAction::triggered, this, &TFormMain::btnCurrenciesClick);
            connect(btnZestawienie, &QAbstractButton::clicked, this,
                    [btnZestawienie, menu] { popupUnder(menu, btnZestawienie); });
            auto *btnRejestr = named(new TBitBtnTav(sheet), "btnRejestr");
            btnRejestr->setText(QStringLiteral("Rejestr sprzedaży"));
            m_ui->layoutPaid0->addWidget(btnRejestr);
            connect(btnRejestr, &QAbstractButton::clicked, this, &TFormMain::btnRejestrClick);
            auto *btnWykresy = named(new TBitBtnTav(sheet), "btnWykresy");
            btnWykresy->setText(QStringLiteral("Wykresy"));
            m_ui->layoutPaid0->addWidget(btnWykresy);
            connect(btnWykresy, &QAbstractButton::clicked, this, &TFormMain::btnWykresyClick);
        } else if (page == 4 || page == kKpPage) {
            auto *row = new QHBoxLayout;
            auto *button = named(new TBitBtnTav(sheet), page == 4 ? "btnZestawienieZakupow"
                                                                 : "btnZestawienieKp");
            button->setText(QStringLiteral("Zestawienie"));
            row->addWidget(button);
            if (page == 4) {
                auto *btnRejestrZakopow = named(new TBitBtnTav(sheet), "btnRejestrZakopow");
                btnRejestrZakopow->setText(QStringLiteral("Rejestr zakupów"));
                row->addWidget(btnRejestrZakopow);
                connect(btnRejestrZakopow, &QAbstractButton::clicked, this,
                        &TFormMain::btnRejestrZakopowClick);
            }
            row->addStretch();
            layout->addLayout(row);
            connect(button, &QAbstractButton::clicked, this,
                    page == 4 ? &TFormMain::btnZestawienieZakupowClick
                              : &TFormMain::btnZestawienieKpClick);
        }
        layout->addWidget(grid, 1);
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                &TFormMain::InvoiceGridTitleClick);
        connect(grid, &QAbstractItemView::clicked, this, [this, grid](const QModelIndex &index) {
            // A click on the row whose items could not be read (the server was away) reads
            // them now: the row does not move, so nothing else would.
            if (TFormDatabase *module = dataModule())
                module->reloadFailedDocumentItems();
            // A click on the note icon opens the note.
            auto *model = qobject_cast<ArchiveListModel *>(grid->model());
            if (model && index.column() == model->noteColumn()
                && !fieldText(model->dataset(), QStringLiteral("NOTATKA")).trimmed().isEmpty())
                sbtnNotatka1Click();
        });
    }

    // The items of the current document under the pages.
    auto *items = named(new TDBGridTav(tab), "dbgrdWystawionePozycje");
    items->verticalHeader()->hide();
    items->setMaximumHeight(150);
    tabLayout->addWidget(items);

    // The buttons acting on the page shown: some twenty on the basic page, more than one row
    // of a small screen holds, so they go on in a second row rather than be squeezed.
    auto *buttons = named(new QFrame(tab), "pnlArchiveButtons");
    auto *buttonsLayout = new WrappingRowLayout(buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    const auto bitBtn = [&](const char *name, const char *text, const char *hint) {
        auto *b = named(new TBitBtnTav(buttons), name);
        b->setText(QString::fromUtf8(text));
        if (hint)
            b->setToolTip(QString::fromUtf8(hint));
        buttonsLayout->addWidget(b);
        return b;
    };
    const auto speedBtn = [&](const char *name, const char *text, const char *hint) {
        auto *b = named(new TSpeedButtonTav(buttons), name);
        b->setText(QString::fromUtf8(text));
        b->setToolTip(QString::fromUtf8(hint));
        buttonsLayout->addWidget(b);
        return b;
    };
    auto *first = speedBtn("btnArchiveFirst", "|<", "Pierwsza pozycja");
    auto *prior = speedBtn("btnArchivePrior", "<", "Poprzednia pozycja");
    auto *next = speedBtn("btnArchiveNext", ">", "Następna pozycja");
    auto *last = speedBtn("btnArchiveLast", ">|", "Ostatnia pozycja");
    connect(first, &QAbstractButton::clicked, this, [this] {
        if (m_activeArchiveGrid)
            m_activeArchiveGrid->First();
    });
    connect(prior, &QAbstractButton::clicked, this, [this] {
        if (m_activeArchiveGrid)
            m_activeArchiveGrid->Prior();
    });
    connect(next, &QAbstractButton::clicked, this, [this] {
        if (m_activeArchiveGrid)
            m_activeArchiveGrid->Next();
    });
    connect(last, &QAbstractButton::clicked, this, [this] {
        if (m_activeArchiveGrid)
            m_activeArchiveGrid->Last();
    });
    auto *refresh = bitBtn("btnFakturyPRefresh", "Odśwież dane", nullptr);
    auto *show = bitBtn("btnShowArchiveDocument", "Podgląd", "Podgląd faktury");
    auto *print = bitBtn("btnPrintArchiveDocument", "Druk", "Wydrukuj fakturę");
    auto *pdf = bitBtn("btnPDFArchiveDocument", "PDF", "Zapisz fakturę do pliku pdf");
    auto *merge = named(new TCheckBoxTav(buttons), "cbMergePDFs");
    merge->setText(QStringLiteral("Połącz pliki PDF"));
    merge->setIniSupport(true);
    buttonsLayout->addWidget(merge);
    auto *mergeInfo = speedBtn("btnMergeInfo", "?", "Zaznaczone dokumenty zostaną połączone w "
                                                    "jeden plik PDF");
    connect(mergeInfo, &QAbstractButton::clicked, this, [this] {
        showMessageBox(mtInformation, QStringLiteral("Łączenie plików PDF\n\nZaznaczone dokumenty "
                                                     "zostaną połączone w jeden plik PDF"));
    });
    auto *note = speedBtn("sbtnNotatka1", "Notatka", "Notatka");
    auto *csv = speedBtn("sbtnExportToCsv", "CSV", "Eksport do CSV");
    // Parts the output buttons from those that make or change documents; these come before
    // the closing stretch.
    buttonsLayout->addSpacing(0);
    buttonsLayout->addStretch();
    tabLayout->addWidget(buttons);
    addGoodsDeliveryButton();

    connect(refresh, &QAbstractButton::clicked, this, &TFormMain::btnFakturyPRefreshClick);
    connect(show, &QAbstractButton::clicked, this, &TFormMain::btnShowArchiveDocumentClick);
    connect(print, &QAbstractButton::clicked, this, &TFormMain::btnPrintArchiveDocumentClick);
    connect(pdf, &QAbstractButton::clicked, this, &TFormMain::btnPDFArchiveDocumentClick);
    connect(note, &QAbstractButton::clicked, this, &TFormMain::sbtnNotatka1Click);
    connect(csv, &QAbstractButton::clicked, this, &TFormMain::sbtnExportToCsvClick);

    // The grids' pop-up menus repeat the output and export actions.
    for (int page = 0; page < kArchivePageCount; ++page) {
        TDBGridTav *grid = archiveGrid(page);
        auto *menu = named(new QMenu(grid), "pmArchive");
        const auto item = [this, menu](const char *text, const QKeySequence &shortcut,
                                       void (TFormMain::*handler)()) {
            QAction *action = menu->addAction(QString::fromUtf8(text));
            action->setShortcut(shortcut);
            connect(action, &QAction::triggered, this, handler);
        };
        item("Podgląd", QKeySequence(Qt::Key_F3), &TFormMain::btnShowArchiveDocumentClick);
        item("Drukuj", QKeySequence(Qt::Key_F8), &TFormMain::btnPrintArchiveDocumentClick);
        item("Zapisz do PDF", QKeySequence(Qt::Key_F9), &TFormMain::btnPDFArchiveDocumentClick);
        void (TFormMain::*exportHandler)() = &TFormMain::pmExportToCsvInvoicesClick;
        if (page == 1)
            exportHandler = &TFormMain::pmExportToCsvOrdersClick;
        else if (page == 6 || page == 7)
            exportHandler = &TFormMain::pmExportToCsvAdvanceClick;
        else if (page == 5 || page == kNotesPage || page == 12)
            exportHandler = &TFormMain::pmExportToCsvBasicClick;
        else if (page == kKpPage)
            exportHandler = &TFormMain::pmExportToCsvKpClick;
        item("Eksport do CSV", QKeySequence(Qt::CTRL | Qt::Key_E), exportHandler);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this,
                [grid, menu](const QPoint &at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    }

    buildSideDocumentButtons(buttons, buttonsLayout);

    // A page without the filter keeps its room: the page tabs below stay where they are, so
    // the next tab is where the user saw it, whichever page is shown.
    for (const char *name : {"gbFiltruj0", "gbSearchInvoices", "checkNiezaplacone0",
                             "checkTerminMinal0", "checkPrzelewowe0", "checkDataSprzedazy0",
                             "cbbSprzedawca0", "cbbNabywca0", "lblSprzedawca0", "lblNabywca0",
                             "rbPurchaser", "rbItem", "checkAdvanceInvoiceLast"}) {
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name))) {
            QSizePolicy policy = w->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            w->setSizePolicy(policy);
        }
    }

    // The panel's handlers; filling the panel by code raises none of them.
    connect(checkFiltruj, &QAbstractButton::clicked, this, &TFormMain::checkFiltruj0Click);
    connect(cbbOkres, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_archiveLoading)
            cbbOkres0Change();
    });
    connect(dateFrom, &QDateEdit::dateChanged, this, [this, dateFrom] {
        if (!m_archiveLoading)
            changeSortingDate0(dateFrom);
    });
    connect(dateTo, &QDateEdit::dateChanged, this, [this, dateTo] {
        if (!m_archiveLoading)
            changeSortingDate0(dateTo);
    });
    connect(cbbSprzedawca, &TavComboBox::OnExit, this, &TFormMain::cbbPerson0Exit);
    connect(cbbNabywca, &TavComboBox::OnExit, this, &TFormMain::cbbNabywca0Exit);
    connect(cbbWaluta, &TavComboBox::OnExit, this, &TFormMain::cbbWaluta0Exit);
    for (const char *name : {"checkNiezaplacone0", "checkTerminMinal0", "checkPrzelewowe0",
                             "checkDataSprzedazy0", "checkAdvanceInvoiceLast"})
        connect(findChild<TCheckBoxTav *>(QString::fromLatin1(name)), &QAbstractButton::clicked,
                this, &TFormMain::archiveCheckBoxClick);
    // Typing waits for a pause before the list is searched, so fast typing runs one search
    // with the whole text instead of one per key.
    auto *searchTimer = named(new QTimer(this), "tmrArchiveSearch");
    searchTimer->setSingleShot(true);
    searchTimer->setInterval(120);
    connect(searchTimer, &QTimer::timeout, this, &TFormMain::gbSearchInvoicesClick);
    connect(edtWanted, &QLineEdit::textEdited, this, &TFormMain::edtWantedInvoiceKeyUp);
    connect(edtWanted, &QLineEdit::returnPressed, this, &TFormMain::gbSearchInvoicesClick);
    for (QRadioButton *radio : {rbNumber, rbPurchaser, rbItem})
        connect(radio, &QAbstractButton::clicked, this, &TFormMain::gbSearchInvoicesClick);
    connect(btnClear, &QAbstractButton::clicked, this, &TFormMain::btnClearSearchInvoicesClick);
    connect(m_ui->checkZaplacona0, &QAbstractButton::clicked, this,
            &TFormMain::checkZaplacona0MouseUp);

    setupArchiveDeletion();
    setupArchiveLoading();
    setupArchiveFollowUps();
    setupArchiveCorrections();

    m_activeArchiveGrid = archiveGrid(0);
    // Until the set-up after login shows a page, no list is shown.
    setArchiveFilterControlsEnabled(false);
    showPaidMarkOfSelectedRow(m_activeArchiveGrid, m_ui->checkZaplacona0);
}

namespace {

// Every titled column at least as wide as its whole title; a saved layout's widths come after.
void widenToTitles(TDBGridTav *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        if (!grid->model()->headerData(column, Qt::Horizontal).toString().isEmpty())
            header->resizeSection(
                column, std::max(header->sectionSize(column), header->sectionSizeHint(column)));
    }
}

DocumentTypes kindOf(int type, int advanceKind = 0)
{
    DocumentTypes kind(type);
    kind.advanceKind = advanceKind;
    return kind;
}

// The kinds of the sales invoice list (page 0), whose numbers also stand in the columns that
// name a corrected or paid invoice.
QList<DocumentTypes> salesInvoiceKinds()
{
    return {kindOf(0), kindOf(3), kindOf(5), kindOf(7), kindOf(8)};
}

// One number column of a page and the kinds of the documents whose numbers it shows.
struct NumberColumn
{
    const char *field;
    QList<DocumentTypes> kinds;
};

QList<NumberColumn> numberColumns(int page)
{
    DocumentTypes proForma;
    proForma.proForma = 1;
    DocumentTypes correction(254);
    DocumentTypes rrCorrection;
    rrCorrection.correctionKind = 3;
    const DocumentTypes finalAdvance = kindOf(34, 2);
    const DocumentTypes finalLegacyAdvance = kindOf(6, 2);
    switch (page) {
    case 0:
        return {{"NR_FAKTURY", salesInvoiceKinds()}};
    case 1:
        return {{"NR_FAKTURY", {kindOf(13)}}};
    case 2:
        return {{"NR_FAKTURY", {kindOf(16)}}};
    case 3:
        return {{"NR_FAKTURY", {proForma}}};
    case 4:
        return {{"NR_FAKTURY", {kindOf(11), kindOf(32)}}};
    case 5:
        return {{"NR_F_KORYG", {correction}},
                {"NR_FAKTURY", salesInvoiceKinds() << finalAdvance << finalLegacyAdvance}};
    case 6:
        return {{"NR_FAKTURY", {finalAdvance}}};
    case 7:
        return {{"NR_FAKTURY", {finalLegacyAdvance}}};
    case 8:
        return {{"NR_FAKTURY", {kindOf(12)}}};
    case 9:
        return {{"NR_NOTY", {kindOf(18)}}, {"NR_FAKTURY", salesInvoiceKinds() << kindOf(11)}};
    case 10:
        return {{"ID", {kindOf(20)}}, {"FAKTURA", salesInvoiceKinds()}};
    case 11:
        return {{"NR_FAKTURY", {kindOf(31)}}};
    case 12:
        return {{"NR_F_KORYG", {rrCorrection}}, {"NR_FAKTURY", {kindOf(32), kindOf(5)}}};
    default:
        return {};
    }
}

// The kind codes a page's "Rodzaj" column names.
QList<int> kindCodes(int page)
{
    switch (page) {
    case 4:
        return {11, 32, 33};
    case 6:
        return {34};
    case 7:
        return {6};
    default:
        return {0, 1, 2, 3, 4, 5, 7, 8, 9, 10};
    }
}

// The longest customer identifier, which ends the numbers of goods-issue notes. It reads the
// whole customers table, so it is asked once, when the lists are built, not at every change of
// page.
QString longestCustomerIdent()
{
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        58,
        QStringLiteral("SELECT FIRST 1 IDENT FROM KONTRAHENCI ORDER BY CHAR_LENGTH(IDENT) DESC"),
        false);
    return cursor && !cursor->eof() ? cursor->getString(QStringLiteral("IDENT")).trimmed()
                                    : QString();
}

// The numbers a list has read so far in the field: on a page shown again they stand for the
// customers added since the lists were built.
QStringList loadedNumbers(TDBGridTav *grid, const QString &field)
{
    QStringList numbers;
    const int column = grid->fieldColumn(field);
    QAbstractItemModel *model = grid->model();
    for (int row = 0; column >= 0 && row < model->rowCount(); ++row)
        numbers << model->index(row, column).data().toString();
    return numbers;
}

enum class CustomerIdents { Read, Loaded };

// The columns of document numbers show whole the longest number the stored numbering schemes
// make for the page's documents, and "Rodzaj" the longest kind name; also after a layout saved
// while they were narrower, unless the user set the width. A goods-issue note's number ends with
// its customer's identifier: the longest stored one when the lists are built (`Read`), the
// numbers the list has read when the page is shown again (`Loaded`).
void fitDocumentNumbers(TDBGridTav *grid, int page, CustomerIdents idents)
{
    if (!grid || !grid->model())
        return;
    const int year = currentDate().year();
    const QList<NumberColumn> columns = numberColumns(page);
    // The schemes are read once for all the page's columns.
    std::optional<QList<Numeration>> schemes;
    for (const NumberColumn &column : columns) {
        const QString field = QString::fromLatin1(column.field);
        if (grid->fieldColumn(field) < 0 || grid->hasUserWidth(field))
            continue;
        const bool goodsIssue = column.kinds.size() == 1 && column.kinds.front().type == 16;
        const bool readIdents = goodsIssue && idents == CustomerIdents::Read;
        if (!schemes)
            schemes = Numeration::storedSchemes();
        QStringList samples = Numeration::widestNumbersOf(
            *schemes, column.kinds, year, readIdents ? longestCustomerIdent() : QString());
        if (goodsIssue && !readIdents)
            samples << loadedNumbers(grid, field);
        grid->fitColumnToTexts(field, samples);
    }
    QStringList kindNames;
    for (int code : kindCodes(page))
        kindNames << documentKindName(code);
    grid->fitColumnToTexts(QStringLiteral("RODZAJ"), kindNames);
}

} // namespace

TDBGridTav *TFormMain::archiveGrid(int page) const
{
    if (page < 0 || page >= kArchivePageCount)
        return nullptr;
    return findChild<TDBGridTav *>(QString::fromLatin1(kArchivePages[page].grid));
}

void TFormMain::bindArchiveGrids()
{
    TFormDatabase *module = dataModule();
    if (!module || !m_archiveModels.isEmpty())
        return;
    const QIcon noteIcon = makeNoteIcon();
    const QIcon commentImageIcon = makeCommentImageIcon();
    for (int page = 0; page < kArchivePageCount; ++page) {
        Dataset *query = module->component(QString::fromLatin1(kArchivePages[page].query));
        TDBGridTav *grid = archiveGrid(page);
        if (!query || !grid)
            continue;
        auto *model = new ArchiveListModel(query, kArchivePages[page].colouring, grid);
        model->setBatchSize(100);
        for (const ArchiveColumnTitle &column :
             archiveColumnTitles(QString::fromLatin1(kArchivePages[page].query)))
            model->setFieldTitle(QString::fromLatin1(column.field),
                                 QString::fromUtf8(column.title));
        model->setLogging(m_logging);
        model->setNoteIcon(noteIcon);
        model->setCommentImageIcon(commentImageIcon);
        model->setColouringSwitch([this] {
            // The settings tab's "koloruj dokumenty w archiwum" when the window has it.
            if (auto *box = findChild<QAbstractButton *>(QStringLiteral("checkKolorujFaktury")))
                return box->isChecked();
            return !m_sorting || m_sorting->getFilterData()->isColouring();
        });
        grid->setModel(model);
        m_archiveModels << model;
        // Opened empty, a list scrolls to no row: the shown one says so itself.
        connect(query, &Dataset::afterOpen, this, [this, grid] {
            if (grid == m_activeArchiveGrid)
                applyArchiveRowsState();
        });
        // The grid's current row and the query's current row follow each other, so the data
        // module's row handler (paid box, items, KP labels) sees the row the user stands on.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [query](const QModelIndex &current) {
                    if (current.isValid() && query->isActive()
                        && query->currentIndex() != current.row())
                        query->setRecNo(current.row() + 1);
                });
        // The paid box follows the selected row; a list read again starts with none.
        const auto followPaidBox = [this, grid] {
            if (grid == m_activeArchiveGrid)
                showPaidMarkOfSelectedRow(m_activeArchiveGrid, m_ui->checkZaplacona0);
        };
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                followPaidBox);
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                followPaidBox);
        connect(model, &QAbstractItemModel::modelReset, this, followPaidBox);
        connect(query, &Dataset::afterScroll, grid, [grid, query, model] {
            const int row = query->currentIndex();
            // Moves made by code (refresh, locate, a batch) keep the user's selection.
            if (row >= 0 && row < model->rowCount() && grid->currentIndex().row() != row)
                grid->selectionModel()->setCurrentIndex(model->index(row, 0),
                                                        QItemSelectionModel::NoUpdate);
        });
        const int column = model->noteColumn();
        grid->horizontalHeader()->resizeSection(column, 18);
        widenToTitles(grid);
        // Every list starts with its document's number, whatever place the table gives it.
        const int key = grid->fieldColumn(QString::fromLatin1(kArchivePages[page].keyColumn));
        if (key >= 0)
            grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(key), 0);
        loadColumnLayout(grid);
        fitDocumentNumbers(grid, page, CustomerIdents::Read);
        // Parties and payment forms show whole the values the list holds.
        grid->fitColumnsToValues({QStringLiteral("ID_KONTRAHENTA"), QStringLiteral("ID_SPRZEDAWCY"),
                                  QStringLiteral("ID_ODBIORCY"), QStringLiteral("FORMA_PL")});
    }
    if (Dataset *items = module->component(QStringLiteral("wystawionePozycje"))) {
        auto *grid = findChild<TDBGridTav *>(QStringLiteral("dbgrdWystawionePozycje"));
        auto *model = new DatasetModel(items, grid);
        for (const ArchiveColumnTitle &column :
             archiveColumnTitles(QStringLiteral("wystawionePozycje")))
            model->setFieldTitle(QString::fromLatin1(column.field),
                                 QString::fromUtf8(column.title));
        grid->setModel(model);
        widenToTitles(grid);
        loadColumnLayout(grid);
    }
    // After the layouts: a layout keeps widths and order, the switch decides the KSeF columns.
    showKsefColumns(isKsefIntegrationOn());
}

// ---- Filter panel ----------------------------------------------------------------------

void TFormMain::fillArchivePartyCombos()
{
    auto *vendors = findChild<TComboBoxTav *>(QStringLiteral("cbbSprzedawca0"));
    auto *purchasers = findChild<TComboBoxTav *>(QStringLiteral("cbbNabywca0"));
    const bool loading = std::exchange(m_archiveLoading, true);
    for (TComboBoxTav *combo : {vendors, purchasers}) {
        const QString kept = combo->currentText();
        if (combo == vendors)
            Vendor::fillIdentCombo(combo, true);
        else
            Purchaser::fillIdentCombo(combo, QStringLiteral("-- wszyscy --"), true);
        combo->setCurrentIndex(combo->findText(kept));
        combo->setEditText(kept);
    }
    m_archiveLoading = loading;
}

void TFormMain::loadSortConfiguration()
{
    try {
        FilterDataI *filter = m_sorting->getFilterData();
        const bool loading = std::exchange(m_archiveLoading, true);
        const auto setBox = [this](const char *name, bool on) {
            findChild<QAbstractButton *>(QString::fromLatin1(name))->setChecked(on);
        };
        setBox("checkNiezaplacone0", filter->isUnpaidOnly());
        setBox("checkTerminMinal0", filter->isOverdueOnly());
        setBox("checkPrzelewowe0", filter->isTransferOnly());
        setBox("checkAdvanceInvoiceLast", filter->isFinalOnly());
        setBox("checkDataSprzedazy0", filter->isBySaleDate());
        fillArchivePartyCombos();
        // A kept entry that the list no longer holds selects nothing and filters nothing.
        const auto select = [this](const char *name, const QString &text) {
            auto *combo = findChild<QComboBox *>(QString::fromLatin1(name));
            const int index = text.isEmpty() ? -1 : combo->findText(text);
            combo->setCurrentIndex(index);
            combo->setEditText(index >= 0 ? text : QString());
            return index >= 0 ? text : QString();
        };
        filter->setVendor(select("cbbSprzedawca0", filter->getVendor()));
        filter->setPurchaser(select("cbbNabywca0", filter->getPurchaser()));
        auto *currency = findChild<QComboBox *>(QStringLiteral("cbbWaluta0"));
        if (!m_archiveCurrencies)
            m_archiveCurrencies = std::make_unique<CurrenciesF>(m_configuration, m_logging);
        // Without a cached list the box offers "Wszystkie" only.
        if (!m_archiveCurrencies->load(CurrenciesF::sourceEcb) && m_logging)
            m_logging->debug(QStringLiteral("TFormMain::loadSortConfiguration no currency list"));
        m_archiveCurrencies->fillCurrencyItems(currency, CurrenciesF::sourceEcb, true);
        filter->setCurrency(select("cbbWaluta0", filter->getCurrency()));
        // A kept period the list does not hold counts as the default one.
        int period = filter->getPeriod();
        if (period < 0 || period >= int(std::size(kPeriods)))
            period = kDefaultPeriod;
        findChild<QComboBox *>(QStringLiteral("cbbOkres0"))->setCurrentIndex(period);
        findChild<QAbstractButton *>(QStringLiteral("checkFiltruj0"))
            ->setChecked(filter->isFilterOn());
        m_archiveLoading = loading;
        // The dates of the kept period; the list is run when the tab is entered.
        cbbOkres0Change();
        setArchiveFilterControlsEnabled(filter->isFilterOn());
    } catch (const std::exception &e) {
        m_archiveLoading = false;
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::loadSortConfiguration ")
                             + QString::fromUtf8(e.what()));
    }
}

void TFormMain::setArchiveFilterControlsEnabled(bool enabled)
{
    for (const char *name :
         {"checkAdvanceInvoiceLast", "checkNiezaplacone0", "checkTerminMinal0", "checkPrzelewowe0",
          "checkDataSprzedazy0", "cbbOkres0", "cbbSprzedawca0", "cbbNabywca0", "cbbWaluta0",
          "sortDateOd0", "sortDateDo0"})
        if (auto *control = findChild<QWidget *>(QString::fromLatin1(name)))
            control->setEnabled(enabled);
}

void TFormMain::checkFiltruj0Click()
{
    const bool on = findChild<QAbstractButton *>(QStringLiteral("checkFiltruj0"))->isChecked();
    if (m_sorting)
        m_sorting->getFilterData()->setFilterOn(on);
    setArchiveFilterControlsEnabled(on);
    if (on)
        cbbOkres0Change();
    else
        refreshArchiveList();
}

void TFormMain::cbbOkres0Change()
{
    if (!m_sorting)
        return;
    auto *combo = findChild<QComboBox *>(QStringLiteral("cbbOkres0"));
    auto *from = findChild<QDateEdit *>(QStringLiteral("sortDateOd0"));
    auto *to = findChild<QDateEdit *>(QStringLiteral("sortDateDo0"));
    const int period = combo->currentIndex();
    {
        const bool loading = std::exchange(m_archiveLoading, true);
        setPeriodPreset(period, from, to);
        m_archiveLoading = loading;
    }
    FilterDataI *filter = m_sorting->getFilterData();
    filter->setPeriod(period);
    filter->setDateFrom(from->date());
    filter->setDateTo(to->date());
    if (!m_archiveLoading)
        refreshArchiveList();
}

void TFormMain::changeSortingDate0(QDateEdit *changed)
{
    auto *from = findChild<QDateEdit *>(QStringLiteral("sortDateOd0"));
    auto *to = findChild<QDateEdit *>(QStringLiteral("sortDateDo0"));
    {
        const bool loading = std::exchange(m_archiveLoading, true);
        findChild<QComboBox *>(QStringLiteral("cbbOkres0"))->setCurrentIndex(0);
        keepDateRangeOrdered(from, to, changed);
        m_archiveLoading = loading;
    }
    cbbOkres0Change();
}

void TFormMain::cbbPerson0Exit()
{
    if (!m_sorting)
        return;
    m_sorting->getFilterData()->setVendor(
        findChild<QComboBox *>(QStringLiteral("cbbSprzedawca0"))->currentText());
    refreshArchiveList();
}

void TFormMain::cbbNabywca0Exit()
{
    if (!m_sorting)
        return;
    m_sorting->getFilterData()->setPurchaser(
        findChild<QComboBox *>(QStringLiteral("cbbNabywca0"))->currentText());
    refreshArchiveList();
}

void TFormMain::cbbWaluta0Exit()
{
    if (!m_sorting)
        return;
    m_sorting->getFilterData()->setCurrency(
        findChild<QComboBox *>(QStringLiteral("cbbWaluta0"))->currentText());
    refreshArchiveList();
}

void TFormMain::archiveCheckBoxClick()
{
    if (!m_sorting)
        return;
    FilterDataI *filter = m_sorting->getFilterData();
    const auto ticked = [this](const char *name) {
        return findChild<QAbstractButton *>(QString::fromLatin1(name))->isChecked();
    };
    filter->setUnpaidOnly(ticked("checkNiezaplacone0"));
    filter->setOverdueOnly(ticked("checkTerminMinal0"));
    filter->setTransferOnly(ticked("checkPrzelewowe0"));
    filter->setBySaleDate(ticked("checkDataSprzedazy0"));
    filter->setFinalOnly(ticked("checkAdvanceInvoiceLast"));
    refreshArchiveList();
}

void TFormMain::edtWantedInvoiceKeyUp()
{
    findChild<QTimer *>(QStringLiteral("tmrArchiveSearch"))->start();
}

void TFormMain::gbSearchInvoicesClick()
{
    findChild<QTimer *>(QStringLiteral("tmrArchiveSearch"))->stop();
    if (!m_sorting)
        return;
    int mode = 0;
    if (findChild<QRadioButton *>(QStringLiteral("rbItem"))->isChecked())
        mode = 2;
    else if (findChild<QRadioButton *>(QStringLiteral("rbPurchaser"))->isChecked())
        mode = 1;
    FilterDataI *filter = m_sorting->getFilterData();
    filter->setSearchText(findChild<QLineEdit *>(QStringLiteral("edtWantedInvoice"))->text());
    filter->setSearchMode(mode);
    refreshArchiveList();
}

void TFormMain::btnClearSearchInvoicesClick()
{
    findChild<QLineEdit *>(QStringLiteral("edtWantedInvoice"))->clear();
    gbSearchInvoicesClick();
}

// ---- Pages and lists -------------------------------------------------------------------

void TFormMain::applyArchivePageVisibility(int page)
{
    const PageExtras &extras = kPageExtras[page];
    m_ui->checkZaplacona0->setVisible(extras.paidBox);
    if (!extras.kpLabels) {
        m_ui->lblKpRemainingCaption->hide();
        m_ui->lblKpRemaining->hide();
    }
    const auto show = [this](const char *name, bool visible) {
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setVisible(visible);
    };
    show("checkAdvanceInvoiceLast", extras.finalOnly);
    show("gbFiltruj0", extras.filterAndSearch);
    show("gbSearchInvoices", extras.filterAndSearch);
    for (const char *name : {"checkNiezaplacone0", "checkTerminMinal0", "checkPrzelewowe0",
                             "checkDataSprzedazy0"})
        show(name, extras.paymentBoxes);
    for (const char *name : {"cbbSprzedawca0", "cbbNabywca0", "lblSprzedawca0", "lblNabywca0",
                             "rbPurchaser", "rbItem"})
        show(name, extras.partyBoxes);
    // Notes and cash-in vouchers are output one by one, never merged.
    const bool documents = page != kNotesPage && page != kKpPage;
    for (const char *name : {"cbMergePDFs", "btnMergeInfo"})
        show(name, documents);
    applySideDocumentButtonVisibility(page);
    applyArchiveOutputVisibility(page);
}

void TFormMain::applyArchiveOutputVisibility(int page)
{
    // Every page outputs its documents; on the purchase page only the RR invoices the program
    // issued have a printout, so there the buttons follow the current row.
    const bool visible = page != kPurchasePage || m_purchaseRowOutputable;
    for (const char *name : {"btnShowArchiveDocument", "btnPrintArchiveDocument",
                             "btnPDFArchiveDocument", "btnEmailArchiveDocument"})
        if (auto *button = findChild<QWidget *>(QString::fromLatin1(name)))
            button->setVisible(visible);
    applyArchiveCorrectionVisibility(page);
}

void TFormMain::applyArchiveRowsState()
{
    auto *model = m_activeArchiveGrid
                      ? qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model())
                      : nullptr;
    Dataset *query = model ? model->dataset() : nullptr;
    const bool rows = query && query->isActive() && !query->isEmpty();
    for (const char *name : {"btnShowArchiveDocument", "btnPrintArchiveDocument",
                             "btnPDFArchiveDocument", "btnEmailArchiveDocument"})
        if (auto *button = findChild<QWidget *>(QString::fromLatin1(name)))
            button->setEnabled(rows);
    if (!rows)
        if (TFormDatabase *module = dataModule())
            module->clearDocumentItems();
    showPaidMarkOfSelectedRow(m_activeArchiveGrid, m_ui->checkZaplacona0);
}

namespace {

// The row drawn selected is the row the page's commands act on: once a page is shown, its
// grid's current row and its selection agree. With nothing selected the current row (or the
// first) is selected; a selection without the current row moves the current row into it.
void alignSelectionWithCurrentRow(TDBGridTav *grid)
{
    QAbstractItemModel *model = grid ? grid->model() : nullptr;
    QItemSelectionModel *selection = grid ? grid->selectionModel() : nullptr;
    if (!model || !selection || model->rowCount() == 0)
        return;
    const QList<int> selected = grid->selectedRowNumbers();
    const QModelIndex current = grid->currentIndex();
    if (selected.isEmpty()) {
        const int row = current.isValid() ? current.row() : 0;
        selection->setCurrentIndex(model->index(row, qMax(0, current.column())),
                                   QItemSelectionModel::ClearAndSelect
                                       | QItemSelectionModel::Rows);
        return;
    }
    if (!current.isValid() || !selected.contains(current.row()))
        selection->setCurrentIndex(model->index(*std::min_element(selected.begin(),
                                                                  selected.end()),
                                                0),
                                   QItemSelectionModel::NoUpdate);
}

} // namespace

void TFormMain::ZakladkiArchiwumChange()
{
    const int page = m_ui->ZakladkiArchiwum->currentIndex();
    if (page < 0 || page >= kArchivePageCount)
        return;
    if (!m_navigating)
        recordVisit(Archiwum * 10 + page);
    const ArchivePage &p = kArchivePages[page];
    m_activeArchiveGrid = archiveGrid(page);
    m_activeArchiveList = p.list;
    m_activeArchiveKeyColumn = QString::fromLatin1(p.keyColumn);
    m_activeArchiveDelete = archiveDeleteCallback(p.list);
    applyArchivePageVisibility(page);
    applyArchiveLoadVisibility(page);
    applyArchiveFollowUpVisibility(page);
    checkFiltruj0Click();
    // Numbering schemes and customers added since the list was built may make longer numbers.
    fitDocumentNumbers(m_activeArchiveGrid, page, CustomerIdents::Loaded);
    alignSelectionWithCurrentRow(m_activeArchiveGrid);
    applyArchiveRowsState();
    applyKsefArchiveButtons(page);
    focusControl(m_activeArchiveGrid);
}

void TFormMain::selectArchiveRow(int row)
{
    TDBGridTav *grid = m_activeArchiveGrid;
    if (!grid || !grid->model())
        return;
    grid->clearSelection();
    if (row < 0 || row >= grid->model()->rowCount())
        return;
    const QModelIndex index = grid->model()->index(row, 0);
    grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                       | QItemSelectionModel::Rows);
}

bool TFormMain::refreshArchiveList()
{
    if (m_activeArchiveList == alNone || !m_sorting || !m_activeArchiveGrid || m_archiveLoading)
        return false;
    bindArchiveGrids();
    auto *model = qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model());
    if (!model)
        return false;
    Dataset *query = model->dataset();
    // A list closed when its lost connection was attached again is read again on the
    // document it stood on, whichever action reads it first.
    const QString kept
        = !query->isActive()
                  && m_archivePageBeforeReattach == m_ui->ZakladkiArchiwum->currentIndex()
              ? m_archiveKeyBeforeReattach
              : QString();
    QString error;
    const bool ok = m_sorting->refresh(m_activeArchiveList, query, &error);
    if (!ok) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::refreshArchiveList ") + error);
        showNumberedMessage(121);
    }
    if (ok && !kept.isEmpty()) {
        m_archiveKeyBeforeReattach.clear();
        m_archivePageBeforeReattach = -1;
        try {
            query->locate(m_activeArchiveKeyColumn, kept);
        } catch (const std::exception &e) {
            if (m_logging)
                m_logging->error(QStringLiteral("TFormMain::refreshArchiveList ")
                                 + QString::fromUtf8(e.what()));
        }
    }
    selectArchiveRow(query->isActive() ? query->currentIndex() : -1);
    return ok;
}

void TFormMain::btnFakturyPRefreshClick()
{
    if (!m_activeArchiveGrid || m_activeArchiveList == alNone)
        return;
    auto *model = qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model());
    Dataset *query = model ? model->dataset() : nullptr;
    const QString key = query && query->isActive() && !query->isEmpty()
                            ? fieldText(query, m_activeArchiveKeyColumn)
                            : m_archiveKeyBeforeReattach;
    // A list that could not be read keeps where it stood for the next refresh.
    if (!refreshArchiveList()) {
        m_archiveKeyBeforeReattach = key;
        m_archivePageBeforeReattach = m_ui->ZakladkiArchiwum->currentIndex();
        return;
    }
    m_archiveKeyBeforeReattach.clear();
    m_archivePageBeforeReattach = -1;
    if (key.isEmpty())
        return;
    // A document that no longer matches leaves the list on its first row, without a message.
    try {
        query->locate(m_activeArchiveKeyColumn, key);
    } catch (const std::exception &e) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnFakturyPRefreshClick ")
                             + QString::fromUtf8(e.what()));
    }
    selectArchiveRow(query->currentIndex());
}

bool TFormMain::attachArchiveList()
{
    TDBGridTav *grid = m_activeArchiveGrid;
    auto *model = grid ? qobject_cast<ArchiveListModel *>(grid->model()) : nullptr;
    QStringList selected;
    if (model)
        for (int row : grid->selectedRowNumbers())
            selected << model->optionalValue(row, m_activeArchiveKeyColumn).toString();
    if (!ConnectionLoss::ensureAttached())
        return false;
    // Attaching again closed the list: it is read again on its document and selection, so
    // the action finds the rows the user chose.
    if (model && !model->dataset()->isActive()) {
        btnFakturyPRefreshClick();
        if (!selected.isEmpty())
            grid->SelectWhere(m_activeArchiveKeyColumn, selected);
    }
    return true;
}

void TFormMain::keepArchiveRowBeforeReattach()
{
    auto *model = m_activeArchiveGrid
                      ? qobject_cast<ArchiveListModel *>(m_activeArchiveGrid->model())
                      : nullptr;
    Dataset *query = model ? model->dataset() : nullptr;
    if (query && query->isActive() && !query->isEmpty()) {
        m_archiveKeyBeforeReattach = fieldText(query, m_activeArchiveKeyColumn);
        m_archivePageBeforeReattach = m_ui->ZakladkiArchiwum->currentIndex();
    }
}

void TFormMain::InvoiceGridTitleClick(int column)
{
    auto *grid = qobject_cast<TDBGridTav *>(sender() ? sender()->parent() : nullptr);
    if (!grid)
        grid = m_activeArchiveGrid;
    if (grid != m_activeArchiveGrid || !m_sorting)
        return;
    if (m_activeArchiveList == alCorrectingNotes || m_activeArchiveList == alNone)
        return;
    if (IFilterPreferences *builder = m_sorting->getPreferences(m_activeArchiveList)) {
        builder->setSortColumn(grid->fieldName(column));
        refreshArchiveList();
    }
}

bool TFormMain::checkGridSelection(bool selectCurrent)
{
    TDBGridTav *grid = nullptr;
    switch (m_ui->ZakladkaMain->currentIndex()) {
    case Archiwum:
        grid = m_activeArchiveGrid;
        break;
    case Sprzedawcy:
        grid = findChild<TDBGridTav *>(QStringLiteral("DBGrid_Sprzedawcy"));
        break;
    case Nabywcy:
        grid = findChild<TDBGridTav *>(QStringLiteral("DBGrid_Kontrahenci"));
        break;
    case Towary:
        grid = findChild<TDBGridTav *>(QStringLiteral("DBGrid_Towary"));
        break;
    default:
        return false;
    }
    if (!grid || !grid->model())
        return false;
    if (selectCurrent && grid->currentIndex().isValid())
        grid->selectionModel()->select(grid->currentIndex(), QItemSelectionModel::Select
                                                                 | QItemSelectionModel::Rows);
    if (!grid->selectedRowNumbers().isEmpty())
        return true;
    showNumberedMessage(111);
    return false;
}

QString TFormMain::foundRecordsText(int count, const QString &searchText)
{
    // A list that could not be read (count -1: the server away) found nothing either way;
    // the loss itself is told by its own message.
    if (searchText.isEmpty() || count < 0)
        return QString();
    if (count == 0)
        return QStringLiteral("Brak rekordów z szukanym hasłem: ") + QLatin1Char('"') + searchText
               + QLatin1Char('"');
    const QString found = QStringLiteral("Znaleziono ") + QString::number(count);
    if (count == 1)
        return found + QStringLiteral(" rekord");
    // 2 to 4 take "rekordy" after every ten but the teens: 22, 103, 1534 too, 12 to 14 not.
    const int lastDigit = count % 10;
    const int lastTwo = count % 100;
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
        return found + QStringLiteral(" rekordy");
    return found + QStringLiteral(" rekordów");
}

namespace {

// The table of a list whose rows carry a paid mark; empty for the others.
QString paidMarkTable(int list)
{
    switch (list) {
    case alFaktury:
        return QStringLiteral("FAKTURY");
    case alZbiorcze:
        return QStringLiteral("ZBIORCZE");
    case alFakturyProforma:
        return QStringLiteral("FAKTURY_PROFORMA");
    case alZakupowe:
        return QStringLiteral("ZAKUPOWE");
    case alFakturyZal:
        return QStringLiteral("FAKTURY_ZAL");
    case alFakturyExpo:
        return QStringLiteral("FAKTURY_EXPO");
    case alFakturyZagr:
        return QStringLiteral("FAKTURY_ZAGR");
    case alZlecenia:
        return QStringLiteral("ZLECENIA");
    case alInvoiceAdvance:
        return QStringLiteral("INVOICE_ADVANCE");
    default:
        return QString();
    }
}

} // namespace

void TFormMain::checkZaplacona0MouseUp()
{
    const bool ticked = m_ui->checkZaplacona0->isChecked();
    TDBGridTav *grid = m_activeArchiveGrid;
    auto *model = grid ? qobject_cast<ArchiveListModel *>(grid->model()) : nullptr;
    TFormDatabase *module = dataModule();
    const QString table = paidMarkTable(m_activeArchiveList);
    if (!model || !model->dataset()->isActive() || grid->selectedRowNumbers().isEmpty() || !module
        || !module->isConnected() || table.isEmpty()) {
        // Nothing is stored, so the box shows again what is stored.
        showPaidMarkOfSelectedRow(m_activeArchiveGrid, m_ui->checkZaplacona0);
        return;
    }
    if (ticked)
        showAnnouncement(this, 22, m_iniFile);
    // The mark covers what the list showed: the rows as read go with it, and it is written
    // only while they are stored so.
    const auto shownField = [model](int row, const char *field) -> std::optional<QVariant> {
        const QString name = QString::fromLatin1(field);
        if (!model->hasField(name))
            return std::nullopt;
        return model->optionalValue(row, name);
    };
    QList<HandPaidMark::ShownRow> rows;
    QStringList numbers;
    for (int row : grid->selectedRowNumbers()) {
        HandPaidMark::ShownRow shown;
        shown.number = model->optionalValue(row, QStringLiteral("NR_FAKTURY")).toString();
        const QVariant flag = model->optionalValue(row, QStringLiteral("ZAPLACONA"));
        shown.paid = !flag.isNull() && flag.toInt() == 0;
        shown.left = shownField(row, "DO_ZAPLATY");
        shown.gross = shownField(row, "BRUTTO");
        shown.leftAtIssue = shownField(row, "POZOSTALO");
        rows << shown;
        numbers << shown.number;
    }
    // The mark is written past the data sets: a connection lost meanwhile is attached again
    // first (the rows as read are taken above), or the loss is told and nothing is written.
    if (!ConnectionLoss::ensureAttached()) {
        showPaidMarkOfSelectedRow(m_activeArchiveGrid, m_ui->checkZaplacona0);
        return;
    }
    QHash<QString, HandPaidMark::Step> &ticks = m_handPaidTicks[table];
    const HandPaidMark::Outcome outcome
        = HandPaidMark::apply(module->connection(0), table, rows, ticked, ticks);
    switch (outcome.kind) {
    case HandPaidMark::Outcome::Stored:
        for (const QString &number : std::as_const(numbers))
            ticks.remove(number);
        ticks.insert(outcome.steps);
        break;
    case HandPaidMark::Outcome::Changed:
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::checkZaplacona0MouseUp the paid mark "
                                            "of %1 was not changed: the document changed since "
                                            "the list was read")
                                 .arg(outcome.changedNumber.trimmed()));
    {
        const Information message = getMessageInformation(231, QString());
        showMessageBox(message.first,
                       message.second + QLatin1Char(' ') + outcome.changedNumber.trimmed());
        break;
    }
    case HandPaidMark::Outcome::Failed:
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::checkZaplacona0MouseUp the paid mark "
                                            "was not stored: ")
                             + outcome.failure.cause);
        showSaveFailure(outcome.failure);
        break;
    }
    // The list is read again, so it shows what is stored now (what the mark covers, or what
    // changed), and the rows stay selected, so a mark can be taken back at once.
    btnFakturyPRefreshClick();
    grid->SelectWhere(QStringLiteral("NR_FAKTURY"), numbers);
    showPaidMarkOfSelectedRow(m_activeArchiveGrid, m_ui->checkZaplacona0);
    grid->viewport()->update();
}

void TFormMain::sbtnNotatka1Click()
{
    if (!checkGridSelection(true))
        return;
    TDBGridTav *grid = nullptr;
    int kind = 0;
    QString key = QStringLiteral("IDENT");
    switch (m_ui->ZakladkaMain->currentIndex()) {
    case Archiwum:
        grid = m_activeArchiveGrid;
        key = m_activeArchiveKeyColumn;
        break;
    case Sprzedawcy:
        grid = findChild<TDBGridTav *>(QStringLiteral("DBGrid_Sprzedawcy"));
        kind = 1;
        break;
    case Nabywcy:
        grid = findChild<TDBGridTav *>(QStringLiteral("DBGrid_Kontrahenci"));
        kind = 2;
        break;
    case Towary:
        grid = findChild<TDBGridTav *>(QStringLiteral("DBGrid_Towary"));
        kind = 3;
        break;
    default:
        return;
    }
    ReleasePtr<IMemoBox> memo(createMemoBox(grid, kind, key));
    TFormMemoBox dialog(this, memo.get());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The note is written through the list's own transaction: kept at once, not when the
    // program ends.
    DataAccessI::commitDatabase(0);
    // The shown list reloads on its current row, so the new note's icon appears.
    switch (m_ui->ZakladkaMain->currentIndex()) {
    case Archiwum:
        btnFakturyPRefreshClick();
        break;
    case Sprzedawcy:
        btnRefreshSprzedawcowClick();
        break;
    case Nabywcy:
        btnRefreshNabycowClick();
        break;
    case Towary:
        btnRefreshTowaryClick();
        break;
    default:
        break;
    }
}
