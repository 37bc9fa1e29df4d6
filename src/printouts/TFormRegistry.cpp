/*
 * Asks for the period and parties of a VAT register and previews it on request. The constructor
 * sets defaults before connecting signals; the first show then restores the saved period and fills
 * both party lists. Period and date changes meet in DTP_Change, which keeps the two dates in order
 * with signals blocked. Closing goes through done, which saves the control states once.
 */
#include "TFormRegistry.h"

#include "Registry.h"
#include "TFormReports.h"
#include "ui_TFormRegistry.h"

#include <Customcontrolslogic.h>
#include <FormUtilities.h>
#include <IIniFile.h>
#include <Purchaser.h>
#include <TBitBtnTav.h>
#include <TComboBoxTav.h>
#include <TDateTimePickerTav.h>
#include <TLabelTav.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <QLocale>
#include <QSignalBlocker>

namespace {

const QString kSection = QStringLiteral("Register");
// Serves both as the index in cbbOkresRejestr and as the preset number given to setPeriodPreset,
// so the order of the combo items must match the presets.
constexpr int kAllPeriods = 10;

} // namespace

TFormRegistry::TFormRegistry(QWidget *owner, int kind, IIniFile *iniFile)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormRegistry>())
    , m_iniFile(iniFile)
    , m_kind(kind)
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    if (kind == 1) {
        m_ui->lblSprzedawca->setText(QStringLiteral("Nabywca"));
        m_ui->lblKontrahent->setText(QStringLiteral("Sprzedawca"));
        setWindowTitle(QStringLiteral("Rejestr zakupów"));
    }
    // The month names of the date pickers are Polish whatever the system's language.
    for (QDateEdit *picker :
         {static_cast<QDateEdit *>(m_ui->DTP_OdKiedy), static_cast<QDateEdit *>(m_ui->DTP_DoKiedy)})
        picker->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    // Set before the connections below, so these defaults do not trigger the change handlers while
    // the dialog is still being built.
    m_ui->cbbOkresRejestr->setCurrentIndex(kAllPeriods);
    setPeriodPreset(kAllPeriods, m_ui->DTP_OdKiedy, m_ui->DTP_DoKiedy);
    m_ui->DTP_DoKiedy->setDate(currentDate());

    connect(m_ui->cbbOkresRejestr, &TavComboBox::OnChange, this,
            &TFormRegistry::cbbOkresRejestrChange);
    connect(m_ui->DTP_OdKiedy, &QDateEdit::dateChanged, this,
            [this] { DTP_Change(m_ui->DTP_OdKiedy); });
    connect(m_ui->DTP_DoKiedy, &QDateEdit::dateChanged, this,
            [this] { DTP_Change(m_ui->DTP_DoKiedy); });
    connect(m_ui->btnRejestr, &QAbstractButton::clicked, this, &TFormRegistry::btnRejestrClick);
    connect(m_ui->btnZamknij, &QAbstractButton::clicked, this, &QDialog::reject);
}

TFormRegistry::~TFormRegistry() = default;

void TFormRegistry::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs FormShow for the first show only; a repeat would refill the lists and drop the chosen
    // parties.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// QDialog sends accept, reject and the window's close button through here, so one override covers
// each way out.
void TFormRegistry::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TFormRegistry::FormShow()
{
    if (m_iniFile)
        loadControlStates(this, m_iniFile, kSection);
    // Restoring the period sets its dates; so does the default when nothing was kept.
    cbbOkresRejestrChange();
    Vendor::fillIdentCombo(m_ui->cbbSprzedawca, false);
    // An empty customer stands for all customers.
    Purchaser::fillIdentCombo(m_ui->cbbNabywca, QStringLiteral("-- wszyscy --"), true);
    m_ui->cbbNabywca->setCurrentIndex(0);
}

void TFormRegistry::cbbOkresRejestrChange()
{
    const int period = m_ui->cbbOkresRejestr->currentIndex();
    {
        // Both dates are set before the order of the two is checked.
        const QSignalBlocker blockFrom(m_ui->DTP_OdKiedy);
        const QSignalBlocker blockTo(m_ui->DTP_DoKiedy);
        setPeriodPreset(period, m_ui->DTP_OdKiedy, m_ui->DTP_DoKiedy);
        // "Wszystkie" reaches today: a register of days to come has no rows.
        if (period == kAllPeriods)
            m_ui->DTP_DoKiedy->setDate(currentDate());
    }
    // The blockers above have ended but swallowed the dateChanged signals, so the order check has
    // to be called by hand.
    DTP_Change(m_ui->DTP_OdKiedy);
}

void TFormRegistry::DTP_Change(QDateEdit *changed)
{
    // Moving the other picker would emit dateChanged and re-enter this method with that picker as
    // the changed one.
    const QSignalBlocker blockFrom(m_ui->DTP_OdKiedy);
    const QSignalBlocker blockTo(m_ui->DTP_DoKiedy);
    keepDateRangeOrdered(m_ui->DTP_OdKiedy, m_ui->DTP_DoKiedy, changed);
}

// The register lives only for this call, and the dialog stays open, so another choice can be
// previewed straight away.
void TFormRegistry::btnRejestrClick()
{
    Registry registry(m_kind, m_ui->DTP_OdKiedy->date(), m_ui->DTP_DoKiedy->date(),
                      m_ui->cbbSprzedawca->currentText().trimmed(),
                      m_ui->cbbNabywca->currentText().trimmed());
    registry.prepare(omPreview, pkSingle);
}

void TFormRegistry::FormClose()
{
    // A second call of done would otherwise save the states again.
    if (m_closed)
        return;
    m_closed = true;
    if (m_iniFile)
        saveControlStates(this, m_iniFile, kSection);
}

void showRegistryDialog(QWidget *owner, IIniFile *iniFile, int kind)
{
    TFormRegistry dialog(owner, kind, iniFile);
    dialog.exec();
}
