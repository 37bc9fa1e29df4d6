#include "TFormPaymentDemand.h"
#include "ui_TFormPaymentDemand.h"

#include <Converter.h>
#include <DatasetModel.h>
#include <FormUtilities.h>
#include <IIniFile.h>
#include <IMailService.h>
#include <InputDialogs.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <PaymentDemand.h>
#include <PaymentDemandRows.h>
#include <PartyPrintRecords.h>
#include <Purchaser.h>
#include <TFormDatabase.h>
#include <TFormMailServiceConfig.h>
#include <TFormReports.h>
#include <TableIndex.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <QCloseEvent>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <limits>
#include <iterator>

namespace {

const QString iniSection = QStringLiteral("Wezwanie");

struct Column
{
    const char *field;
    const char *title;
    int width;
};

const Column gridColumns[] = {{"NR_FAKTURY", "Numer", 80},         {"DATA_WYST", "Data wystawienia", 96},
                              {"BRUTTO", "Brutto", 80},            {"POZOSTALO", "Pozostało", 80},
                              {"DATA_OD", "Termin płatności", 90}, {"KWOTA", "Odsetki", 50}};

} // namespace

TFormPaymentDemand::TFormPaymentDemand(QWidget *owner, FakturyPrintSettings *printSettings,
                                       IMailService *mailService, IConfiguration *configuration,
                                       IIniFile *ini, ILogging *logger,
                                       const QString &placeOfIssue)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormPaymentDemand>())
    , m_vendor(SmartRef<Vendor>::adopt(new Vendor))
    , m_purchaser(SmartRef<Purchaser>::adopt(new Purchaser))
    , m_mailService(mailService)
    , m_printSettings(printSettings)
    , m_configuration(configuration)
    , m_ini(ini)
    , m_logger(logger)
    , m_placeOfIssue(placeOfIssue)
{
    m_ui->setupUi(this);
    setFixedSize(size());
    m_baseWidth = width();
    // A long name of a firm wraps instead of running past the box.
    m_ui->lblDluznik->setWordWrap(true);
    m_ui->lblWierzyciel->setWordWrap(true);
    // Room the window gains goes to the list of invoices.
    m_ui->grid8->setColumnStretch(0, 1);
    m_ui->MemoPrzypomnienie->setPlainText(overdueReminderText());
    m_ui->MemoWezwanie->setPlainText(
        QStringLiteral("W razie stwierdzenia braku wpłaty w określonym powyżej terminie - sprawa "
                       "zostanie skierowana na drogę postępowania sądowego, a następnie "
                       "egzekucyjnego, co narazi Państwa na dodatkowe koszty. "));
    // One paragraph each: the memo and the letter wrap them at their own width, so no
    // sentence breaks where a fixed line end once stood.
    m_ui->MemoNotaOdsetkowa->setPlainText(
        QStringLiteral("Wymienioną sumę prosimy przekazać na nasz rachunek bankowy w ciągu 7 dni "
                       "od daty otrzymania niniejszego pisma."));
    connect(m_ui->btnPodglad, &QPushButton::clicked, this, &TFormPaymentDemand::btnPodgladClick);
    connect(m_ui->btnDrukuj, &QPushButton::clicked, this, &TFormPaymentDemand::btnDrukujClick);
    connect(m_ui->btnPDF, &QPushButton::clicked, this, &TFormPaymentDemand::btnPDFClick);
    connect(m_ui->btnEmail, &QPushButton::clicked, this, &TFormPaymentDemand::btnEmailClick);
    connect(m_ui->btnZamknij, &QPushButton::clicked, this, &TFormPaymentDemand::btnZamknijClick);
    connect(m_ui->edtOdsetkiProcent, &QLineEdit::textEdited, this,
            &TFormPaymentDemand::edtOdsetkiProcentChange);
    connect(m_ui->DataDo, &QDateEdit::dateChanged, this, &TFormPaymentDemand::Calculate);
    connect(m_ui->DataPlatnosci, &QDateEdit::dateChanged, this, &TFormPaymentDemand::Calculate);
    connect(m_ui->checkShowInterest, &QCheckBox::clicked, this,
            &TFormPaymentDemand::checkShowInterestClick);
    setUpGrid();
}

