/*
 * Fills the customer form from a Purchaser record, checks what was typed and saves it as a new
 * record. m_purchaser holds the customer as loaded, or an empty one for a new customer; OK builds
 * a second record from the controls, compares the two and saves only when they differ. The
 * register, post code and white list lookups fill controls or show messages but store nothing
 * themselves. For the buyer of a correction, OK first settles which customer the change belongs
 * to. The caller's ident is held by reference, so that string must outlive the dialog.
 */
#include "TFormPurchaser.h"
#include "ui_TFormPurchaser.h"

#include "PartyDialogSupport.h"
#include "WhiteListCheckRunner.h"

#include <AmountInput.h>
#include <Bank.h>
#include <ConfigurableListFactory.h>
#include <Converter.h>
#include <FieldCaption.h>
#include <CountriesCodes.h>
#include <ExternalPrograms.h>
#include <FitToScreen.h>
#include <FormUtilities.h>
#include <IPostCodes.h>
#include <IConfiguration.h>
#include <IdentifierChecks.h>
#include <InformationWindows.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Purchaser.h>
#include <QuestionCatalogue.h>
#include <WhiteListChecker.h>
#include <Weakmethods.h>

#include <QRegularExpressionValidator>

namespace {

// Selects the item equal to the text; no item when the list has none.
void selectItem(QComboBox *combo, const QString &text)
{
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

} // namespace

TFormPurchaser::TFormPurchaser(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                               IIniFile *ini, QString &ident, bool addToFilterGroup)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormPurchaser>())
    , m_configuration(configuration)
    , m_postCodes(postCodes)
    , m_ini(ini)
    , m_ident(ident)
    , m_purchaser(std::make_unique<Purchaser>())
    , m_addToFilterGroup(addToFilterGroup)
{
    m_ui->setupUi(this);
    // The validator lets through digits only but sets no length; whether they form a PESEL is
    // checked when the field is left.
    m_ui->edtPesel->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    m_ui->dtpIdCardDateOfIssue->setDate(currentDate());
    // The date stays disabled until its box is ticked. An unticked box is saved as an empty date,
    // so today's date shown here never reaches the record by itself.
    m_ui->dtpIdCardDateOfIssue->setEnabled(false);
    m_ui->cbbDateOfPayment->setMaxCount(1000);
    m_ui->cbbDefaultCurrency->setMaxCount(1000);
    fillCountryCombo(m_ui->cbbCountryCode, false);
    fillLists();
    // Called by hand because the signal is connected further down and the index has not changed
    // yet; without it no caption would be bold at the start.
    cbpTypeOfCompanyChange();

    connect(m_ui->btnOk, &QPushButton::clicked, this, &TFormPurchaser::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnGus, &QToolButton::clicked, this, &TFormPurchaser::btnGusClick);
    connect(m_ui->btnMail, &QToolButton::clicked, this, &TFormPurchaser::btnMailClick);
    connect(m_ui->btnMailSending, &QToolButton::clicked, this,
            &TFormPurchaser::btnMailSendingClick);
    connect(m_ui->btnWww, &QToolButton::clicked, this, &TFormPurchaser::btnWwwClick);
    connect(m_ui->edtPostalCode, &TEditTav::OnExit, this, &TFormPurchaser::edtPostalCodeExit);
    connect(m_ui->edtPesel, &TEditTav::OnExit, this, &TFormPurchaser::edtPeselExit);
    connect(m_ui->edtDiscount, &TEditTav::OnExit, this, &TFormPurchaser::edtDiscountExit);
    connect(m_ui->edtMailPrintable, &TEditTav::OnExit, this, &TFormPurchaser::edtMailPrintableExit);
    connect(m_ui->edtMailSending, &TEditTav::OnExit, this, &TFormPurchaser::edtMailSendingExit);
    connect(m_ui->cbpTypeOfCompany, &QComboBox::currentIndexChanged, this,
            &TFormPurchaser::cbpTypeOfCompanyChange);
    connect(m_ui->chkIdCardDateOfIssue, &QCheckBox::toggled, m_ui->dtpIdCardDateOfIssue,
            &QWidget::setEnabled);
    // Taller and wider than a 1024 x 768 screen: the fields scroll, OK and Cancel stay.
    fitDialogToScreen(this);
}

TFormPurchaser::~TFormPurchaser() = default;

