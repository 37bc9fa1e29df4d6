// The issue tab's currency, exchange rate, payment form and term, and the paid-in switches.
#include "TIssueTab.h"

#include "ui_TIssueTab.h"

#include <ConfigurableListFactory.h>
#include <Converter.h>
#include <CurrenciesF.h>
#include <DocumentItems.h>
#include <FakturyPrintSettings.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <InformationWindows.h>
#include <InputDialogs.h>
#include <MessageCatalogue.h>
#include <Weakmethods.h>

#include <QRegularExpression>

namespace {

// Keeps the currency, rate, payment and paid-in controls in step with the document's currency
// object and the item panel. Choosing a currency, changing a date, downloading rates or loading a
// saved currency all run through cbbCurrencyExit, which sets the code, looks up the rate, rejects
// a table that is too late and redraws the total. Rates come from m_currencies, which may be null
// and is tested before use, while m_items must already exist. The total line reads its rate from
// the currency object, so the object has to be updated before showDocumentTotal runs.
constexpr int CurrencyRateChangeUnavailable = 10;
// Number of the catalogue message whose second part opens the warning built in
// refuseLaterTableRate.
constexpr int msgRateOfDayBeforeUnavailable = 260;

} // namespace

// ---- configurable lists -------------------------------------------------------------------

void TIssueTab::fillFromConfigurableList(int kind, QComboBox *combo)
{
    // Without a configuration there is no settings folder to read from, so the combo keeps its
    // present entries.
    if (!m_configuration)
        return;
    ReleasePtr<IConfigurableList> list
        = createConfigurableList(kind, m_configuration->getSettingsFolder(), m_iniFile);
    if (!list)
        return;
    // Clearing the combo loses the user's choice, so its text is saved first and put back after
    // the refill.
    const QString kept = combo->currentText();
    combo->clear();
    list->fillComboBox(combo);
    if (combo->isEditable()) {
        // An editable combo takes the old text back even when the new list no longer holds it, so
        // a hand-typed value survives a reload.
        combo->setCurrentText(kept);
    } else {
        // A fixed combo can only return to an entry that exists. The match ignores case, and when
        // the entry is gone findText gives -1, which leaves nothing selected.
        const int index = combo->findText(kept, Qt::MatchFixedString);
        combo->setCurrentIndex(index);
    }
}

void TIssueTab::loadSettings()
{
    if (m_logging)
        m_logging->debug(QStringLiteral("TFormMain::loadSettings"));
    fillFromConfigurableList(clPaymentForm, m_ui->cbbSetPaymentForm);
    fillFromConfigurableList(clPaymentDate, m_ui->cbbSetPaymentDate);
}

// Refreshes the item panel's units along with the two payment lists, which loadSettings covers
// alone.
void TIssueTab::reloadConfigurableLists()
{
    loadSettings();
    m_ui->itemsPanel->reloadUnitList();
}

void TIssueTab::runConfigurableListDialog(int kind, QComboBox *combo)
{
    if (!m_configuration)
        return;
    ReleasePtr<IConfigurableList> list
        = createConfigurableList(kind, m_configuration->getSettingsFolder(), m_iniFile);
    // The combo is refilled only when the dialog returns true; otherwise its entries and selection
    // are not touched.
    if (list && showCheckListBoxDialog(this, list.get()))
        fillFromConfigurableList(kind, combo);
}

void TIssueTab::btnConfigPaymentFormClick()
{
    runConfigurableListDialog(clPaymentForm, m_ui->cbbSetPaymentForm);
}

void TIssueTab::btnConfigPaymentDateClick()
{
    runConfigurableListDialog(clPaymentDate, m_ui->cbbSetPaymentDate);
}

// ---- payment form and term ----------------------------------------------------------------

