/*
 * Offers the open advance invoices, shows the details of the selected one and loads the accepted
 * one into the issue tab. Changes of the filter, the period or the dates run through refresh,
 * which refills the list, selects its first row and queries that row's details anew. Which of two
 * tables is read depends on a switch in the issue tab, asked at each use and not remembered. The
 * accepted number is written through a reference held since construction, so the caller's string
 * must outlive the dialog.
 */
#include "TFormZaliczkowa.h"

#include "TIssueTab.h"
#include "ui_TFormZaliczkowa.h"

#include <Converter.h>
#include <DataAccess.h>
#include <FormUtilities.h>
#include <InvoiceAdvance.h>
#include <LegacyAdvanceInvoice.h>
#include <MessageCatalogue.h>

#include <QShowEvent>

namespace {

// A party's company name, or its surname without one.
QString partyName(const QString &table, const QString &ident)
{
    if (ident.isEmpty())
        return QString();
    // The table name is joined into the text because a placeholder can stand only for a value; the
    // calls in this file pass fixed names. The ident goes in as a parameter.
    DataAccessI::Ptr cursor
        = DataAccessI::openQueryAccess(58,
                                       QStringLiteral("SELECT FIRMA, NAZWISKO FROM ") + table
                                           + QStringLiteral(" WHERE IDENT = :ID"),
                                       false, {{QStringLiteral("ID"), ident}});
    if (!cursor || cursor->eof())
        return QString();
    const QString company = cursor->getString(QStringLiteral("FIRMA")).trimmed();
    // A company name of blanks only is trimmed to nothing, so the surname is shown for it as well.
    return company.isEmpty() ? cursor->getString(QStringLiteral("NAZWISKO")).trimmed() : company;
}

} // namespace

AdvanceSummary readAdvanceSummary(bool legacy, const QString &number)
{
    // An empty number, a failed query and an invoice that is not found all return this untouched
    // summary. showAdvanceInfo recognises the case by the empty number.
    AdvanceSummary summary;
    if (number.isEmpty())
        return summary;
    const QString table
        = legacy ? QStringLiteral("FAKTURY_ZAL") : QStringLiteral("INVOICE_ADVANCE");
    // The two tables name the column of the preceding invoice differently. The alias POPRZEDNI in
    // the query evens this out, so the reading below needs one set of names.
    const QString chain = legacy ? QStringLiteral("NR_POD") : QStringLiteral("NR_POPRZEDNI");
    DataAccessI::Ptr cursor = DataAccessI::openQueryAccess(
        58,
        QStringLiteral("SELECT NR_FAKTURY, ") + chain
            + QStringLiteral(
                " AS POPRZEDNI, KONCOWA, DATA_WYST, ID_SPRZEDAWCY, ID_KONTRAHENTA FROM ")
            + table + QStringLiteral(" WHERE NR_FAKTURY = :NR"),
        false, {{QStringLiteral("NR"), number}});
    if (!cursor || cursor->eof())
        return summary;
    summary.number = cursor->getString(QStringLiteral("NR_FAKTURY")).trimmed();
    summary.previous = cursor->getString(QStringLiteral("POPRZEDNI")).trimmed();
    summary.final = cursor->getInt(QStringLiteral("KONCOWA"), false);
    summary.issueDate = serialToDate(cursor->getDate(QStringLiteral("DATA_WYST")));
    const QString vendor = cursor->getString(QStringLiteral("ID_SPRZEDAWCY")).trimmed();
    const QString purchaser = cursor->getString(QStringLiteral("ID_KONTRAHENTA")).trimmed();
    // The idents are already copied out, so the cursor can be let go before partyName opens
    // queries of its own with the same first argument, 58.
    cursor.reset();
    summary.vendor = partyName(QStringLiteral("SPRZEDAWCY"), vendor);
    summary.purchaser = partyName(QStringLiteral("KONTRAHENCI"), purchaser);
    return summary;
}

TFormZaliczkowa::TFormZaliczkowa(QWidget *owner, TIssueTab *tab, bool pattern, QString &target,
                                 bool final)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint)
    , m_ui(std::make_unique<Ui::TFormZaliczkowa>())
    , m_tab(tab)
    , m_pattern(pattern)
    , m_target(target)
{
    m_ui->setupUi(this);
    m_ui->lblRodzaj->setText(final ? QStringLiteral("Faktura zaliczkowa końcowa")
                                   : QStringLiteral("Faktura zaliczkowa kontynuacja"));
    // Chosen before the signals are connected, so it starts no refresh; FormShow turns the preset
    // into dates later.
    m_ui->cbbOkresZaliczkowe->setCurrentIndex(10);
    FormCreate();
    connect(m_ui->chkFiltruj, &QAbstractButton::clicked, this, &TFormZaliczkowa::chkFiltrujClick);
    connect(m_ui->cbbOkresZaliczkowe, &QComboBox::currentIndexChanged, this,
            &TFormZaliczkowa::cbbOkresZaliczkoweChange);
    connect(m_ui->dtpOd, &QDateEdit::dateChanged, this, &TFormZaliczkowa::refresh);
    connect(m_ui->dtpDo, &QDateEdit::dateChanged, this, &TFormZaliczkowa::refresh);
    connect(m_ui->lstListaFaktur, &QListWidget::itemClicked, this,
            &TFormZaliczkowa::lstListaFakturClick);
    connect(m_ui->lstListaFaktur, &QListWidget::itemDoubleClicked, this,
            &TFormZaliczkowa::lstListaFakturDblClick);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TFormZaliczkowa::btnOkClick);
    connect(m_ui->btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

TFormZaliczkowa::~TFormZaliczkowa() = default;

bool TFormZaliczkowa::legacyGeneration() const
{
    // Without a tab the switch counts as clear, which selects INVOICE_ADVANCE.
    return m_tab && m_tab->isKsefPatternTicked();
}

void TFormZaliczkowa::FormCreate()
{
    m_ui->tabControlArchiwalne->addTab(legacyGeneration() ? QStringLiteral("Zaliczkowe KSeF")
                                                          : QStringLiteral("Zaliczkowe"));
}

void TFormZaliczkowa::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // std::exchange sets the flag and returns its old value in one step. The first show fills the
    // list; a later one, after a hide for instance, leaves the user's filter and selection alone.
    if (!std::exchange(m_shown, true))
        FormShow();
}

