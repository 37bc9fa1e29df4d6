// The documents tab's side documents: cash-in vouchers, payment demands, accounting and
// correcting notes opened for the selected rows, and the output of the note and voucher lists.

#include "TFormMain.h"

#include "ui_TFormMain.h"

#include <CashRegisterReceipt.h>
#include <ConnectionLoss.h>
#include <CorrectingNote.h>
#include <DataAccess.h>
#include <FakturyPrintSettings.h>
#include <ILogging.h>
#include <InformationWindows.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <QuestionCatalogue.h>
#include <SideDocumentEntry.h>
#include <TBitBtnTav.h>
#include <TDBGridTav.h>
#include <TFormAccountingNoteArchive.h>
#include <TFormCorrectingNote.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <QAction>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace {

// These numbers serve both as tab indexes of ZakladkiArchiwum and as arguments of archiveGrid, so
// moving a tab in the form means changing the number here.
constexpr int kBasicPage = 0;
constexpr int kPurchasePage = 4;
constexpr int kAdvancePage = 6;
constexpr int kNotesPage = 9;
constexpr int kKpPage = 10;

// Reads the current row, which need not be among the selected ones. A missing grid, model or
// current row gives an empty string, so callers test isEmpty once for all these cases.
QString rowText(TDBGridTav *grid, const QString &column)
{
    if (!grid || !grid->model() || !grid->currentIndex().isValid())
        return QString();
    return grid->currentFieldText(column).trimmed();
}

// The column's values of the selected rows, in the list's order.
QStringList selectedKeys(TDBGridTav *grid, const QString &column)
{
    QStringList keys;
    // A column the grid does not have gives a negative index, and the caller then gets an empty
    // list, the same answer as for no selected rows.
    const int field = grid && grid->model() ? grid->fieldColumn(column) : -1;
    if (field < 0)
        return keys;
    QList<int> rows = grid->selectedRowNumbers();
    // Puts the rows in list order whatever order the selection reports: rows 7, 2, 5 become 2, 5,
    // 7. Callers that take only the first key rely on this to get the topmost selected row.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        keys << grid->model()->index(row, field).data(Qt::EditRole).toString().trimmed();
    return keys;
}

} // namespace

// Expects a layout that already ends with a stretch: each button goes in just before the last
// item, so the order of the calls below is the order from left to right. The object names matter,
// because the visibility and menu code finds the buttons by them.
void TFormMain::buildSideDocumentButtons(QWidget *panel, QBoxLayout *layout)
{
    const auto button = [&](const char *name, const char *text) {
        auto *b = new TBitBtnTav(panel);
        b->setObjectName(QString::fromLatin1(name));
        // The captions hold Polish letters encoded as UTF-8, which fromLatin1 would garble. The
        // object names are plain ASCII, so Latin-1 is enough for them.
        b->setText(QString::fromUtf8(text));
        // Before the stretch that ends the row.
        layout->insertWidget(layout->count() - 1, b);
        return b;
    };
    auto *cash = button("btnKasa", "Kasa / KP");
    auto *demand = button("btnWezwanie", "Windykacja");
    auto *advanceDemand = button("btnWezwanieZaliczkowe", "Windykacja");
    auto *accountingNote = button("btnNotaKsiegowa", "Nota księgowa");
    auto *correctingNote = button("btnNotaKorygujaca", "Nota korygująca");
    connect(cash, &QAbstractButton::clicked, this, &TFormMain::btnKasaClick);
    connect(demand, &QAbstractButton::clicked, this, &TFormMain::btnWezwanieClick);
    connect(advanceDemand, &QAbstractButton::clicked, this, &TFormMain::btnWezwanieZaliczkoweClick);
    connect(accountingNote, &QAbstractButton::clicked, this, &TFormMain::btnNotaKsiegowaClick);
    connect(correctingNote, &QAbstractButton::clicked, this, &TFormMain::btnNotaKorygujacaClick);

    // The button is the menu's parent, which ties their lifetimes together and lets
    // btnNotaKsiegowaClick find the menu among the button's children.
    auto *menu = new QMenu(accountingNote);
    menu->setObjectName(QStringLiteral("MenuNotaKsiegowa"));
    QAction *create = menu->addAction(QStringLiteral("nowa"));
    create->setObjectName(QStringLiteral("nowa1"));
    QAction *archive = menu->addAction(QStringLiteral("archiwum"));
    archive->setObjectName(QStringLiteral("archiwum3"));
    connect(create, &QAction::triggered, this, &TFormMain::nowa1Click);
    connect(archive, &QAction::triggered, this, &TFormMain::archiwum3Click);

    // The basic list's pop-up menu offers the payment demand too.
    if (auto *popup = archiveGrid(kBasicPage)->findChild<QMenu *>(QStringLiteral("pmArchive"))) {
        // The item shares the button's slot, so both work on the same selected rows. The menu must
        // be attached to the grid before this method runs, otherwise the item is not added.
        QAction *item = popup->addAction(QStringLiteral("Windykacja"));
        connect(item, &QAction::triggered, this, &TFormMain::btnWezwanieClick);
    }
}