void TIssueTab::cbbSetPaymentFormExit()
{
    // Runs before the gross total is read further down, so that a row still being edited is dealt
    // with first.
    confirmItemRow();
    const QString form = m_ui->cbbSetPaymentForm->currentText();
    // The count test guarantees that index 8, the ninth entry, exists; a shorter list keeps its
    // current term.
    if (form == QStringLiteral("gotówką") && m_ui->cbbSetPaymentDate->count() > 8)
        m_ui->cbbSetPaymentDate->setCurrentIndex(8);
    if (!isIssueTabShown())
        return;
    // Forms that mean the document is already paid. The comparison is exact, including case, so a
    // differently written form counts as unpaid.
    static const QStringList paidForms{QStringLiteral("zapłacono gotówką"),
                                       QStringLiteral("zapłacono przelewem"),
                                       QStringLiteral("kartą płatniczą"),
                                       QStringLiteral("kartą kredytową"),
                                       QStringLiteral("bacs"),
                                       QStringLiteral("paypall")};
    const DocumentTypes &t = types();
    try {
        // A paid form enters the whole gross total as paid, except for type 6. Everything else
        // falls to the next test, which resets the amount to 0 unless advanceKind is 2, where the
        // amount already entered stays. So type 6 with a paid form and advanceKind 0 ends at 0.
        if (paidForms.contains(form) && t.type != 6)
            m_ui->itemsPanel->setAmountPaidIn(m_items->getGrossTotal(false));
        else if (t.advanceKind != 2)
            m_ui->itemsPanel->setAmountPaidIn(0);
        m_ui->itemsPanel->refreshPaidAndRemaining();
    } catch (const std::exception &e) {
        logError(QStringLiteral("TFormMain::cbbSetPaymentFormExit"), QString::fromUtf8(e.what()));
    }
}

// "Dzisiaj" is the day of the document: its issue date, which may be a later day the user
// picked; a due date before the issue date would be overdue the day it is issued.
void TIssueTab::cbbSetPaymentDateExit()
{
    const QString term = m_ui->cbbSetPaymentDate->currentText().trimmed().toLower();
    const QDate issueDate = m_ui->dtSetDateOfIssue->date();
    // The date field starts locked on each exit and is opened again only for the two terms that
    // let the user pick a date.
    m_ui->dtSetPaymentDate->setEnabled(false);
    if (term == QStringLiteral("wybierz datę") || term == QStringLiteral("inne")) {
        // The date itself is left as it was, as a starting point for the user's own choice.
        m_ui->dtSetPaymentDate->setEnabled(true);
    } else if (term == QStringLiteral("w dniu wystawienia")
               || term == QStringLiteral("dzisiaj")
               || term == QStringLiteral("zgodnie z umową")
               || term == QStringLiteral("w dniu dostawy")) {
        // These terms must be tested before the search for "dni" below, because "w dniu
        // wystawienia" and "w dniu dostawy" contain those letters too and would be taken for a
        // number of days.
        m_ui->dtSetPaymentDate->setDate(issueDate);
    } else if (term.contains(QStringLiteral("dni"))) {
        QString compact = term;
        compact.remove(QLatin1Char(' '));
        // Takes what stands before "dni" once spaces are gone: "14 dni" becomes "14dni", then
        // "14", and the due date is the issue date plus 14 days. A term such as "w ciągu 14 dni"
        // leaves "wciągu14", which is no number, so it is logged and the due date stays.
        const QString count = compact.left(compact.indexOf(QStringLiteral("dni")));
        bool ok = false;
        const int days = count.toInt(&ok);
        if (ok)
            m_ui->dtSetPaymentDate->setDate(issueDate.addDays(days));
        else
            logError(QStringLiteral("TFormMain::cbbSetPaymentDateExit"),
                     QStringLiteral("\"") + count + QStringLiteral("\" is not a number of days"));
    }
}

// ---- currency ---------------------------------------------------------------------------------

void TIssueTab::refillCurrencyList()
{
    if (!m_currencies)
        return;
    m_currencies->fillCurrencyItems(
        m_ui->cbbCurrency,
        m_ui->rbEcb->isChecked() ? CurrenciesF::sourceEcb : CurrenciesF::sourceNbp, false);
    // Makes sure some currency is selected when the refill left none; an empty list stays without
    // a selection.
    if (m_ui->cbbCurrency->currentIndex() < 0 && m_ui->cbbCurrency->count() > 0)
        m_ui->cbbCurrency->setCurrentIndex(0);
}