TFormPaymentDemand::~TFormPaymentDemand()
{
    FormClose();
}

void TFormPaymentDemand::setUpGrid()
{
    Dataset *table = getDatabaseTable(TableIndexes::WZ);
    if (!table)
        return;
    m_model = new DatasetModel(table, this);
    m_ui->DBGrid1->setModel(m_model);
    m_ui->DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void TFormPaymentDemand::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TFormPaymentDemand::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFormPaymentDemand::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_model) {
        m_ui->DBGrid1->setModel(nullptr);
        delete m_model;
        m_model = nullptr;
    }
    emptyDemandTable();
    // The reminder's text proposed for invoices not all past their due date is this letter's
    // only: the text the user keeps for reminders goes back unless it was edited here.
    if (m_proposedReminder
        && m_ui->MemoPrzypomnienie->toPlainText() == reminderText(*m_proposedReminder))
        m_ui->MemoPrzypomnienie->setPlainText(m_keptReminder);
    // Nor does the demand page the user keeps for the next letter change for it.
    if (m_keptPage >= 0) {
        m_ui->PageControl1->setTabVisible(m_keptPage, true);
        m_ui->PageControl1->setCurrentIndex(m_keptPage);
    }
    // Only what was loaded is saved back: a window refused before it was set up holds the
    // defaults, which must not replace the user's rate and texts.
    if (m_ini && m_statesLoaded)
        saveControlStates(this, m_ini, iniSection);
}

void TFormPaymentDemand::calculateInterest()
{
    const DemandCalculation result
        = calculateDemandInterest(m_ui->edtOdsetkiProcent->text(), m_ui->DataDo->date(),
                                  m_interestNote, m_ui->checkShowInterest->isChecked());
    if (!result.ok) {
        // The rows and the total keep what they held.
        showMessageBox(mtWarning, result.error);
        return;
    }
    m_total = double(result.totalGrosze) / 100.0;
    // Shown as the letter prints it, thousands apart.
    m_ui->edtRazem->setText(formatNumber(m_total, 2));
    QStringList unnamed;
    for (const QString &number : result.withoutDueDate) {
        if (!m_namedWithoutDueDate.contains(number))
            unnamed << number;
    }
    if (!unnamed.isEmpty()) {
        m_namedWithoutDueDate << unnamed;
        showMessageBox(mtInformation,
                       QStringLiteral("Faktury bez terminu płatności nie mają naliczonych "
                                      "odsetek: %1")
                           .arg(unnamed.join(QStringLiteral(", "))));
    }
    if (m_ui->DBGrid1->model()) {
        m_ui->DBGrid1->Refresh();
        // The interest just counted may be wider than what the column held.
        if (m_model)
            fitGridColumns();
    }
}

std::unique_ptr<PaymentDemand> TFormPaymentDemand::buildReport()
{
    const int kind = m_ui->PageControl1->currentIndex();
    QString text;
    if (kind == 0)
        text = m_ui->MemoPrzypomnienie->toPlainText();
    else if (kind == 1)
        text = m_ui->MemoWezwanie->toPlainText();
    else if (kind == 2)
        text = m_ui->MemoNotaOdsetkowa->toPlainText();
    return std::make_unique<PaymentDemand>(
        m_printSettings, m_vendor.get(), m_purchaser.get(), m_ui->checkShowInterest->isChecked(),
        m_ui->checkFinal->isChecked(), m_placeOfIssue, formatFixed(m_total, 2), m_currencyText,
        m_ui->edtOdsetkiProcent->text(), kind, text, m_ui->DataPlatnosci->date());
}

void TFormPaymentDemand::output(int mode)
{
    buildReport()->prepare(mode, pkSingle);
}

void TFormPaymentDemand::btnPodgladClick()
{
    output(omPreview);
}

void TFormPaymentDemand::btnDrukujClick()
{
    output(omPrint);
}

void TFormPaymentDemand::btnPDFClick()
{
    output(omPdf);
}