// Expects the index of the page being shown. Buttons are looked up by name, so one that has not
// been built is skipped without an error.
void TFormMain::applySideDocumentButtonVisibility(int page)
{
    const auto show = [this](const char *name, bool visible) {
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(name)))
            w->setVisible(visible);
    };
    show("btnKasa", page == kBasicPage);
    show("btnWezwanie", page == kBasicPage);
    show("btnWezwanieZaliczkowe", page == kAdvancePage);
    show("btnNotaKsiegowa", page == kBasicPage);
    // One button serves two pages. Its slot looks at the current tab to tell a purchase invoice
    // from a basic one, so only the caption and the hint change here.
    show("btnNotaKorygujaca", page == kBasicPage || page == kPurchasePage);
    if (auto *b = findChild<QAbstractButton *>(QStringLiteral("btnNotaKorygujaca"))) {
        const bool purchase = page == kPurchasePage;
        b->setText(purchase ? QStringLiteral("Nota Korygująca")
                            : QStringLiteral("Nota korygująca"));
        // The empty text on the other page is needed to remove the purchase hint left from an
        // earlier visit.
        b->setToolTip(purchase ? QStringLiteral("Wystaw notę korygującą do faktury zakupowej")
                               : QString());
    }
}

// Works on the current row of the basic list alone, even when several rows are selected. With no
// current row or an empty number it ends before touching the print settings.
void TFormMain::btnKasaClick()
{
    TDBGridTav *grid = archiveGrid(kBasicPage);
    const QString number = rowText(grid, QStringLiteral("NR_FAKTURY"));
    if (number.isEmpty())
        return;
    m_printSettings->setCopies(1);
    // The voucher's save marks the document paid when its vouchers cover what is left.
    if (showCashVoucherForDocument(this, number))
        m_ui->checkZaplacona0->setChecked(true);
    // Runs whatever the voucher call returned, so the list is read again even when the paid box
    // was not ticked.
    btnFakturyPRefreshClick();
    // While the server is away the vouchers' page stays as it is: nothing could be counted.
    if (!ConnectionLoss::isLost())
        m_ui->ZakladkiArchiwum->setTabVisible(
            kKpPage, DataAccessI::exists(QStringLiteral("SELECT FIRST 1 1 FROM KP")));
}

// Hands over every selected row of the basic list, and an empty selection goes on as an empty
// list. The closing false sets this call apart from the advance list's, which passes true.
void TFormMain::btnWezwanieClick()
{
    showPaymentDemandForDocuments(
        this, m_printSettings, m_mailService, m_configuration, m_iniFile, m_logging,
        placeOfIssueText(), selectedKeys(archiveGrid(kBasicPage), QStringLiteral("NR_FAKTURY")),
        false);
}