// Loads the rates before the caption and the currency list are filled from them. An exception at
// any step is logged here and does not reach the caller, but the steps after it are skipped.
void TIssueTab::initCurrencies()
{
    try {
        if (!m_currencies)
            return;
        m_currencies->loadAll();
        chkArchivalCurrencyClick();
        m_ui->lblTableExchangeRate->setText(m_currencies->getTableCaption());
        refillCurrencyList();
        if (m_iniFile && m_iniFile->getInt(QStringLiteral("Main"), QStringLiteral("Bank"), 0) == 1)
            m_ui->rbEcb->setChecked(true);
    } catch (const std::exception &e) {
        logError(QStringLiteral("TFormMain::initCurrencies"), QString::fromUtf8(e.what()));
    }
}

void TIssueTab::cbbCurrencyExit()
{
    const QString code = m_ui->cbbCurrency->currentText().toUpper();
    CurrencyF &currency = m_items->getCurrency();
    // The old code and rate have to be read before setCode, since the fallback for an unknown
    // currency compares with them and may restore the rate.
    const QString previousCode = currency.getCodeText(0);
    const double previousRate = currency.getRate();
    currency.setCode(code);
    // PLN needs no table, so it counts as known even when no rates are loaded.
    bool known = code == QStringLiteral("PLN");
    if (m_currencies) {
        const int source
            = m_ui->rbEcb->isChecked() ? CurrenciesF::sourceEcb : CurrenciesF::sourceNbp;
        const bool ofDayBefore = takesNbpRateOfDayBefore();
        QString cause;
        // When the day-before rule does not apply, no table is fetched and tableHad is true, so
        // the refusal further down is skipped.
        const bool tableHad = !ofDayBefore || takeNbpTableBeforeDocumentDate(&cause);
        if (ofDayBefore)
            m_ui->lblTableExchangeRate->setText(m_currencies->getTableCaption());
        // The call stands to the left of the "or" so that it always runs; with the operands
        // swapped, PLN would skip it.
        known = m_currencies->applyToCurrency(currency, source, !isStoredDocument()) || known;
        // Has to follow applyToCurrency, because it judges the table date the currency carries at
        // that point.
        if (!tableHad)
            refuseLaterTableRate(currency, cause);
    }
    if (!known) {
        // The chosen table holds no rate for this currency. The rate of another currency
        // must never stay under the new code: the rate becomes 1 until the user types or
        // downloads it; the same currency keeps the rate it had.
        if (code != previousCode) {
            currency.setMultiplier(1);
            currency.setTable(QString());
            currency.setTableDate(QString());
        }
        currency.setRate(code == previousCode ? previousRate : 1.0);
        showNumberedMessage(116, QStringLiteral("Brak kursu waluty ") + code
                                     + QStringLiteral(" w wybranej tabeli kursów."));
    }
    // Shows the rate only after the lookup, refusal and fallback are finished, so the box matches
    // the currency object.
    m_ui->edtExchangeRate->setText(CurrencyF::rateText(currency.getRate()));
    QPalette palette = m_ui->cbbCurrency->palette();
    palette.setColor(QPalette::Text, code == QStringLiteral("PLN") ? Qt::black : Qt::darkGreen);
    palette.setColor(QPalette::ButtonText,
                     code == QStringLiteral("PLN") ? Qt::black : Qt::darkGreen);
    m_ui->cbbCurrency->setPalette(palette);
    if (m_documentItems)
        confirmItemRow();
    showDocumentTotal();
}

