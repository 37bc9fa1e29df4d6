/*
 * Lets the user choose envelope options and the parties to print, then runs the job as a preview
 * or a print. The dialog works in two ways: setParties() shows the sender and receiver boxes,
 * while setEnvelopeList() takes ready pairs and shows their number. Each output uses the list if
 * it has pairs, else the chosen parties, and reads the options afresh from the controls. Control
 * states are loaded in the constructor and saved in done(), so either setter must be called after
 * construction and before exec().
 */
#include "TFormEnvelopeF.h"

#include "LocalPrinters.h"
#include "ui_TFormEnvelopeF.h"

#include <FormUtilities.h>
#include <Group.h>
#include <Purchaser.h>
#include <TBitBtnTav.h>
#include <TCheckBoxTav.h>
#include <TComboBoxTav.h>
#include <TRadioGroupTav.h>
#include <TSpeedButtonTav.h>
#include <Vendor.h>

#include <QLabel>

namespace {

// Loading and saving must use the same section; renaming it would lose the states already stored.
const QString kSection = QStringLiteral("Koperty");

// Each pair owns its sender, so one vendor printed to many receivers needs a new Sender every
// time.
std::unique_ptr<Envelope::Sender> senderOf(const Vendor &vendor)
{
    auto sender = std::make_unique<Envelope::Sender>();
    vendor.fillEnvelopeSender(*sender);
    return sender;
}

} // namespace

TFormEnvelopeF::TFormEnvelopeF(QWidget *owner, IIniFile *iniFile)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormEnvelopeF>())
    , m_iniFile(iniFile)
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    m_ui->pnlParties->hide();
    m_ui->printedEnvelopesInfo->hide();
    // The printers are listed before the saved states are loaded, so that a remembered printer has
    // an item to match.
    LocalPrinters::load(m_ui->cbbDrukarka);
    if (m_iniFile)
        loadControlStates(this, m_iniFile, kSection);
    connect(m_ui->btnPodgladSmall, &QAbstractButton::clicked, this,
            &TFormEnvelopeF::btnPodgladSmallClick);
    connect(m_ui->btnDrukujSmall, &QAbstractButton::clicked, this,
            &TFormEnvelopeF::btnDrukujSmallClick);
    connect(m_ui->sbtnAnuluj, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_ui->cbbGrupy, &TComboBoxTav::OnExit, this, &TFormEnvelopeF::cbbGrupyExit);
    connect(m_ui->cbbGrupy, &TComboBoxTav::OnSelect, this, &TFormEnvelopeF::cbbGrupyExit);
}

TFormEnvelopeF::~TFormEnvelopeF() = default;

void TFormEnvelopeF::done(int result)
{
    // m_saved keeps a repeated done() from saving twice.
    if (!m_saved && m_iniFile) {
        m_saved = true;
        saveControlStates(this, m_iniFile, kSection);
    }
    QDialog::done(result);
}

void TFormEnvelopeF::setParties(const QString &vendorIdent, const QString &purchaserIdent,
                                const QString &groupName)
{
    m_ui->pnlParties->show();
    Vendor::fillIdentCombo(m_ui->cbbNadawca, true);
    m_ui->cbbNadawca->setCurrentIndex(m_ui->cbbNadawca->findText(vendorIdent, Qt::MatchFixedString));
    fillGroupCombo(1, m_ui->cbbGrupy, true);
    const int group = m_ui->cbbGrupy->findText(groupName, Qt::MatchFixedString);
    // An unknown group falls back to the first item, whereas an unknown vendor above gives -1 and
    // leaves no sender selected.
    m_ui->cbbGrupy->setCurrentIndex(group >= 0 ? group : 0);
    // cbbGrupyExit() carries the current text over its refill, so the receiver is set first. A
    // combo that is not editable ignores a text it has no item for, hence the second lookup once
    // the list is filled.
    m_ui->cbbOdbiorca->setCurrentText(purchaserIdent);
    cbbGrupyExit();
    const int customer = m_ui->cbbOdbiorca->findText(purchaserIdent, Qt::MatchFixedString);
    if (customer >= 0)
        m_ui->cbbOdbiorca->setCurrentIndex(customer);
    // An empty list is what makes output() use the chosen parties.
    m_list.clear();
}