void TFormZaliczkowa::FormShow()
{
    refresh();
    cbbOkresZaliczkoweChange();
}

void TFormZaliczkowa::refresh()
{
    fillAdvanceList();
    if (m_ui->lstListaFaktur->count() > 0)
        m_ui->lstListaFaktur->setCurrentRow(0);
    // Setting the row in code emits no itemClicked, so the details are shown by this call. An
    // empty list has current row -1, for which the fields are just cleared.
    showAdvanceInfo(m_ui->lstListaFaktur->currentRow());
}

void TFormZaliczkowa::cbbOkresZaliczkoweChange()
{
    {
        // Unblocked, each of the two dates would emit dateChanged and refill the list, the first
        // time with a half-set period. The blockers end with the inner block, and one refresh
        // follows with both dates in place.
        const QSignalBlocker from(m_ui->dtpOd);
        const QSignalBlocker to(m_ui->dtpDo);
        setPeriodPreset(m_ui->cbbOkresZaliczkowe->currentIndex(), m_ui->dtpOd, m_ui->dtpDo);
    }
    refresh();
}

void TFormZaliczkowa::chkFiltrujClick()
{
    refresh();
    const bool on = m_ui->chkFiltruj->isChecked();
    for (QWidget *w :
         {static_cast<QWidget *>(m_ui->GroupBox2), static_cast<QWidget *>(m_ui->dtpOd),
          static_cast<QWidget *>(m_ui->dtpDo), static_cast<QWidget *>(m_ui->cbbOkresZaliczkowe)})
        w->setEnabled(on);
}

void TFormZaliczkowa::lstListaFakturClick()
{
    showAdvanceInfo(m_ui->lstListaFaktur->currentRow());
}

void TFormZaliczkowa::lstListaFakturDblClick()
{
    btnOkClick();
}

void TFormZaliczkowa::fillAdvanceList()
{
    const bool byDate = m_ui->chkFiltruj->isChecked();
    if (legacyGeneration())
        InvoiceAdvanceLegacy::fillOpenAdvances(m_ui->lstListaFaktur, byDate, m_ui->dtpOd->date(),
                                               m_ui->dtpDo->date());
    else
        InvoiceAdvance::fillOpenAdvances(m_ui->lstListaFaktur, byDate, m_ui->dtpOd->date(),
                                         m_ui->dtpDo->date());
}

void TFormZaliczkowa::showAdvanceInfo(int entry)
{
    m_ui->edtNumerFaktury->clear();
    m_ui->edtDataWystawienia->clear();
    m_ui->edtSprzedawca->clear();
    m_ui->edtNabywca->clear();
    // This beginning survives only for a final advance, where a word is added to it; the other two
    // kinds replace the whole text.
    m_ui->edtRodzaj->setText(QStringLiteral("Faktura zaliczkowa - "));
    if (entry < 0 || entry >= m_ui->lstListaFaktur->count())
        return;
    const AdvanceSummary summary
        = readAdvanceSummary(legacyGeneration(), m_ui->lstListaFaktur->item(entry)->text());
    if (summary.number.isEmpty())
        return;
    m_ui->edtNumerFaktury->setText(summary.number);
    // The order of the tests matters: an invoice without a predecessor is shown as the first one
    // even if its final flag is set. With a predecessor, flag 1 gives "Faktura zaliczkowa -
    // końcowa" and flag 0 gives "kontynuacja".
    if (summary.previous.isEmpty())
        m_ui->edtRodzaj->setText(QStringLiteral("pierwsza"));
    else if (summary.final > 0)
        m_ui->edtRodzaj->setText(m_ui->edtRodzaj->text() + QStringLiteral("końcowa"));
    else
        m_ui->edtRodzaj->setText(QStringLiteral("kontynuacja"));
    m_ui->edtDataWystawienia->setText(formatDateDots(summary.issueDate));
    m_ui->edtSprzedawca->setText(summary.vendor);
    m_ui->edtNabywca->setText(summary.purchaser);
}

void TFormZaliczkowa::btnOkClick()
{
    QListWidgetItem *item = m_ui->lstListaFaktur->currentItem();
    // With nothing selected, as in an empty list, the dialog stays open and the caller's text is
    // not touched.
    if (!item) {
        showNumberedMessage(51);
        return;
    }
    // Both results are written only here, so cancelling leaves the caller's values as they were.
    m_pattern = legacyGeneration();
    m_target = item->text();
    if (m_tab) {
        m_tab->loadAdvanceInvoiceIntoIssueTab(m_target, m_pattern);
        m_tab->updatePaidInAndKsefPattern();
    }
    accept();
}