void TFormPurchaser::fillLists()
{
    Bank::fillIdentCombo(m_ui->cbbDefaultBankAccount, QString());
    Purchaser::fillIdentCombo(m_ui->cbbDefaultReceiver, kAllPurchasersLabel, true);
    m_ui->cbbDateOfPayment->clear();
    if (m_configuration) {
        if (auto terms
            = createConfigurableList(clPaymentDate, m_configuration->getSettingsFolder(), m_ini))
            terms->fillComboBox(m_ui->cbbDateOfPayment);
    }
    // The blank entry goes in after the list was filled, so it stands first and a new customer
    // starts without a payment term. Without a configuration it is the only entry.
    m_ui->cbbDateOfPayment->insertItem(0, QString());
    m_ui->cbbDateOfPayment->setCurrentIndex(0);
}

bool TFormPurchaser::loadPurchaser(const QString &ident)
{
    // A failed load returns before any control is touched.
    if (!m_purchaser->load(ident, true))
        return false;
    const Purchaser &p = *m_purchaser;
    const Address &address = p.getAddress();
    m_ui->edtIdent->setText(p.getIdent());
    m_ui->edtFirstName->setText(p.getFirstName());
    m_ui->edtLastName->setText(p.getSurname());
    m_ui->edtCompany->setPlainText(p.getCompany());
    m_ui->edtStreet->setText(address.getStreet());
    m_ui->edtHouseNumber->setText(address.getHouseNumber());
    m_ui->edtPostalCode->setText(address.getPostalCode());
    m_ui->cbbPlace->setEditText(address.getPlace(false));
    m_ui->edtCountry->setText(address.getCountry());
    m_ui->edtFlatNumber->setText(address.getFlatNumber());
    m_ui->edtNip->setText(p.getNip());
    m_ui->edtRegon->setText(p.getRegon());
    m_ui->edtIdCardNumber->setText(p.getIdentityCard().getNumber());
    m_ui->edtIdCardPublisher->setText(p.getIdentityCard().getIssuer());
    m_ui->edtPesel->setText(p.getPesel());
    m_ui->edtBank->setText(p.getBankName());
    m_ui->edtAccountNumber->setPlainText(p.getBankNumber());
    m_ui->edtSwift->setText(p.getBankSwift());
    m_ui->edtBankAddress->setText(p.getBankAddress());
    m_ui->edtPhone->setText(p.getPhone());
    m_ui->edtFax->setText(p.getFax());
    m_ui->edtRegistrationNumber->setText(p.getRegistrationNumber());
    m_ui->edtComments->setPlainText(p.getRemarks());
    m_ui->edtMailPrintable->setText(p.getEmail());
    m_ui->edtMailSending->setText(p.getSendingEmail());
    m_ui->edtWww->setText(p.getWww());
    m_ui->edtIdWew->setText(p.getInternalId());
    selectItem(m_ui->cbbCountryCode, getCountryName(address.getCountryCode()));
    // An empty or unreadable date gives an invalid QDate; the box then stays unticked and the date
    // is saved as empty again.
    const QDate cardDate = QDate::fromString(p.getIdentityCard().getDate(), Qt::ISODate);
    if (cardDate.isValid()) {
        m_ui->dtpIdCardDateOfIssue->setDate(cardDate);
        m_ui->chkIdCardDateOfIssue->setChecked(true);
    }
    // Written with four decimals and then stripped: a discount of 7.25 gets two zeros at the end
    // and loses them again.
    m_ui->edtDiscount->setText(stripTrailingZeros(formatFixed(p.getDiscount(), 4)));
    // Puts the loaded discount through the same clean-up as a typed one, so a stored value of 100
    // or more is shown as 0.
    edtDiscountExit();
    selectItem(m_ui->cbbDefaultBankAccount, p.getDefaultAccount());
    selectItem(m_ui->cbbDefaultDocumentType, p.getDocumentKind());
    selectItem(m_ui->cbbDefaultCurrency, p.getCurrency());
    selectItem(m_ui->cbbDefaultReceiver, p.getReceiver());
    // A stored term that is missing from the configured list is added to it. Otherwise selectItem
    // would select nothing, and OK would see an empty term as a change and save it over the stored
    // one.
    if (m_ui->cbbDateOfPayment->findText(p.getPaymentTerm(),
                                         Qt::MatchFixedString | Qt::MatchCaseSensitive)
        < 0)
        m_ui->cbbDateOfPayment->addItem(p.getPaymentTerm());
    selectItem(m_ui->cbbDateOfPayment, p.getPaymentTerm());
    m_ui->cbbPaymentMethod->setEditText(p.getPaymentForm());
    m_ui->chkSplitPayment->setChecked(p.isSplitPayment());
    m_ui->chkJst->setChecked(p.isJst());
    m_ui->chkGV->setChecked(p.isGv());
    m_ui->chkComments->setChecked(p.showsComments());
    // Index 1 is a person and 0 a company; a stored type other than 1 is shown as a company.
    m_ui->cbpTypeOfCompany->setCurrentIndex(p.getCompanyType() == 1 ? 1 : 0);
    // Needed even after setting the index, because Qt reports an index change only when the index
    // really differs.
    cbpTypeOfCompanyChange();
    return true;
}