void TIssueTab::showDocumentTotal()
{
    // The currency box sits below the first screen and keeps the last document's choice: the
    // line beside the output buttons says in which currency this document is being issued.
    const CurrencyF &currency = m_items->getCurrency();
    const QString code = m_ui->cbbCurrency->currentText().toUpper();
    // An empty currency box is treated as domestic: no rate is added, and the amount is labelled
    // PLN.
    const bool foreign = !code.isEmpty() && code != QStringLiteral("PLN");
    QString text = translateText(QStringLiteral("Wartość brutto")) + QStringLiteral(": ")
                   + formatNumber(m_items->getGrossTotal(false), 2) + QLatin1Char(' ')
                   + (code.isEmpty() ? QStringLiteral("PLN") : code);
    if (foreign)
        text += QStringLiteral(", ") + translateText(QStringLiteral("kurs")) + QLatin1Char(' ')
                + CurrencyF::rateText(currency.getRate());
    m_ui->lblDocumentTotal->setText(text);
    // The empty style sheet removes the green left by an earlier foreign currency.
    m_ui->lblDocumentTotal->setStyleSheet(foreign ? QStringLiteral("color: darkgreen;")
                                                  : QString());
    QFont font = m_ui->lblDocumentTotal->font();
    font.setBold(true);
    m_ui->lblDocumentTotal->setFont(font);
}

QDate TIssueTab::rateDay() const
{
    // The tax point of a delivery or service done before the invoice is its own date.
    const QDate issue = m_ui->dtSetDateOfIssue->date();
    const QDate delivery = m_ui->dtSetDateOfDeliveryOrService->date();
    // An issue date of the 10th with delivery on the 7th gives the 7th; delivery on the 12th, or
    // an invalid delivery date, gives the 10th.
    return delivery.isValid() && delivery < issue ? delivery : issue;
}

// Decides whether the rate must come from the NBP table before the document's day. The date
// handlers use it too, so that a date change triggers a new lookup only where the date affects the
// rate.
bool TIssueTab::takesNbpRateOfDayBefore()
{
    // A stored document keeps the rate it was issued with; a correction takes the rate of
    // the invoice it corrects.
    return m_currencies && m_ui->rbNbp->isChecked()
           && m_ui->cbbCurrency->currentText().toUpper() != QStringLiteral("PLN")
           && !isStoredDocument() && types().correctionKind == 0;
}

// Returns whether the table now held is the one required for rateDay. After a failure the day is
// remembered, and later calls for it only check the held table without fetching again. They leave
// cause empty, which keeps refuseLaterTableRate from repeating its warning. Another day brings a
// new attempt.
bool TIssueTab::takeNbpTableBeforeDocumentDate(QString *cause)
{
    const QDate day = rateDay();
    // The same failure is told once for the same day, not at every exit of the box.
    if (m_rateTableRefusedFor == day)
        return m_currencies->getTableDate() < formatDateIso(day)
               && m_currencies->getTableDate()
                      == formatDateIso(CurrenciesF::lastWorkingDayBefore(day));
    if (m_currencies->takeNbpTableBefore(day, cause)) {
        // An invalid date means no day is marked as refused, so a later failure will be reported
        // again.
        m_rateTableRefusedFor = QDate();
        return true;
    }
    // Remembers the day before building the text. The reason already in cause is worked into the
    // longer message, so the pointer must not be null.
    m_rateTableRefusedFor = day;
    *cause
        = QStringLiteral("Potrzebna tabela: z dnia ")
          + dashesToDots(reverseDashedParts(formatDateIso(CurrenciesF::lastWorkingDayBefore(day))))
          + QStringLiteral(" (ostatni dzień roboczy przed ")
          + dashesToDots(reverseDashedParts(formatDateIso(day))) + QStringLiteral(").\nPrzyczyna: ")
          + *cause + QLatin1Char('.');
    return false;
}