void TFormPaymentDemand::btnEmailClick()
{
    if (!m_mailService)
        return;
    // The issuer's templates of a reminder, a demand and an interest note follow the page.
    static const int mailKinds[] = {MailPaymentTermPassed, MailPaymentDemand, MailInterestNote};
    const int page = m_ui->PageControl1->currentIndex();
    if (page < 0 || page >= int(std::size(mailKinds)))
        return;
    MailServiceSenderData sender;
    m_vendor->fillMailSenderData(sender, mailKinds[page]);
    // The issuer's reminder says the payment term has passed: a reminder of invoices not all
    // past it says what it is instead.
    if (page == 0 && m_due != DemandDue::Overdue) {
        sender.subject = m_due == DemandDue::Mixed
                             ? QStringLiteral("Przypomnienie o płatności")
                             : QStringLiteral("Przypomnienie o terminie płatności");
        // <NR> names every invoice of the letter.
        const bool several = m_model && m_model->rowCount() > 1;
        const QString invoices = several ? QStringLiteral("faktury") : QStringLiteral("fakturę");
        sender.body
            = m_due == DemandDue::DueToday
                  ? QStringLiteral("Przypominamy, że dziś upływa termin płatności za %1 nr <NR>.")
                        .arg(invoices)
              : m_due == DemandDue::NotYetDue
                  ? QStringLiteral("Przypominamy o zbliżającym się terminie płatności za %1 nr "
                                   "<NR>.")
                        .arg(invoices)
                  : QStringLiteral("Przypominamy o płatności za faktury nr <NR>; części z nich "
                                   "termin płatności już minął.");
    }
    const QString receiver = m_purchaser->getSendingEmail();
    if (!showMailDialog(this, m_mailService, m_configuration, m_ini, m_logger, sender, false,
                        MailDocument, receiver))
        return;
    TProgressBarForm *progress = showProgressForm(this, QStringLiteral("Trwa wysyłanie..."));
    std::unique_ptr<PaymentDemand> report = buildReport();
    // The letter goes where the dialog says: it proposed the customer's address, and an
    // address the user typed there instead is the one meant.
    m_mailService->sendDocument(report.get(), QStringLiteral("0"), QStringLiteral("0"));
    report.reset();
    closeProgressForm(progress);
}

void TFormPaymentDemand::btnZamknijClick()
{
    reject();
}

void TFormPaymentDemand::edtOdsetkiProcentChange()
{
    const int cursor = m_ui->edtOdsetkiProcent->cursorPosition();
    const QString filtered = filterNumberInput(m_ui->edtOdsetkiProcent->text(), true);
    if (filtered != m_ui->edtOdsetkiProcent->text()) {
        m_ui->edtOdsetkiProcent->setText(filtered);
        m_ui->edtOdsetkiProcent->setCursorPosition(std::min(cursor, int(filtered.size())));
    }
    calculateInterest();
}

void TFormPaymentDemand::Calculate()
{
    // Both dates run this: the deadline always follows the counted-to date, so a deadline
    // picked by hand is replaced at once.
    {
        const QSignalBlocker blocker(m_ui->DataPlatnosci);
        m_ui->DataPlatnosci->setDate(deadline());
    }
    calculateInterest();
}

QDate TFormPaymentDemand::deadline() const
{
    const QDate weekLater = m_ui->DataDo->date().addDays(7);
    return m_latestDueDate.isValid() && m_latestDueDate > weekLater ? m_latestDueDate
                                                                    : weekLater;
}

void TFormPaymentDemand::checkShowInterestClick()
{
    const bool shown = m_ui->checkShowInterest->isChecked();
    if (m_model) {
        m_ui->DBGrid1->setColumnHidden(m_ui->DBGrid1->fieldColumn(QStringLiteral("KWOTA")),
                                       !shown);
    }
    calculateInterest();
    if (m_model)
        fitGridColumns();
}