void TFormPurchaser::presetIdentAndNip(const QString &text)
{
    // Only the controls are set. m_purchaser stays empty, so OK still compares with an empty
    // customer and sees the preset text as new data.
    m_ui->edtIdent->setText(text);
    m_ui->edtNip->setText(text);
}

void TFormPurchaser::enterCorrectedBuyerMode(const QString &currentIdent)
{
    m_correctedMode = true;
    // Must follow loadPurchaser, which writes the loaded customer's own ident into this edit.
    // m_purchaser keeps that loaded ident, and btnOkClick compares the two to tell whether the
    // document's buyer and the current customer are different records.
    m_ui->edtIdent->setText(currentIdent);
    m_ui->edtIdent->setEnabled(false);
}

void TFormPurchaser::cbpTypeOfCompanyChange()
{
    // The bold captions follow the name rule of hasRequiredData: first or last name for a person,
    // company name otherwise. Change both together.
    const bool person = m_ui->cbpTypeOfCompany->currentIndex() == 1;
    setLabelBold(m_ui->lblFirstName, person);
    setLabelBold(m_ui->lblLastName, person);
    setLabelBold(m_ui->lblCompany, !person);
}

void TFormPurchaser::edtPostalCodeExit()
{
    // The post code service may be null; the place then stays as typed.
    if (m_postCodes)
        m_postCodes->fill(m_ui->edtPostalCode->text(), m_ui->cbbPlace);
}

void TFormPurchaser::edtPeselExit()
{
    const QString pesel = m_ui->edtPesel->text();
    if (!pesel.isEmpty() && !isValidPesel(pesel)) {
        showNumberedMessage(21);
        // Goes back to the PESEL of the record in m_purchaser, not to what the field held before
        // the last edit. An empty field is accepted.
        m_ui->edtPesel->setText(m_purchaser->getPesel());
    }
}

bool TFormPurchaser::discountReadable() const
{
    const QString typed = m_ui->edtDiscount->text();
    // The null target means that the text is only tested, not converted. An empty or blank field
    // counts as readable.
    if (typed.trimmed().isEmpty() || tryParseAmount(typed, 4, nullptr))
        return true;
    // Cleaned into digits, "1 5" would become a discount of 15 %.
    showMessageBox(mtWarning,
                   namedFieldRefusal(m_ui->lblDiscount->text(), amountNotReadReason(typed)));
    return false;
}

void TFormPurchaser::edtDiscountExit()
{
    // A refused text is left in the field for the user to correct, which is why btnOkClick has to
    // ask again.
    if (!discountReadable())
        return;
    QString text = filterNumberInput(m_ui->edtDiscount->text(), true);
    // A discount has to stay below 100: "100" is replaced by "0", while "99" is kept.
    if (parseAmount(text, 4) >= 100.0)
        text = QStringLiteral("0");
    m_ui->edtDiscount->setText(text);
}

bool TFormPurchaser::checkEmailField(TEditTav *control)
{
    const QString address = control->text().trimmed();
    if (address.isEmpty() || isValidEmail(address))
        return true;
    // Message 12 alone named neither of the two address fields nor the address refused.
    showMessageBox(
        mtInformation,
        namedFieldRefusal(fieldCaption(control), getMessageInformation(12, QString()).second
                                                     + QStringLiteral(": \"%1\".").arg(address)));
    // The refused address is removed, and since an empty field passes, leaving the field again
    // brings no second message.
    control->clear();
    return false;
}