void TFormMain::btnWezwanieZaliczkoweClick()
{
    showPaymentDemandForDocuments(
        this, m_printSettings, m_mailService, m_configuration, m_iniFile, m_logging,
        placeOfIssueText(), selectedKeys(archiveGrid(kAdvancePage), QStringLiteral("NR_FAKTURY")),
        true);
}

// Opens the menu at the button's lower left corner. QMenu::popup takes screen coordinates, hence
// mapToGlobal: for a button 30 pixels high the point (0, 30) is translated.
void TFormMain::btnNotaKsiegowaClick()
{
    auto *b = findChild<QWidget *>(QStringLiteral("btnNotaKsiegowa"));
    auto *menu = b ? b->findChild<QMenu *>(QStringLiteral("MenuNotaKsiegowa")) : nullptr;
    if (menu)
        menu->popup(b->mapToGlobal(QPoint(0, b->height())));
}

void TFormMain::nowa1Click()
{
    TDBGridTav *grid = archiveGrid(kBasicPage);
    const QString vendor = rowText(grid, QStringLiteral("ID_SPRZEDAWCY"));
    const QString purchaser = rowText(grid, QStringLiteral("ID_KONTRAHENTA"));
    // One known party is enough to open the note: an empty vendor with a filled purchaser goes on,
    // and message 85 appears only when both are empty.
    if (vendor.isEmpty() && purchaser.isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    showAccountingNoteForDocument(this, m_printSettings, vendor, purchaser);
}

void TFormMain::archiwum3Click()
{
    showAccountingNoteArchive(this, m_printSettings);
}

void TFormMain::btnNotaKorygujacaClick()
{
    // The current tab decides both which grid is read and which kind of note is opened, so the
    // slot needs no argument from the button.
    const bool purchase = m_ui->ZakladkiArchiwum->currentIndex() == kPurchasePage;
    TDBGridTav *grid = archiveGrid(purchase ? kPurchasePage : kBasicPage);
    // Asks for a selection, but the number below comes from the current row: with three rows
    // selected, one note is opened.
    if (!grid || grid->selectedRowNumbers().isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    showCorrectingNoteForDocument(this, m_printSettings,
                                  rowText(grid, QStringLiteral("NR_FAKTURY")), purchase);
    // While the server is away the notes' page stays as it is: nothing could be counted.
    if (!ConnectionLoss::isLost())
        m_ui->ZakladkiArchiwum->setTabVisible(
            kNotesPage, DataAccessI::exists(QStringLiteral("SELECT FIRST 1 1 FROM FAKTURY_NOTY")));
}

// Finds the edit by name and gives an empty text when the form has none, so the payment demand
// calls need no check of their own.
QString TFormMain::placeOfIssueText() const
{
    auto *edit = findChild<QLineEdit *>(QStringLiteral("edtSetPlaceOfIssue"));
    return edit ? edit->text() : QString();
}

// Branches on mode: 6 opens the current note in its form, 3 mails the selected notes, 0 prepares
// the first selected one, and other values prepare each selected note, after a confirmation when
// there are several.
void TFormMain::outputCorrectingNotes(int mode)
{
    TDBGridTav *grid = archiveGrid(kNotesPage);
    QStringList numbers = selectedKeys(grid, QStringLiteral("NR_NOTY"));
    if (numbers.isEmpty()) {
        showNumberedMessage(111);
        return;
    }
    // The note lives on the stack, so the form can use the pointer only until the call returns.
    // The list is refreshed even when the load failed.
    if (mode == 6) {
        CorrectingNote note(m_printSettings);
        if (note.load(rowText(grid, QStringLiteral("NR_NOTY")), true))
            showCorrectingNoteForm(this, m_printSettings, &note);
        btnFakturyPRefreshClick();
        return;
    }
    if (mode == 3) {
        // Notes of several issuers cannot go from one account: the user is warned, and it
        // goes on.
        if (numbers.size() > 1)
            showNumberedMessage(123);
        mailSideDocuments(numbers, numbers.size() > 1, [this](const QString &number) {
            MailedSideDocument mailed;
            auto note = std::make_unique<CorrectingNote>(m_printSettings);
            // A failed load returns the structure without a report, which is how the mailing
            // routine can tell that there is nothing to send.
            if (!note->load(number, true))
                return mailed;
            mailed.issuerIdent = note->getVendor()->getIdent();
            mailed.customerAddress = note->getPurchaser()->getSendingEmail();
            mailed.customerIdent = note->getPurchaser()->getIdent();
            // The move comes last because it leaves the local pointer null, so the idents and the
            // address have to be read before it.
            mailed.report = std::move(note);
            return mailed;
        });
        return;
    }
    // The keys are in list order, so this keeps the topmost selected note and skips the
    // confirmation.
    if (mode == 0)
        numbers = {numbers.constFirst()};
    else if (numbers.size() > 1 && !confirmSelectedRows(mode, int(numbers.size())))
        return;
    // Each number gets a fresh note, and one that fails to load does not stop the rest.
    for (const QString &number : std::as_const(numbers)) {
        CorrectingNote note(m_printSettings);
        if (note.load(number, true))
            note.prepare(mode, 0);
    }
}

void TFormMain::outputKpReceipts(int mode)
{
    TDBGridTav *grid = archiveGrid(kKpPage);
    QStringList ids = selectedKeys(grid, QStringLiteral("ID"));
    if (ids.isEmpty()) {
        showNumberedMessage(85);
        return;
    }
    if (mode == 3) {
        // Used twice over: with false while the parties are compared, and with true when the
        // vouchers are loaded for mailing.
        const auto load = [](const QString &id, bool tell) {
            MailedSideDocument mailed;
            auto voucher = std::make_unique<CashRegisterReceipt>();
            if (!voucher->load(id, tell))
                return mailed;
            mailed.issuerIdent = voucher->getVendor()->getIdent();
            mailed.customerAddress = voucher->getPurchaser()->getSendingEmail();
            mailed.customerIdent = voucher->getPurchaser()->getIdent();
            mailed.report = std::move(voucher);
            return mailed;
        };
        // Vouchers name their parties through the documents they pay: all of one issuer, or
        // message 137; several customers get a message each.
        bool differentCustomers = false;
        QString issuer;
        QString customer;
        // A single voucher skips the comparison. Otherwise each is measured against the first
        // issuer found: issuers A, A, B stop at the third with message 137, before anything is
        // mailed. Customers K, L, K under one issuer only set the flag.
        for (int i = 0; i < ids.size() && ids.size() > 1; ++i) {
            // A voucher that cannot be loaded takes no part in the comparison but stays in ids, so
            // it is tried again when mailing.
            const MailedSideDocument voucher = load(ids.at(i), false);
            if (!voucher.report)
                continue;
            if (issuer.isEmpty()) {
                issuer = voucher.issuerIdent;
                customer = voucher.customerIdent;
            } else if (voucher.issuerIdent != issuer) {
                showNumberedMessage(137);
                return;
            } else if (voucher.customerIdent != customer) {
                differentCustomers = true;
            }
        }
        // The wrapper holds load by reference, so it must not be called after this method has
        // returned.
        mailSideDocuments(ids, differentCustomers,
                          [&load](const QString &id) { return load(id, true); });
        return;
    }
    // As with the notes, mode 0 takes the topmost selected voucher unasked, while other modes ask
    // first when there are several.
    if (mode == 0)
        ids = {ids.constFirst()};
    else if (ids.size() > 1 && !confirmSelectedRows(mode, int(ids.size())))
        return;
    for (const QString &id : std::as_const(ids)) {
        CashRegisterReceipt voucher;
        if (voucher.load(id, true))
            voucher.prepare(mode, 0);
    }
}