void TFormPaymentDemand::fitGridColumns()
{
    TDBGridTav *grid = m_ui->DBGrid1;
    QHeaderView *header = grid->horizontalHeader();
    // Every column holds its title and its widest text whole (a number such as
    // "114/11/2026/WARSZTAT", an amount in millions), with the cell's margins.
    const int margins
        = 2 * grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 12;
    // A letter lists a few invoices: all of them are read before they are measured.
    while (m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    int needed = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        int width = header->sectionSizeHint(c);
        for (const Column &column : gridColumns)
            if (grid->fieldName(c).compare(QLatin1String(column.field), Qt::CaseInsensitive) == 0)
                width = std::max(width, column.width);
        for (int row = 0; row < m_model->rowCount(); ++row)
            width = std::max(width, grid->fontMetrics().horizontalAdvance(
                                        m_model->index(row, c).data(Qt::DisplayRole).toString())
                                        + margins);
        grid->setColumnWidth(c, width);
        needed += width;
    }
    // The window grows as far as the screen lets it so that no column starts past the grid's
    // edge; the last one takes what is left over.
    header->setStretchLastSection(true);
    needed += 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width()
              + (grid->verticalHeader()->isVisible() ? grid->verticalHeader()->sizeHint().width()
                                                      : 0);
    // The window's frame, known once it is shown; a guess for the border before.
    const int frame = isVisible() ? frameGeometry().width() - width() : 16;
    QRect room(0, 0, std::numeric_limits<int>::max() / 2, 0);
    if (const QScreen *place = screen())
        room = place->availableGeometry();
    const int widest = room.width() - frame;
    grid->setMinimumWidth(needed);
    layout()->invalidate();
    int wanted = std::max(m_baseWidth, layout()->totalMinimumSize().width());
    if (wanted > widest) {
        // The screen is too narrow for every column: the list scrolls sideways.
        grid->setMinimumWidth(std::max(0, needed - (wanted - widest)));
        wanted = std::max(m_baseWidth, widest);
    }
    const int left = frameGeometry().left();
    setFixedWidth(wanted);
    // A window grown while open moves left as far as it must to stay on the screen.
    if (isVisible() && left + wanted + frame > room.right() + 1)
        move(std::max(room.left(), room.right() + 1 - wanted - frame), y());
}