void TFormPurchaser::edtMailPrintableExit()
{
    checkEmailField(m_ui->edtMailPrintable);
}

void TFormPurchaser::edtMailSendingExit()
{
    checkEmailField(m_ui->edtMailSending);
}

void TFormPurchaser::btnMailClick()
{
    openMailTo(m_ui->edtMailPrintable->text());
}

void TFormPurchaser::btnMailSendingClick()
{
    openMailTo(m_ui->edtMailSending->text());
}

void TFormPurchaser::btnWwwClick()
{
    openWebPage(m_ui->edtWww->text());
}

void TFormPurchaser::btnGusClick()
{
    // The lookup starts from the NIP now in the field, so a caller that wants to search has to
    // fill that field first.
    GusI::GusData found(m_ui->edtNip->text().trimmed());
    // On false the method ends here and no field changes.
    if (!lookUpInGus(found, m_configuration, m_ini))
        return;
    // The register's answer replaces only what it actually returned: a field it left
    // empty keeps what the user typed.
    auto fill = [](auto *control, const QString &value) {
        if (!value.isEmpty())
            control->setText(value);
    };
    fill(m_ui->edtNip, found.nip);
    // The company field takes its text through setPlainText and the place through setEditText, so
    // neither can go through the helper above.
    if (!found.name.isEmpty())
        m_ui->edtCompany->setPlainText(found.name);
    fill(m_ui->edtPostalCode, found.postalCode);
    fill(m_ui->edtStreet, found.street);
    fill(m_ui->edtRegon, found.regon);
    if (!found.place.isEmpty())
        m_ui->cbbPlace->setEditText(found.place);
    fill(m_ui->edtHouseNumber, found.houseNumber);
    fill(m_ui->edtFlatNumber, found.flatNumber);
    fill(m_ui->edtPhone, found.phone);
    fill(m_ui->edtFax, found.fax);
    fill(m_ui->edtMailPrintable, found.email);
    // The one address the register gives goes into both the printed and the sending field,
    // replacing what stood in either.
    fill(m_ui->edtMailSending, found.email);
    fill(m_ui->edtWww, found.www.left(m_ui->edtWww->maxLength()));
}

bool TFormPurchaser::hasRequiredData() const
{
    // A person needs a first or a last name, a company its company name. House number, post code,
    // place and country are needed by both; the street is not. For example, a person with only a
    // last name and these four fields filled passes.
    const bool person = m_ui->cbpTypeOfCompany->currentIndex() == 1;
    const bool named
        = person ? (!m_ui->edtLastName->text().isEmpty() || !m_ui->edtFirstName->text().isEmpty())
                 : !m_ui->edtCompany->toPlainText().isEmpty();
    return named && !m_ui->edtHouseNumber->text().isEmpty()
           && !m_ui->edtPostalCode->text().isEmpty() && !m_ui->cbbPlace->currentText().isEmpty()
           && !m_ui->cbbCountryCode->currentText().isEmpty();
}

bool TFormPurchaser::isNipAcceptable() const
{
    // Both other verdicts, a wrong Polish number and a foreign number under the Polish code, give
    // false here, whereas btnOkClick treats the two differently.
    return judgeNip(m_ui->edtNip->text(), m_ui->cbbCountryCode->currentText())
           == NipVerdict::Acceptable;
}

void TFormPurchaser::checkWhiteList()
{
    // Only a well-formed Polish NIP is worth asking about; for an empty, foreign or mistyped one
    // the check ends without a message.
    if (!isValidNip(normalizeNip(m_ui->edtNip->text())))
        return;
    const QString nip = m_ui->edtNip->text().trimmed();
    // This temporary checker is used just to learn whether the check is switched on; the query
    // itself is made by runWhiteListCheck.
    if (!WhiteListChecker(m_ini, nip).isEnabled())
        return;
    bool cancelled = false;
    QString failure;
    // There are three outcomes: a cancelled check says nothing, an empty status shows the failure
    // text, and a status is shown in capitals. None of them is returned, so saving goes on
    // whatever the answer was.
    const QString status = runWhiteListCheck(this, m_ini, nip, &cancelled, &failure);
    if (cancelled)
        return;
    if (status.isEmpty())
        showWhiteListFailure(failure);
    else
        showMessageBox(mtInformation, QStringLiteral("Status VAT kontrahenta na Białej Liście MF: ")
                                          + status.toUpper());
}