void TIssueTab::refuseLaterTableRate(CurrencyF &currency, const QString &cause)
{
    const QString day = formatDateIso(rateDay());
    const QString tableDate = currency.getTableDate();
    // ISO date strings sort in date order, so comparing text is enough. For a document day of the
    // 10th, a table of the 7th keeps its rate, while one of the 10th or 11th, or no table date,
    // resets it to 1.
    const bool earlier = !tableDate.isEmpty() && tableDate < day;
    if (!earlier) {
        // A table of the document's day or later must not price it: the rate is typed.
        currency.setRate(1.0);
        currency.setMultiplier(1);
        currency.setTable(QString());
        currency.setTableDate(QString());
    }
    // An empty cause means this day's failure was already reported. The test comes after the
    // reset, so a late rate is removed even when no message appears.
    if (cause.isEmpty())
        return;
    const QString what = earlier
                             ? QStringLiteral("\nKurs pozostał z tabeli z dnia ")
                                   + dashesToDots(reverseDashedParts(tableDate)) + QLatin1Char('.')
                             : QStringLiteral("\nKurs ustawiono na 1: wpisz go ręcznie.");
    const QString text = getMessageInformation(msgRateOfDayBeforeUnavailable, QString()).second
                         + QLatin1Char('\n') + cause + what;
    if (m_logging)
        m_logging->error(QStringLiteral("TIssueTab::cbbCurrencyExit ") + text);
    showMessageBox(mtWarning, text);
}

void TIssueTab::edtExchangeRateExit()
{
    QString text = filterNumberInput(m_ui->edtExchangeRate->text(), true);
    const double rate = parseAmount(text, 6);
    const bool pln = m_ui->cbbCurrency->currentText().toUpper() == QStringLiteral("PLN");
    // Empty, zero and negative input becomes 1, and so does a rate other than 1 for PLN: 4.30
    // typed under PLN turns into 1.
    if (text.isEmpty() || rate <= 0 || (pln && rate != 1.0))
        text = QStringLiteral("1");
    m_ui->edtExchangeRate->setText(text);
    // The text is parsed again because the check above may have replaced it.
    m_items->getCurrency().setRate(parseAmount(text, 6));
    showDocumentTotal();
}

// The choice goes to this document's currency in every case, but to m_currencies only when the
// document is not a stored one, so working on a stored document leaves the shared setting alone.
// The two handlers below follow the same rule.
void TIssueTab::chkPrintExchangeRateClick()
{
    const bool on = m_ui->chkPrintExchangeRate->isChecked();
    m_items->getCurrency().setPrintRate(on);
    if (!isStoredDocument() && m_currencies)
        m_currencies->setPrintRate(on);
}

void TIssueTab::chkTableExchangeRateClick()
{
    const bool on = m_ui->chkTableExchangeRate->isChecked();
    m_items->getCurrency().setPrintTable(on);
    if (!isStoredDocument() && m_currencies)
        m_currencies->setPrintTableNumber(on);
}

void TIssueTab::chkPrintCurrencyPLNClick()
{
    const bool on = m_ui->chkPrintCurrencyPLN->isChecked();
    m_items->getCurrency().setConvertToPln(on);
    if (!isStoredDocument() && m_currencies)
        m_currencies->setPrintSumPln(on);
}

void TIssueTab::chkArchivalCurrencyClick()
{
    const bool archival = m_ui->chkArchivalCurrency->isChecked();
    // The date can be edited only when the archival box is both ticked and enabled, the same
    // condition enableExchangeRateControls applies.
    m_ui->dtExchangeRateDate->setEnabled(archival && m_ui->chkArchivalCurrency->isEnabled());
    if (archival) {
        m_ui->btnDownloadCurrency->setText(QStringLiteral("Pobierz archiwalne kursy"));
    } else {
        // Leaving archival mode puts the date back to today, so an old day does not linger in the
        // locked field.
        m_ui->dtExchangeRateDate->setDate(currentDate());
        m_ui->btnDownloadCurrency->setText(QStringLiteral("Pobierz aktualne kursy"));
    }
}

void TIssueTab::btnDownloadCurrencyClick()
{
    if (!m_currencies)
        return;
    // Disabled while the download runs to keep a second click from starting another, and enabled
    // again whether or not it succeeds. After a failure the caption, list and rate stay as they
    // were.
    m_ui->btnDownloadCurrency->setEnabled(false);
    if (m_currencies->downloadRates(m_ui->chkArchivalCurrency->isChecked(),
                                    m_ui->dtExchangeRateDate->date())) {
        m_ui->lblTableExchangeRate->setText(m_currencies->getTableCaption());
        refillCurrencyList();
        cbbCurrencyExit();
    }
    m_ui->btnDownloadCurrency->setEnabled(true);
}