bool preparePaymentDemand(TFormPaymentDemand *window, const QStringList &numbers,
                          bool advanceList)
{
    if (!window)
        return false;
    if (numbers.isEmpty()) {
        showNumberedMessage(85);
        return false;
    }
    QList<DemandInvoice> rows;
    QStringList missing;
    if (!readDemandInvoices(numbers, advanceList, rows, missing)) {
        showNumberedMessage(65);
        return false;
    }
    if (!missing.isEmpty() || rows.isEmpty()) {
        showNumberedMessage(56);
        return false;
    }
    // Every check comes before the scratch table is touched.
    const DemandInvoice &first = rows.first();
    if (!window->m_vendor->load(first.vendorIdent, true)
        || !window->m_purchaser->load(first.purchaserIdent, true))
        return false;
    if (const int refusal = checkDemandInvoices(rows, advanceList)) {
        showNumberedMessage(refusal);
        return false;
    }
    if (!fillDemandTable(rows, advanceList, currentDate()))
        return false;

    auto &ui = *window->m_ui;
    if (window->m_ini) {
        loadControlStates(window, window->m_ini, iniSection);
        window->m_statesLoaded = true;
    }
    const double firstRemaining = advanceList ? first.remaining : remainingAfterVouchers(first);
    window->m_interestNote = first.unpaid == 0 || first.remaining == 0 || firstRemaining == 0;
    window->setWindowTitle(translateText(window->m_interestNote
                                             ? QStringLiteral("Nota odsetkowa")
                                             : QStringLiteral("Wezwanie do zapłaty")));
    if (window->m_interestNote) {
        ui.PageControl1->setTabVisible(0, false);
        ui.PageControl1->setTabVisible(1, false);
        ui.PageControl1->setTabVisible(2, true);
        ui.PageControl1->setCurrentIndex(2);
        ui.checkShowInterest->setEnabled(false);
        ui.checkShowInterest->setChecked(true);
        ui.checkFinal->setEnabled(false);
        ui.checkFinal->setChecked(false);
    } else {
        ui.PageControl1->setTabVisible(2, false);
        if (ui.PageControl1->currentIndex() == 2)
            ui.PageControl1->setCurrentIndex(1);
        ui.checkShowInterest->setEnabled(true);
        ui.checkShowInterest->setChecked(false);
        ui.checkFinal->setEnabled(true);
        ui.checkFinal->setChecked(true);
    }
    ui.lblDluznik->setText(window->m_purchaser->getDisplayName());
    ui.lblWierzyciel->setText(window->m_vendor->getDisplayName());
    window->m_currencyText
        = first.currency == QLatin1String("PLN") ? QStringLiteral("zł") : first.currency;
    // An invoice is overdue only once its due date has passed: a letter about one that is
    // not is no final demand and no demand at all, it never asks for payment before the
    // invoice does, and a reminder speaks of the coming due date, not of arrears.
    const QDate today = currentDate();
    QStringList notOverdue;
    QList<QDate> dueDates;
    window->m_latestDueDate = QDate();
    for (const DemandInvoice &row : rows) {
        dueDates << row.dueDate;
        if (!row.dueDate.isValid())
            continue;
        if (!window->m_latestDueDate.isValid() || row.dueDate > window->m_latestDueDate)
            window->m_latestDueDate = row.dueDate;
        if (row.dueDate >= today)
            notOverdue << QStringLiteral("%1 (termin płatności %2)")
                              .arg(row.number, formatDateDots(row.dueDate));
    }
    window->m_due = demandDueState(dueDates, today);
    {
        const QSignalBlocker blockDeadline(ui.DataPlatnosci);
        const QSignalBlocker blockCountedTo(ui.DataDo);
        ui.DataDo->setDate(today);
        ui.DataPlatnosci->setDate(window->deadline());
    }
    window->m_proposedReminder.reset();
    if (!window->m_interestNote && !notOverdue.isEmpty()) {
        ui.checkFinal->setChecked(false);
        window->m_keptPage = ui.PageControl1->currentIndex();
        ui.PageControl1->setTabVisible(1, false);
        ui.PageControl1->setCurrentIndex(0);
        // The reminder's usual text speaks of arrears; one the user wrote stays.
        const QString kept = ui.MemoPrzypomnienie->toPlainText();
        if (kept.trimmed() == overdueReminderText().trimmed()) {
            window->m_keptReminder = kept;
            window->m_proposedReminder = window->m_due;
            ui.MemoPrzypomnienie->setPlainText(reminderText(window->m_due));
        }
        showMessageBox(mtInformation,
                       QStringLiteral("Termin płatności nie minął, faktura nie jest zaległa: "
                                      "%1.\nTermin zapłaty w piśmie nie jest wcześniejszy niż "
                                      "termin płatności faktury, a pismo nie jest ostatecznym "
                                      "wezwaniem. Wezwanie do zapłaty można wystawić dopiero "
                                      "po terminie płatności, więc pismo jest przypomnieniem "
                                      "o terminie.")
                           .arg(notOverdue.join(QStringLiteral(", "))));
    } else if (!window->m_interestNote) {
        ui.PageControl1->setTabVisible(1, true);
    }
    // The deadline asks for the interest only in an interest note; a reminder or a demand
    // asks for the amounts left.
    ui.Label5->SetCaption(window->m_interestNote ? QStringLiteral("Termin płatności odsetek")
                                                 : QStringLiteral("Termin uregulowania płatności"));
    if (window->m_model) {
        for (int c = 0; c < window->m_model->columnCount(); ++c) {
            const QString field = ui.DBGrid1->fieldName(c);
            bool shown = false;
            for (const Column &column : gridColumns) {
                if (field.compare(QLatin1String(column.field), Qt::CaseInsensitive) == 0) {
                    // In the interface's language, as the rest of the window.
                    window->m_model->setHeaderData(
                        c, Qt::Horizontal, translateText(QString::fromUtf8(column.title), false));
                    shown = true;
                }
            }
            ui.DBGrid1->setColumnHidden(c, !shown);
        }
        // The columns in the order of the list above.
        QHeaderView *header = ui.DBGrid1->horizontalHeader();
        for (int i = 0; i < int(std::size(gridColumns)); ++i)
            if (const int c = ui.DBGrid1->fieldColumn(QLatin1String(gridColumns[i].field)); c >= 0)
                header->moveSection(header->visualIndex(c), i);
    }
    window->checkShowInterestClick();
    return true;
}