std::unique_ptr<Purchaser> TFormPurchaser::buildFromControls(const QString &ident,
                                                             const QString &storedIdent) const
{
    // Reads the controls without changing them. Three things do not come from controls: the note,
    // taken over from m_purchaser so that it is not lost, the visibility flag, and the two idents,
    // where the first is the one to save under and the second the one the record is stored under
    // now.
    const Address address(m_ui->edtStreet->text(), m_ui->edtHouseNumber->text(),
                          m_ui->edtFlatNumber->text(), m_ui->edtPostalCode->text(),
                          m_ui->cbbPlace->currentText(), m_ui->edtCountry->text(),
                          getCountryCode(m_ui->cbbCountryCode->currentText()));
    // Mirrors loadPurchaser: an unticked box becomes an empty date, so an untouched customer
    // without a card date does not look changed.
    const IdentityCard card(m_ui->edtIdCardNumber->text(),
                            m_ui->chkIdCardDateOfIssue->isChecked()
                                ? formatDateIso(m_ui->dtpIdCardDateOfIssue->date())
                                : QString(),
                            m_ui->edtIdCardPublisher->text());
    // The arguments are matched by position and most are strings, so the compiler would not notice
    // two of them swapped. Check the order against the Purchaser constructor when adding a field.
    return std::make_unique<Purchaser>(
        ident, m_ui->edtNip->text(), address, card, m_ui->edtFirstName->text(),
        m_ui->edtLastName->text(), m_ui->edtCompany->toPlainText(), m_ui->edtPhone->text(),
        m_ui->edtFax->text(), m_ui->edtMailPrintable->text(), m_ui->edtRegon->text(),
        m_ui->edtBank->text(), m_ui->edtAccountNumber->toPlainText(),
        parseAmount(m_ui->edtDiscount->text(), 4), m_ui->edtComments->toPlainText(),
        m_ui->edtRegistrationNumber->text(), m_ui->edtSwift->text(), m_ui->edtBankAddress->text(),
        m_ui->edtWww->text(), m_ui->edtIdWew->text(), m_ui->cbbPaymentMethod->currentText(),
        m_ui->cbbDateOfPayment->currentText(), m_ui->cbbDefaultDocumentType->currentText(),
        m_ui->cbbDefaultCurrency->currentText(), m_ui->edtPesel->text(),
        m_ui->edtMailSending->text(), m_purchaser->getNote(),
        m_ui->cbbDefaultBankAccount->currentText(), m_ui->cbbDefaultReceiver->currentText(),
        m_ui->chkSplitPayment->isChecked(), m_ui->cbpTypeOfCompany->currentIndex(),
        m_ui->chkJst->isChecked(), m_ui->chkGV->isChecked(), storedIdent, m_visible,
        m_ui->chkComments->isChecked());
}