void TIssueTab::refreshRateForIssueDate()
{
    if (m_suppressRateRefresh)
        return;
    const DocumentTypes &t = types();
    const bool pln = m_ui->cbbCurrency->currentText().toUpper() == QStringLiteral("PLN");
    // Corrections in a foreign currency download the table of the issue date, unless
    // correctionSubtype is 1, which gets only an announcement. The last branch serves
    // non-corrections under the day-before rule, and PLN documents match none of the three.
    if (t.correctionKind != 0 && !pln && t.correctionSubtype != 1) {
        const QDate issueDate = m_ui->dtSetDateOfIssue->date();
        m_ui->chkArchivalCurrency->setChecked(issueDate != currentDate());
        chkArchivalCurrencyClick();
        // chkArchivalCurrencyClick resets the date only when the box is off, so with the box on
        // the issue date must be set here.
        m_ui->dtExchangeRateDate->setDate(issueDate);
        m_ui->btnDownloadCurrency->setEnabled(false);
        if (m_currencies && m_currencies->downloadRates(true, issueDate)) {
            m_ui->lblTableExchangeRate->setText(m_currencies->getTableCaption());
            refillCurrencyList();
            cbbCurrencyExit();
        }
        m_ui->btnDownloadCurrency->setEnabled(true);
    } else if (!pln && t.correctionSubtype == 1) {
        showAnnouncement(this, CurrencyRateChangeUnavailable, m_iniFile);
    } else if (takesNbpRateOfDayBefore()) {
        cbbCurrencyExit();
    }
}

// The delivery date can move rateDay: with issue on the 10th, changing delivery from the 12th to
// the 7th moves it to the 7th and calls for another table.
void TIssueTab::deliveryDateChange()
{
    if (!m_suppressRateRefresh && takesNbpRateOfDayBefore())
        cbbCurrencyExit();
}

void TIssueTab::enableExchangeRateControls(bool on)
{
    for (QWidget *w :
         {static_cast<QWidget *>(m_ui->edtExchangeRate), static_cast<QWidget *>(m_ui->rbNbp),
          static_cast<QWidget *>(m_ui->rbEcb), static_cast<QWidget *>(m_ui->chkArchivalCurrency),
          static_cast<QWidget *>(m_ui->btnDownloadCurrency)})
        w->setEnabled(on);
    // The date field is kept out of the loop because it also depends on the archival box; enabling
    // it with the rest would open it for current rates.
    m_ui->dtExchangeRateDate->setEnabled(on && m_ui->chkArchivalCurrency->isChecked());
}

// Applies a given currency and rate together; if either is empty, nothing changes.
void TIssueTab::setCurrencyAndRate(const QString &currency, const QString &rate)
{
    if (currency.isEmpty() || rate.isEmpty())
        return;
    if (currency == QStringLiteral("zł"))
        m_ui->cbbCurrency->setCurrentIndex(0);
    else
        m_ui->cbbCurrency->setCurrentIndex(
            m_ui->cbbCurrency->findText(currency, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0
                ? m_ui->cbbCurrency->findText(currency, Qt::MatchExactly | Qt::MatchCaseSensitive)
                : m_ui->cbbCurrency->currentIndex());
    // Must come before the given rate is written, because it sets the rate from the table and
    // would overwrite it.
    cbbCurrencyExit();
    m_ui->edtExchangeRate->setText(rate);
    m_items->getCurrency().setRate(parseAmount(rate, 6));
    showDocumentTotal();
}

// Goes to the print settings alone, without the stored-document check that the currency switches
// make.
void TIssueTab::chkPaidLeftClick()
{
    if (m_printSettings)
        m_printSettings->setPrintPaidAndLeft(m_ui->chkPaidLeft->isChecked());
}
