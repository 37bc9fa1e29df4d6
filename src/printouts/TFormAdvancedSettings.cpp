/*
 * Loads the printout switches from an AdvancedSettingsLogic into check boxes and writes them back
 * when the dialog ends. The constructor fills the boxes, and done() stores them before Qt closes
 * the window. The logic object is borrowed and may be null: the boxes then keep the state the form
 * was designed with and nothing is saved.
 */
#include "TFormAdvancedSettings.h"

#include "AdvancedSettingsLogic.h"
#include "ui_TFormAdvancedSettings.h"

#include <QCloseEvent>

TFormAdvancedSettings::TFormAdvancedSettings(QWidget *owner, AdvancedSettingsLogic *logic)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormAdvancedSettings>())
    , m_logic(logic)
{
    m_ui->setupUi(this);
    m_ui->chbPodatekOdWartoscDodanej->setText(
        QStringLiteral("faktura unijna/eksportowa: \"Podatek od wartości...\""));
    m_ui->chbPodatekOdWartoscDodanej->setToolTip(
        QStringLiteral("Odznaczenie usunie z faktury unijnej zdanie \"Podatek od wartości "
                       "dodanej (VAT) będzie rozliczony przez nabywcę.\" oraz jego angielski "
                       "odpowiednik \"Value Added Tax (VAT) will be paid by buyer.\""));
    // Fixed single border, sized to the longest caption.
    setFixedSize(sizeHint());
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    FormCreate();
}

TFormAdvancedSettings::~TFormAdvancedSettings() = default;

void TFormAdvancedSettings::FormCreate()
{
    if (!m_logic)
        return;
    m_ui->checkPrintPageNumber->setChecked(m_logic->isPrintPageNumber());
    m_ui->checkDrukujOpisTowaru->setChecked(m_logic->isPrintWareDescription());
    m_ui->checkSwift->setChecked(m_logic->isPrintSwift());
    m_ui->chkCodeNaFakturach->setChecked(m_logic->isWareCodeInsteadOfPkwiu());
    m_ui->chbPodatekOdWartoscDodanej->setChecked(m_logic->isPrintReverseChargeNote());
}

void TFormAdvancedSettings::storeSwitches()
{
    // m_stored lets only the first call through, so a repeated done() neither sets the switches
    // nor saves again.
    if (m_stored || !m_logic)
        return;
    m_stored = true;
    m_logic->setPrintPageNumber(m_ui->checkPrintPageNumber->isChecked());
    m_logic->setPrintWareDescription(m_ui->checkDrukujOpisTowaru->isChecked());
    m_logic->setPrintSwift(m_ui->checkSwift->isChecked());
    m_logic->setWareCodeInsteadOfPkwiu(m_ui->chkCodeNaFakturach->isChecked());
    m_logic->setPrintReverseChargeNote(m_ui->chbPodatekOdWartoscDodanej->isChecked());
    m_logic->save();
}

// OK, Esc and the window's close button all end here: each stores the boxes.
void TFormAdvancedSettings::done(int result)
{
    storeSwitches();
    // The base call ends exec(), so it comes after the boxes have been read and saved.
    QDialog::done(result);
}

void showAdvancedSettingsDialog(QWidget *owner, AdvancedSettingsLogic *logic)
{
    TFormAdvancedSettings dialog(owner, logic);
    // The constructor has already fixed the size, so half of it can be taken off the owner's
    // centre before the dialog is shown. Without an owner Qt chooses the place.
    if (owner)
        dialog.move(owner->geometry().center() - dialog.rect().center());
    dialog.exec();
}