void TFormPurchaser::btnOkClick()
{
    // The trimmed ident is written back to the control, so the required-field check and the save
    // below see the same text, and an ident of blanks counts as missing.
    m_ui->edtIdent->setText(m_ui->edtIdent->text().trimmed());
    if (!checkRequiredField(m_ui->edtIdent, 41))
        return;
    // Has to come before buildFromControls, which parses this text into the discount without
    // asking whether it was readable.
    if (!discountReadable()) {
        m_ui->edtDiscount->setFocus();
        return;
    }
    // Missing data is only announced; the save is not stopped.
    if (!hasRequiredData())
        showAnnouncement(this, 4, m_ini);
    // A Polish number with wrong digits is told every time and the user decides; only a
    // foreign number under "POLSKA" is the one-time notice about the country code, so
    // silencing that notice never silences the NIP check.
    switch (judgeNip(m_ui->edtNip->text(), m_ui->cbbCountryCode->currentText())) {
    case NipVerdict::ForeignNumber:
        showAnnouncement(this, 8, m_ini);
        break;
    case NipVerdict::WrongNumber:
        if (!confirmWrongNip(m_ui->edtNip->text(), QStringLiteral("nabywcę"))) {
            focusControl(m_ui->edtNip);
            return;
        }
        break;
    case NipVerdict::Acceptable:
        break;
    }
    // Runs after the user has settled a doubtful NIP and before anything is stored.
    checkWhiteList();
    QString ident = m_ui->edtIdent->text();
    if (m_correctedMode) {
        // Yes means that the change also holds for the current customer. If the document's buyer
        // was loaded from "A1" and the current customer is "A", the record of "A" is loaded into
        // m_purchaser, so saveEdited compares the controls with "A" and saves over it. If both are
        // the same record, this is an ordinary edit.
        if (askQuestion(18)) {
            if (m_purchaser->getIdent() != ident) {
                m_ident = ident;
                // Marks the dialog as accepted without closing it. Should the controls turn out
                // equal to the current customer, saveEdited sees this mark and still reports OK,
                // because the caller's ident was changed.
                setResult(QDialog::Accepted);
                m_purchaser->load(ident, true);
            }
        } else {
            // The loaded ident is used on both sides, so the current ident shown in the disabled
            // edit does not count as a difference.
            const auto snapshot
                = buildFromControls(m_purchaser->getIdent(), m_purchaser->getIdent());
            if (m_purchaser->differs(*snapshot) == 0) {
                reject();
                return;
            }
            // The change is for this document only, so it is saved under a separate ident instead
            // of over the current customer. The empty Purchaser makes saveEdited compare with
            // nothing stored, and the cleared flag marks the new record as not visible.
            ident = makeArchivedIdent(ident);
            m_purchaser = std::make_unique<Purchaser>();
            m_visible = false;
        }
    }
    saveEdited(ident);
}

void TFormPurchaser::saveEdited(const QString &ident)
{
    const auto edited = buildFromControls(ident, m_purchaser->getIdent());
    // The level says how much differs: 0 means nothing to write, any other value is handed on to
    // save.
    const int level = m_purchaser->differs(*edited);
    if (level == 0) {
        if (result() == QDialog::Accepted)
            accept();
        else
            reject();
        return;
    }
    // Has to precede save, which needs the state from loading to notice that the customer was
    // changed elsewhere.
    edited->setLoadedFrom(*m_purchaser);
    // A refused save (taken ident, empty ident, a write the database refused, a customer
    // changed on another workstation since it was loaded) keeps the dialog open with
    // everything typed.
    if (!edited->save(level)) {
        focusControl(m_ui->edtIdent);
        return;
    }
    // The caller's ident and the filter group are touched only after a successful save, so a
    // refused one leaves no trace in either.
    m_ident = ident;
    if (m_addToFilterGroup)
        edited->addToGroup(Purchaser::getFilterGroup());
    accept();
}

bool showNewPurchaserDialog(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                            IIniFile *ini, QString &ident, bool addToFilterGroup, bool lookUpInGus)
{
    TFormPurchaser form(owner, configuration, postCodes, ini, ident, addToFilterGroup);
    // Comes before the lookup, which reads its NIP from the field filled here. A cancelled lookup
    // still leads to the editor with the typed text.
    form.presetIdentAndNip(ident);
    if (lookUpInGus)
        form.btnGusClick();
    return form.exec() == QDialog::Accepted;
}

bool showEditPurchaserDialog(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                             IIniFile *ini, QString &ident)
{
    TFormPurchaser form(owner, configuration, postCodes, ini, ident);
    if (!form.loadPurchaser(ident))
        return false;
    return form.exec() == QDialog::Accepted;
}

bool showCorrectedPurchaserDialog(QWidget *owner, IConfiguration *configuration,
                                  IPostCodes *postCodes, IIniFile *ini, const QString &currentIdent,
                                  const QString &documentBuyerIdent, QString &ident)
{
    // With neither ident there is nobody to show. Otherwise the buyer stored with the document
    // goes first, and the current customer is the fallback.
    if (currentIdent.isEmpty() && documentBuyerIdent.isEmpty())
        return false;
    TFormPurchaser form(owner, configuration, postCodes, ini, ident);
    // Corrected mode is entered only after a successful load, since it relies on the ident kept in
    // m_purchaser. After a failed load the editor still opens, with its fields blank and the ident
    // editable.
    if (form.loadPurchaser(documentBuyerIdent.isEmpty() ? currentIdent : documentBuyerIdent))
        form.enterCorrectedBuyerMode(currentIdent);
    return form.exec() == QDialog::Accepted;
}