void TFormEnvelopeF::setEnvelopeList(Envelope::PersonsList list)
{
    // The dialog now owns the pairs and keeps them after an output, so a preview can be followed
    // by a print.
    m_list = std::move(list);
    m_ui->printedEnvelopesInfo->setText(QStringLiteral("Liczba wybranych kopert: ")
                                        + QString::number(m_list.size()));
    m_ui->printedEnvelopesInfo->show();
}

void TFormEnvelopeF::cbbGrupyExit()
{
    // Read before the refill replaces the items. The lookup ignores case; a receiver who is not in
    // the new group gives -1, so none stays selected.
    const QString kept = m_ui->cbbOdbiorca->currentText();
    Purchaser::fillIdentCombo(m_ui->cbbOdbiorca, m_ui->cbbGrupy->currentText(), true);
    const int index = m_ui->cbbOdbiorca->findText(kept, Qt::MatchFixedString);
    m_ui->cbbOdbiorca->setCurrentIndex(index);
}

void TFormEnvelopeF::readOptions(Envelope::Data &job) const
{
    job.printerName = m_ui->cbbDrukarka->currentText();
    job.printCountry = m_ui->chkKraj->isChecked();
    job.printLogo = m_ui->chkLogo->isChecked();
    job.traySettings = m_ui->chkPodajnik->isChecked();
    job.showPrinterSettings = m_ui->chkUstawienia->isChecked();
    // The radio buttons must stand in the order of Envelope::Data::format; an index outside 0 to 3
    // finds no template and nothing is printed.
    job.format = m_ui->RadioGroupEnvelopeType->ItemIndex();
}

void TFormEnvelopeF::output(int mode)
{
    if (!m_list.empty())
        outputList(mode);
    else
        outputChosenParties(mode);
}

void TFormEnvelopeF::outputList(int mode)
{
    Envelope::Data job;
    job.list = &m_list;
    readOptions(job);
    printEnvelopeJob(this, job, mode);
}

void TFormEnvelopeF::outputChosenParties(int mode)
{
    auto vendor = SmartRef<Vendor>::adopt(new Vendor());
    vendor->load(m_ui->cbbNadawca->currentText(), false);
    Envelope::PersonsList list;
    // Loads one receiver and pairs it with a fresh copy of the sender data; the vendor itself is
    // loaded only once, above.
    const auto append = [&](const QString &ident) {
        auto purchaser = SmartRef<Purchaser>::adopt(new Purchaser());
        purchaser->load(ident, true);
        auto person = std::make_unique<Envelope::Person>();
        purchaser->fillEnvelopePerson(*person);
        list.emplace_back(senderOf(*vendor), std::move(person));
    };
    // The label for all purchasers stands for every ident in the box, that is, those of the chosen
    // group. Item 0 is skipped, as are blanks and the label itself: label, A, blank, B gives two
    // envelopes.
    if (m_ui->cbbOdbiorca->currentText() == kAllPurchasersLabel) {
        for (int i = 1; i < m_ui->cbbOdbiorca->count(); ++i) {
            const QString ident = m_ui->cbbOdbiorca->itemText(i);
            if (!ident.isEmpty() && ident != kAllPurchasersLabel)
                append(ident);
        }
    } else {
        append(m_ui->cbbOdbiorca->currentText());
    }
    Envelope::Data job;
    // The job only points to this local list, so it must not be used after this method returns.
    job.list = &list;
    readOptions(job);
    printEnvelopeJob(this, job, mode);
}

void showEnvelopeDialog(QWidget *owner, IIniFile *iniFile, const QString &vendorIdent,
                        const QString &purchaserIdent, const QString &groupName)
{
    TFormEnvelopeF dialog(owner, iniFile);
    // Set after the constructor has loaded the saved states, so the given parties replace
    // remembered ones.
    dialog.setParties(vendorIdent, purchaserIdent, groupName);
    dialog.exec();
}

void showEnvelopeListDialog(QWidget *owner, IIniFile *iniFile, Envelope::PersonsList list)
{
    TFormEnvelopeF dialog(owner, iniFile);
    // Moved because the pairs hold unique_ptrs and can't be copied. The party boxes stay hidden,
    // as the constructor left them.
    dialog.setEnvelopeList(std::move(list));
    dialog.exec();
}
