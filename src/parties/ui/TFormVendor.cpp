/*
 * Fills the issuer form from a Vendor record, lets the user manage the bank accounts, pictures,
 * numbering scheme and mail texts that belong to it, and saves the result. m_vendor holds the
 * issuer as loaded; OK builds a second Vendor from the controls and saves it only when the two
 * differ. The three Bank members follow their combos and are what is saved. Accounts, pictures and
 * schemes are changed through dialogs of their own while this one is open, after which the combos
 * are refilled and the affected columns of m_vendor are read again.
 */
#include "TFormVendor.h"
#include "ui_TFormVendor.h"

#include "PartyDialogSupport.h"
#include "TFormBankAccount.h"
#include "TImageForm.h"
#include "VendorNumeration.h"

#include <AmountInput.h>
#include <Converter.h>
#include <MessageBox.h>
#include <FieldCaption.h>
#include <CountriesCodes.h>
#include <ExternalPrograms.h>
#include <FitToScreen.h>
#include <FormUtilities.h>
#include <IPostCodes.h>
#include <IdentifierChecks.h>
#include <ImageHandler.h>
#include <InformationWindows.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <Vendor.h>
#include <Weakmethods.h>

#include <QCloseEvent>
#include <QRegularExpressionValidator>

namespace {

void selectItem(QComboBox *combo, const QString &text)
{
    // A text that is not in the list gives index -1, which clears the selection instead of keeping
    // the former one.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

// The issuer's picture columns, which the picture actions store in every row of the issuer.
QStringList imageColumns()
{
    return {QStringLiteral("LOGO_IMG"), QStringLiteral("SIGNATURE_IMG"),
            QStringLiteral("BACKGROUND_IMG")};
}

// Indexed by the radio button chosen in rgEmailContent, so the order must match its items and the
// seven subject and body edits. The bytes are UTF-8 and are read back with fromUtf8.
const char *const kSubjectCaptions[]
    = {"wiadomości podstawowej",    "potwierdzenia wpłaty", "przypomnienia",
       "wezwania do zapłaty",       "noty odsetkowej",      "karty gwarancyjnej",
       "wystawienia faktury w KSeF"};

// The login page of the KSeF taxpayer portal named in the default KSeF mail.
const QString kKsefPortalLogin = QStringLiteral("https://ksef.mf.gov.pl/web/login");

} // namespace

TFormVendor::TFormVendor(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                         IIniFile *ini, QString &ident)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormVendor>())
    , m_configuration(configuration)
    , m_postCodes(postCodes)
    , m_ini(ini)
    , m_ident(ident)
    , m_vendor(std::make_unique<Vendor>())
{
    m_ui->setupUi(this);
    // Makes a separate validator at each call; the dialog is the parent and deletes them all.
    const auto digits = [this] {
        return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    };
    m_ui->edtRegon->setValidator(digits());
    m_ui->edtBdo->setValidator(digits());
    m_ui->edtPesel->setValidator(digits());
    m_ui->edtPort->setValidator(digits());
    // The identity card is kept with the issuer but not edited here.
    for (QWidget *hidden : std::initializer_list<QWidget *>{
             m_ui->edtIdCardNumber, m_ui->lblIdCardNumber, m_ui->dtpIdCardDateOfIssue,
             m_ui->chkIdCardDateOfIssue, m_ui->lblIdCardDateOfIssue, m_ui->edtIdCardIssuedBy,
             m_ui->lblIdCardIssuedBy})
        hidden->hide();
    fillCountryCombo(m_ui->cbbCountryCode, true);

    // The form brings the first items and three are appended, so that the group covers the same
    // seven kinds of mail as the edits and captions.
    QStringList items = m_ui->rgEmailContent->Items();
    items << QStringLiteral("noty odsetkowej") << QStringLiteral("karty gwarancyjnej")
          << QStringLiteral("wystawienia faktury w KSeF");
    m_ui->rgEmailContent->setItems(items);
    // Subjects and bodies are paired by index. They are starting texts for a new issuer;
    // loadVendor overwrites all seven pairs with the stored ones.
    const QStringList subjects{QStringLiteral("Faktura"),
                               QStringLiteral("Faktura zapłacona"),
                               QStringLiteral("Minął termin płatności"),
                               QStringLiteral("Wezwanie do zapłaty"),
                               QStringLiteral("Nota odsetkowa"),
                               QStringLiteral("Karta gwarancyjna"),
                               QStringLiteral("Faktura w KSeF")};
    const QStringList bodies{
        QStringLiteral("W załączniku przesyłam fakturę."),
        QStringLiteral("Dziękujemy za wpłatę za fakturę nr <NR>."),
        QStringLiteral(
            "Informujemy, że dnia <DATA_PL>, minął termin płatności za fakturę nr <NR>."),
        QStringLiteral("Wzywamy do uregulowania płatności za zaległe faktury"),
        QStringLiteral("W załączniku przesyłam notę odsetkową."),
        QStringLiteral("W załączniku przesyłam kartę gwarancyjną."),
        QStringLiteral("Wystawiliśmy nową fakturę i przesłaliśmy ją do systemu KSeF.\r\n")
            + kKsefPortalLogin
            + QStringLiteral("\r\nNa Portalu Klienta znajdziesz podgląd tej faktury.\r\n"
                             "Właściwy dokument można pobrać z systemu KSeF.")};
    for (int i = 0; i < 7; ++i) {
        subjectEdit(i)->setText(subjects[i]);
        bodyEdit(i)->setPlainText(bodies[i]);
    }
    m_ui->rgEmailContent->setItemIndex(0);
    // The click signal is connected only further down, so the first pair of edits has to be
    // brought up by hand.
    rgEmailContentClick();

    m_ui->dtpIdCardDateOfIssue->setDate(currentDate());
    m_ui->chkIdCardDateOfIssue->setChecked(false);
    fillNumerationCombo();
    // The casts give the three combos one common pointer type, which the list in this loop needs.
    for (TavComboBox *combo : {static_cast<TavComboBox *>(m_ui->cbbMainBank),
                               static_cast<TavComboBox *>(m_ui->cbbSecondaryBank),
                               static_cast<TavComboBox *>(m_ui->cbbForeignBank)})
        Bank::fillIdentCombo(combo, QString());
    // Still before the connections below, so filling the lists does not run the picture handlers.
    refreshImageCombos();
    cbpTypeOfCompanyChange();

    connect(m_ui->btnOK, &QPushButton::clicked, this, &TFormVendor::btnOKClick);
    connect(m_ui->btnAnuluj, &QPushButton::clicked, this, &TFormVendor::btnAnulujClick);
    connect(m_ui->btnGus, &QToolButton::clicked, this, &TFormVendor::btnGusClick);
    connect(m_ui->edtPostalCode, &TEditTav::OnExit, this, &TFormVendor::edtPostalCodeExit);
    connect(m_ui->edtPesel, &TEditTav::OnExit, this, &TFormVendor::edtPeselExit);
    connect(m_ui->edtMailSending, &TEditTav::OnExit, this, &TFormVendor::edtMailSendingExit);
    connect(m_ui->edtMailPrintable, &TEditTav::OnExit, this, &TFormVendor::edtMailPrintableExit);
    connect(m_ui->btnWww, &QToolButton::clicked, this, &TFormVendor::btnWwwClick);
    connect(m_ui->btnMail, &QToolButton::clicked, this, &TFormVendor::btnMailClick);
    connect(m_ui->btnMailSending, &QToolButton::clicked, this, &TFormVendor::btnMailSendingClick);
    connect(m_ui->btnInfo4, &QPushButton::clicked, this, &TFormVendor::btnInfo4Click);
    connect(m_ui->rgEmailContent, &TRadioGroupTav::OnClick, this,
            &TFormVendor::rgEmailContentClick);
    connect(m_ui->btnModyfikujNumeracje, &QToolButton::clicked, this,
            &TFormVendor::btnModyfikujNumeracjeClick);
    connect(m_ui->chkAlternativePlaceOfIssue, &TCheckBoxTav::OnClick, this,
            &TFormVendor::chkAlternativePlaceOfIssueClick);
    connect(m_ui->cbpTypeOfCompany, &QComboBox::currentIndexChanged, this,
            &TFormVendor::cbpTypeOfCompanyChange);
    connect(m_ui->btnAddBank, &QToolButton::clicked, this, &TFormVendor::btnAddBankClick);
    connect(m_ui->btnRemoveBank, &QToolButton::clicked, this, &TFormVendor::btnRemoveBankClick);
    connect(m_ui->btnEditBank, &QToolButton::clicked, this, &TFormVendor::btnEditBankClick);
    connect(m_ui->btnEditSecondBank, &QToolButton::clicked, this,
            &TFormVendor::btnEditSecondBankClick);
    connect(m_ui->btnEditForeignBank, &QToolButton::clicked, this,
            &TFormVendor::btnEditForeignBankClick);
    // From here on, choosing an account loads it into the matching Bank member. Code that changes
    // these combos without wanting that has to block their signals.
    connect(m_ui->cbbMainBank, &QComboBox::currentTextChanged, this,
            &TFormVendor::cbbMainBankChange);
    connect(m_ui->cbbSecondaryBank, &QComboBox::currentTextChanged, this,
            &TFormVendor::cbbSecondaryBankChange);
    connect(m_ui->cbbForeignBank, &QComboBox::currentTextChanged, this,
            &TFormVendor::cbbForeignBankChange);
    // The logo differs from the two pictures below in having a replace button, whose visibility
    // depends on whether a logo is chosen.
    connect(m_ui->cbpLogo, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        showImage(m_ui->imgLogo, text);
        updateReplaceButton();
    });
    connect(m_ui->cbpSignature, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { showImage(m_ui->imgPodpis, text); });
    connect(m_ui->cbpBackground, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { showImage(m_ui->imgTlo, text); });
    // The type numbers 1, 2 and 4 stand for logo, signature and background. The same numbers are
    // used in refreshImageCombos and tested in replaceImageInAllDocuments, so they must stay in
    // step.
    connect(m_ui->sbpAddLogo, &QToolButton::clicked, this,
            [this] { addImage(m_ui->cbpLogo, m_ui->imgLogo, 1); });
    connect(m_ui->sbpAddSignature, &QToolButton::clicked, this,
            [this] { addImage(m_ui->cbpSignature, m_ui->imgPodpis, 2); });
    connect(m_ui->sbpAddBackground, &QToolButton::clicked, this,
            [this] { addImage(m_ui->cbpBackground, m_ui->imgTlo, 4); });
    connect(m_ui->sbpEditLogo, &QToolButton::clicked, this,
            [this] { editImage(m_ui->cbpLogo, m_ui->imgLogo, 1); });
    connect(m_ui->sbpEditSignature, &QToolButton::clicked, this,
            [this] { editImage(m_ui->cbpSignature, m_ui->imgPodpis, 2); });
    connect(m_ui->sbpEditBackground, &QToolButton::clicked, this,
            [this] { editImage(m_ui->cbpBackground, m_ui->imgTlo, 4); });
    connect(m_ui->sbpReplaceLogo, &QToolButton::clicked, this,
            [this] { replaceImageInAllDocuments(m_ui->cbpLogo, 1); });
    // Taller and wider than a 1024 x 768 screen: the fields scroll, OK and Cancel stay.
    fitDialogToScreen(this);
}

TFormVendor::~TFormVendor() = default;

TEditTav *TFormVendor::subjectEdit(int index) const
{
    // The index runs from 0 to 6 and is not checked here; callers loop over that range or clamp to
    // it, as rgEmailContentClick does.
    TEditTav *edits[]
        = {m_ui->edtMailTopic1, m_ui->edtMailTopic2, m_ui->edtMailTopic3, m_ui->edtMailTopic4,
           m_ui->edtMailTopic5, m_ui->edtMailTopic6, m_ui->edtMailTopic7};
    return edits[index];
}

TMemoTav *TFormVendor::bodyEdit(int index) const
{
    // Must keep the order of subjectEdit, because subject and body of one mail are reached with
    // the same index.
    TMemoTav *edits[] = {m_ui->edtMailContent1, m_ui->edtMailContent2, m_ui->edtMailContent3,
                         m_ui->edtMailContent4, m_ui->edtMailContent5, m_ui->edtMailContent6,
                         m_ui->edtMailContent7};
    return edits[index];
}

void TFormVendor::fillNumerationCombo()
{
    QComboBox *combo = m_ui->cbbNumerationId;
    // Remembered before the list is cleared, so that a refill keeps the user's choice if that
    // scheme still exists.
    const QString kept = combo->currentText();
    combo->clear();
    m_ui->cbbNumerationId->FillFromDatabase(
        QStringLiteral("SELECT ID_NUMERACJI FROM NUMERACJE ORDER BY ID_NUMERACJI"),
        QStringLiteral("ID_NUMERACJI"));
    // A fresh database holds no scheme yet: the one the program numbers with by default is
    // ready to pick, and is created with the issuer.
    m_defaultNumerationOffered = combo->count() == 0;
    // The flag is set afresh at each refill. Once a scheme is stored the list is no longer empty,
    // and btnOKClick will not ask for the default to be created.
    if (m_defaultNumerationOffered)
        combo->addItem(QStringLiteral("standard"));
    selectItem(combo, kept);
    // With nothing kept, "standard" is preferred and the first entry comes next: from "A" and
    // "standard" the second is chosen, from "A" and "B" the first. The user thus seldom meets the
    // required-field message for the numbering.
    if (combo->currentText().isEmpty()) {
        const int standard = combo->findText(QStringLiteral("standard"),
                                             Qt::MatchFixedString | Qt::MatchCaseSensitive);
        combo->setCurrentIndex(standard >= 0 ? standard : (combo->count() > 0 ? 0 : -1));
    }
}

bool TFormVendor::loadVendor(const QString &ident)
{
    // When the load fails the controls are left as the constructor set them.
    if (!m_vendor->load(ident, true))
        return false;
    const Vendor &v = *m_vendor;
    const Address &address = v.getAddress();
    // The card controls are hidden, yet they are filled here because btnOKClick builds the card
    // from them. Without this, saving an issuer would wipe its stored card.
    m_ui->edtIdCardNumber->setText(v.getIdentityCard().getNumber());
    m_ui->edtIdCardIssuedBy->setText(v.getIdentityCard().getIssuer());
    const QDate cardDate = QDate::fromString(v.getIdentityCard().getDate(), Qt::ISODate);
    if (cardDate.isValid()) {
        m_ui->dtpIdCardDateOfIssue->setDate(cardDate);
        m_ui->chkIdCardDateOfIssue->setChecked(true);
    }
    m_ui->edtIdent->setText(v.getIdent());
    m_ui->edtFirstName->setText(v.getFirstName());
    m_ui->edtLastName->setText(v.getSurname());
    m_ui->edtCompany->setPlainText(v.getCompany());
    m_ui->edtStreet->setText(address.getStreet());
    m_ui->edtHouseNumber->setText(address.getHouseNumber());
    m_ui->edtFlatNumber->setText(address.getFlatNumber());
    m_ui->edtPostalCode->setText(address.getPostalCode());
    m_ui->cbbPlace->setEditText(address.getPlace(false));
    m_ui->edtCommune->setText(address.getCommune());
    m_ui->edtDistrict->setText(address.getDistrict());
    m_ui->edtCountry->setText(address.getCountry());
    m_ui->edtNip->setText(v.getNip());
    m_ui->edtRegon->setText(v.getRegon());
    m_ui->edtBdo->setText(v.getBdo());
    m_ui->edtPesel->setText(v.getPesel());
    m_ui->edtPhone->setText(v.getPhone());
    m_ui->edtFax->setText(v.getFax());
    m_ui->edtWww->setText(v.getWww());
    m_ui->edtMailPrintable->setText(v.getEmail());
    m_ui->edtMailSending->setText(v.getSendingEmail());
    m_ui->edtName2->setText(v.getSurname2());
    m_ui->edtName3->setText(v.getSurname3());
    m_ui->edtName4->setText(v.getSurname4());
    m_ui->edtServer->setText(v.getMailServer());
    m_ui->edtSender->setText(v.getMailSenderName());
    // A port of 0 is shown as an empty field, and toIntOrZero turns the empty field back into 0 on
    // OK, so an unset port does not count as a change.
    m_ui->edtPort->setText(v.getMailPort() > 0 ? QString::number(v.getMailPort()) : QString());
    selectItem(m_ui->cbbNumerationId, v.getNumerationId());
    selectItem(m_ui->cbbProvince, address.getProvince());
    selectItem(m_ui->cbbCountryCode, getCountryName(address.getCountryCode()));
    selectItem(m_ui->cbbDefaultDocument, v.getDefaultDocument());
    // Index 1 is a person; a stored type other than 1 is shown as index 0.
    m_ui->cbpTypeOfCompany->setCurrentIndex(v.getCompanyType() == 1 ? 1 : 0);
    m_ui->chkAlternativePlaceOfIssue->setChecked(address.usesAlternativePlace());
    m_ui->edtAlternativePlaceOfIssue->setText(address.getAlternativePlace());
    // Brings the edit's enabled state in line with the tick just loaded, whether or not setting
    // the tick raised the click signal.
    chkAlternativePlaceOfIssueClick();
    m_ui->chkIncludeVatPLPrefix->setChecked(v.includesVatPlPrefix());
    m_ui->checkLogo->setChecked(v.printsLogo());
    m_ui->checkPodpis->setChecked(v.printsSignature());
    m_ui->checkTlo->setChecked(v.printsBackground());
    m_ui->chkForeignBank->setChecked(v.usesForeignAccount());
    m_ui->chkTwoAccounts->setChecked(v.printsTwoAccounts());

    // Ties each picture combo to its preview and the stored picture number, so that one loop
    // handles all three.
    const struct
    {
        TavComboBox *combo;
        QLabel *picture;
        int id;
    } pictures[] = {{m_ui->cbpLogo, m_ui->imgLogo, v.getLogoImage()},
                    {m_ui->cbpSignature, m_ui->imgPodpis, v.getSignatureImage()},
                    {m_ui->cbpBackground, m_ui->imgTlo, v.getBackgroundImage()}};
    for (const auto &picture : pictures) {
        const QString choice = imageTextFromId(picture.id, true);
        const int index
            = picture.combo->findText(choice, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // An issuer without a picture, or with one that is no longer in the list, falls back to
        // the first entry.
        picture.combo->setCurrentIndex(choice.isEmpty() || index < 0 ? 0 : index);
        // Shown explicitly, because a combo whose text stays the same sends no signal to its
        // picture handler.
        showImage(picture.picture, picture.combo->currentText());
    }
    updateReplaceButton();

    for (int i = 0; i < 7; ++i) {
        // The Vendor counts its mail texts from 1 and the edits count from 0: edit 0 takes text 1
        // and edit 6 takes text 7.
        subjectEdit(i)->setText(v.getMailSubject(i + 1));
        bodyEdit(i)->setPlainText(v.getMailBody(i + 1));
    }

    // The accounts come straight from the loaded issuer. The combos are then set with their
    // signals blocked, since the change handlers would load each account a second time by its
    // ident.
    m_mainBank.assign(v.getMainBank());
    m_secondBank.assign(v.getSecondBank());
    m_foreignBank.assign(v.getForeignBank());
    const struct
    {
        TavComboBox *combo;
        const Bank &account;
    } banks[] = {{m_ui->cbbMainBank, m_mainBank},
                 {m_ui->cbbSecondaryBank, m_secondBank},
                 {m_ui->cbbForeignBank, m_foreignBank}};
    for (const auto &bank : banks) {
        const QSignalBlocker blocker(bank.combo);
        selectItem(bank.combo, bank.account.getIdent());
        // The tool tip is normally set by bankChanged, which the blocked signal skips.
        bank.combo->setToolTip(bank.account.getNameAndNumber());
    }
    // Runs even when the index did not change, so the bold captions fit the loaded type.
    cbpTypeOfCompanyChange();
    return true;
}

void TFormVendor::cbpTypeOfCompanyChange()
{
    // Only the captions a person must fill in change here. The company caption stays as it is,
    // because hasCompleteData asks for a company name in both cases.
    const bool person = m_ui->cbpTypeOfCompany->currentIndex() == 1;
    setLabelBold(m_ui->lblFirstName, person);
    setLabelBold(m_ui->lblLastName, person);
    setLabelBold(m_ui->lblPesel, person);
}

void TFormVendor::chkAlternativePlaceOfIssueClick()
{
    m_ui->edtAlternativePlaceOfIssue->setEnabled(m_ui->chkAlternativePlaceOfIssue->isChecked());
}

void TFormVendor::edtPostalCodeExit()
{
    // Works only when a post code service was passed in; otherwise the place is left alone.
    if (m_postCodes)
        m_postCodes->fill(m_ui->edtPostalCode->text(), m_ui->cbbPlace);
}

void TFormVendor::edtPeselExit()
{
    const QString pesel = m_ui->edtPesel->text();
    if (!pesel.isEmpty() && !isValidPesel(pesel)) {
        showNumberedMessage(21);
        // A wrong PESEL is replaced by the one in m_vendor, not by the text the field held just
        // before; an empty field is accepted.
        m_ui->edtPesel->setText(m_vendor->getPesel());
    }
}

bool TFormVendor::checkEmail(TEditTav *control)
{
    const QString address = control->text().trimmed();
    if (address.isEmpty() || isValidEmail(address))
        return true;
    // Message 12 alone named neither of the two address fields nor the address refused.
    showMessageBox(
        mtInformation,
        namedFieldRefusal(fieldCaption(control), getMessageInformation(12, QString()).second
                                                     + QStringLiteral(": \"%1\".").arg(address)));
    // Clearing the field means that leaving it again brings no second message, as an empty address
    // passes.
    control->clear();
    return false;
}

void TFormVendor::edtMailSendingExit()
{
    // A refused address has been cleared by now, so there is nothing to derive a mail server from
    // and the server and port stay as they are.
    if (!checkEmail(m_ui->edtMailSending))
        return;
    QString server = m_ui->edtServer->text();
    QString port = m_ui->edtPort->text();
    // Server and port are passed in with their present contents and written back afterwards, so
    // the helper decides whether they change.
    guessSmtpServer(m_ui->edtMailSending->text().trimmed(), server, port);
    m_ui->edtServer->setText(server);
    m_ui->edtPort->setText(port);
}

void TFormVendor::edtMailPrintableExit()
{
    checkEmail(m_ui->edtMailPrintable);
}

void TFormVendor::btnWwwClick()
{
    openWebPage(m_ui->edtWww->text());
}

void TFormVendor::btnMailClick()
{
    openMailTo(m_ui->edtMailPrintable->text());
}

void TFormVendor::btnMailSendingClick()
{
    openMailTo(m_ui->edtMailSending->text());
}

void TFormVendor::btnInfo4Click()
{
    showNumberedMessage(16);
}

void TFormVendor::rgEmailContentClick()
{
    // Hides and disables all seven pairs before showing one, so the method need not know which was
    // visible. The hidden edits keep their text, and OK saves all of them.
    for (int i = 0; i < 7; ++i) {
        subjectEdit(i)->hide();
        subjectEdit(i)->setEnabled(false);
        bodyEdit(i)->hide();
        bodyEdit(i)->setEnabled(false);
    }
    // Keeps the index inside the arrays: -1, when no button is chosen, becomes 0.
    const int chosen = qBound(0, m_ui->rgEmailContent->ItemIndex(), 6);
    subjectEdit(chosen)->show();
    subjectEdit(chosen)->setEnabled(true);
    bodyEdit(chosen)->show();
    bodyEdit(chosen)->setEnabled(true);
    const QString what = QString::fromUtf8(kSubjectCaptions[chosen]);
    m_ui->lblSubject->setText(QStringLiteral("Temat ") + what);
    m_ui->lblContent->setText(QStringLiteral("Treść ") + what);
}

void TFormVendor::btnModyfikujNumeracjeClick()
{
    // Passed in as the scheme to edit and, on success, holds the one to select, whose name may be
    // new.
    QString scheme = m_ui->cbbNumerationId->currentText();
    if (!editNumeration(this, m_vendor->getIdent(), m_ui->edtIdent->text(), true, scheme))
        return;
    fillNumerationCombo();
    // The refill tries to keep the old text, which no longer exists after a rename, so the
    // returned name is selected explicitly.
    selectItem(m_ui->cbbNumerationId, scheme);
    // From now on closing without further changes, even with Cancel, reports acceptance; see
    // btnAnulujClick.
    m_numerationChanged = true;
    // A renamed scheme is renamed in this issuer's row as well: that is no change made
    // elsewhere.
    m_vendor->refreshLoaded({QStringLiteral("ID_NUMERACJI")});
}

void TFormVendor::bankChanged(TavComboBox *combo, Bank &account)
{
    // Keeps the rule that each Bank member matches the text of its combo. The issuer is saved from
    // the members, so a combo changed without this call would show one account and save another.
    account.load(combo->currentText(), false);
    combo->setToolTip(account.getNameAndNumber());
}

void TFormVendor::cbbMainBankChange()
{
    bankChanged(m_ui->cbbMainBank, m_mainBank);
}

void TFormVendor::cbbSecondaryBankChange()
{
    bankChanged(m_ui->cbbSecondaryBank, m_secondBank);
}

void TFormVendor::cbbForeignBankChange()
{
    bankChanged(m_ui->cbbForeignBank, m_foreignBank);
}

void TFormVendor::fillBankCombos()
{
    for (TavComboBox *combo : {static_cast<TavComboBox *>(m_ui->cbbMainBank),
                               static_cast<TavComboBox *>(m_ui->cbbSecondaryBank),
                               static_cast<TavComboBox *>(m_ui->cbbForeignBank)}) {
        // Clearing and refilling a list changes its text, and each change would load an account;
        // the signals are blocked and the handlers are run once afterwards.
        const QSignalBlocker blocker(combo);
        Bank::fillIdentCombo(combo, combo->currentText());
    }
    // Called even when the texts stayed the same, since the account behind an ident may have been
    // edited and its member and tool tip would be out of date.
    cbbMainBankChange();
    cbbSecondaryBankChange();
    cbbForeignBankChange();
}

void TFormVendor::btnAddBankClick()
{
    QString ident;
    // A cancelled dialog leaves lists and members untouched.
    if (!showNewBankAccountDialog(this, ident))
        return;
    fillBankCombos();
    // "+" stands by the first account: the account added there becomes the issuer's default.
    if (!ident.isEmpty()) {
        selectItem(m_ui->cbbMainBank, ident);
        // Selecting sends a signal only when the text changes. This call makes sure the member is
        // loaded also when the account was selected already.
        cbbMainBankChange();
    }
}

void TFormVendor::editBank(TavComboBox *combo, Bank &account)
{
    // The existence test uses a separate Bank, so the member keeps its account when the combo
    // names none that can be found.
    Bank probe;
    if (!probe.locate(combo->currentText(), true))
        return;
    // Loads the account again right before editing, so the dialog starts from what is stored now.
    account.load(combo->currentText(), false);
    QString newIdent;
    if (!showEditBankAccountDialog(this, account, newIdent))
        return;
    // A renamed account is renamed in this issuer's row as well.
    m_vendor->refreshLoaded({QStringLiteral("ID_BANK_POD"), QStringLiteral("ID_BANK_SEC"),
                             QStringLiteral("ID_BANK_ZAG")});
    fillBankCombos();
    // Comes after the refill, which looks for the old ident and would lose the selection after a
    // rename. The change of text then loads the renamed account into its member.
    selectItem(combo, newIdent);
}

void TFormVendor::btnEditBankClick()
{
    editBank(m_ui->cbbMainBank, m_mainBank);
}

void TFormVendor::btnEditSecondBankClick()
{
    editBank(m_ui->cbbSecondaryBank, m_secondBank);
}

void TFormVendor::btnEditForeignBankClick()
{
    editBank(m_ui->cbbForeignBank, m_foreignBank);
}

void TFormVendor::btnRemoveBankClick()
{
    // After a removal all three lists are refilled, since the same account could be chosen in more
    // than one of them.
    if (m_mainBank.remove(m_ui->cbbMainBank->currentText(), m_vendor->getIdent()))
        fillBankCombos();
}

void TFormVendor::showImage(QLabel *picture, const QString &choice)
{
    // The pixmap stays null when no picture is chosen, the number is 0, the load fails or the
    // bytes cannot be decoded. In each of these cases the preview is hidden instead of showing the
    // former picture.
    QPixmap pixmap;
    if (!choice.isEmpty()) {
        ImageHandler image;
        const int id = imageIdFromText(choice, true);
        if (id != 0 && image.load(id))
            pixmap.loadFromData(image.getBytes());
    }
    picture->setPixmap(pixmap);
    picture->setVisible(!pixmap.isNull());
}

void TFormVendor::updateReplaceButton()
{
    const bool chosen = !m_ui->cbpLogo->currentText().isEmpty();
    // The combo gives up 20 pixels, 140 instead of 160, while the replace button is visible.
    m_ui->cbpLogo->setFixedWidth(chosen ? 140 : 160);
    m_ui->sbpReplaceLogo->setVisible(chosen);
}

void TFormVendor::refreshImageCombo(TavComboBox *combo, QLabel *picture, int type)
{
    const QString before = combo->currentText();
    {
        // Blocked because filling the list would run the picture handler for texts that are only
        // passing through.
        const QSignalBlocker blocker(combo);
        fillImageCombo(combo, true, type);
    }
    // The preview is drawn again only when the refill changed the choice. A caller that needs a
    // new picture under an unchanged text has to call showImage itself.
    if (combo->currentText() != before)
        showImage(picture, combo->currentText());
}

void TFormVendor::refreshImageCombos()
{
    refreshImageCombo(m_ui->cbpLogo, m_ui->imgLogo, 1);
    refreshImageCombo(m_ui->cbpSignature, m_ui->imgPodpis, 2);
    refreshImageCombo(m_ui->cbpBackground, m_ui->imgTlo, 4);
    // The logo combo was refilled with its signals blocked, so the button is not updated by its
    // handler and has to be set here.
    updateReplaceButton();
}

void TFormVendor::selectImage(TavComboBox *combo, QLabel *picture, const QString &choice)
{
    // The preview is drawn first, because the refill below finds the text unchanged and skips it.
    showImage(picture, choice);
    {
        const QSignalBlocker blocker(combo);
        // For a moment the combo holds just the new choice. refreshImageCombo then reads it as the
        // present text, fills in the full list and can keep it selected, although the old list did
        // not contain it.
        combo->clear();
        combo->addItem(choice);
        combo->setCurrentIndex(0);
    }
    refreshImageCombos();
}

void TFormVendor::addImage(TavComboBox *combo, QLabel *picture, int type)
{
    QString choice;
    if (showNewImageDialog(this, type, choice))
        selectImage(combo, picture, choice);
}

void TFormVendor::editImage(TavComboBox *combo, QLabel *picture, int type)
{
    // The old text is needed after the edit, when the combo already shows the new one.
    const QString old = combo->currentText();
    QString choice;
    if (!showEditImageDialog(this, type, old, choice))
        return;
    selectImage(combo, picture, choice);
    Vendor::clearImageFromVendors(choice, old);
    // The picture columns were changed in the stored rows by this dialog itself. Reading them
    // again keeps the save from taking that for a change made on another workstation.
    m_vendor->refreshLoaded(imageColumns());
}

void TFormVendor::replaceImageInAllDocuments(TavComboBox *combo, int type)
{
    const int id = imageIdFromText(combo->currentText(), true);
    // A number of 0 means that no picture is chosen, so there is nothing to put into the
    // documents.
    if (id == 0) {
        showNumberedMessage(185);
        return;
    }
    if (type != 1 && type != 2 && type != 4) {
        showNumberedMessage(186);
        return;
    }
    // Carried out at once when the user agrees, so closing the editor with Cancel later does not
    // undo it.
    if (askQuestion(19)) {
        Vendor::replaceImageEverywhere(m_ui->edtIdent->text(), id, type);
        m_vendor->refreshLoaded(imageColumns());
    }
}

void TFormVendor::btnGusClick()
{
    GusI::GusData found(m_ui->edtNip->text());
    // When the lookup gives no result the method ends and every field keeps its text.
    if (!lookUpInGus(found, m_configuration, m_ini))
        return;
    // The register's answer replaces only what it actually returned: a field it left
    // empty keeps what the user typed.
    auto fill = [](TEditTav *control, const QString &value) {
        // Longer values are cut to what the edit can hold, so an answer of 60 characters for a
        // field of 40 keeps its first 40.
        if (!value.isEmpty())
            control->setText(value.left(control->maxLength()));
    };
    fill(m_ui->edtNip, found.nip);
    if (!found.name.isEmpty())
        m_ui->edtCompany->setPlainText(found.name);
    fill(m_ui->edtPostalCode, found.postalCode);
    fill(m_ui->edtStreet, found.street);
    fill(m_ui->edtHouseNumber, found.houseNumber);
    fill(m_ui->edtFlatNumber, found.flatNumber);
    fill(m_ui->edtRegon, found.regon);
    if (!found.place.isEmpty())
        m_ui->cbbPlace->setEditText(found.place);
    // The province is put in capitals before it is shown: "mazowieckie" becomes "MAZOWIECKIE".
    if (!found.province.isEmpty())
        m_ui->cbbProvince->setShownText(found.province.toUpper());
    fill(m_ui->edtCommune, found.commune);
    fill(m_ui->edtDistrict, found.district);
    fill(m_ui->edtPhone, found.phone);
    fill(m_ui->edtFax, found.fax);
    // The same address fills the printed and the sending field, replacing both.
    fill(m_ui->edtMailPrintable, found.email);
    fill(m_ui->edtMailSending, found.email);
    fill(m_ui->edtWww, found.www);
}

bool TFormVendor::hasCompleteData() const
{
    // These fields are needed from both kinds of issuer. The street is not among them, so an
    // address without one counts as complete.
    for (const QString &text :
         {m_ui->edtNip->text(), m_ui->edtCompany->toPlainText(), m_ui->edtHouseNumber->text(),
          m_ui->edtPostalCode->text(), m_ui->cbbPlace->currentText(), m_ui->edtCommune->text(),
          m_ui->edtDistrict->text(), m_ui->cbbProvince->currentText(),
          m_ui->cbbCountryCode->currentText()}) {
        if (text.isEmpty())
            return false;
    }
    if (m_ui->cbpTypeOfCompany->currentIndex() != 1)
        return true;
    // A person needs both names and a valid PESEL in addition, which is stricter than the customer
    // editor, where one of the names is enough.
    return !m_ui->edtLastName->text().isEmpty() && !m_ui->edtFirstName->text().isEmpty()
           && isValidPesel(m_ui->edtPesel->text());
}

void TFormVendor::btnOKClick()
{
    // Written back to the control, since the check, the new record and the returned ident all read
    // it from there.
    m_ui->edtIdent->setText(m_ui->edtIdent->text().trimmed());
    // The ident is checked first and the numbering only if the ident passed, so the user sees one
    // message at a time.
    if (!checkRequiredField(m_ui->edtIdent, 41) || !checkRequiredField(m_ui->cbbNumerationId, 50))
        return;
    // Only an announcement: an incomplete issuer can still be saved. Of the NIP verdicts below, a
    // wrong number alone asks for confirmation, and a foreign one passes without a message.
    if (!hasCompleteData())
        showAnnouncement(this, 2, m_ini);
    // The issuer's NIP goes into every invoice, JPK file and KSeF session: wrong digits are
    // told as the customer editor tells them, and the user decides.
    if (judgeNip(m_ui->edtNip->text(), m_ui->cbbCountryCode->currentText())
            == NipVerdict::WrongNumber
        && !confirmWrongNip(m_ui->edtNip->text(), QStringLiteral("sprzedawcę"))) {
        focusControl(m_ui->edtNip);
        return;
    }
    const Address address(
        m_ui->edtStreet->text(), m_ui->edtHouseNumber->text(), m_ui->edtFlatNumber->text(),
        m_ui->edtPostalCode->text(), m_ui->cbbPlace->currentText(), m_ui->edtCommune->text(),
        m_ui->edtDistrict->text(), m_ui->cbbProvince->currentText(), m_ui->edtCountry->text(),
        getCountryCode(m_ui->cbbCountryCode->currentText()),
        m_ui->chkAlternativePlaceOfIssue->isChecked(), m_ui->edtAlternativePlaceOfIssue->text());
    // The hidden card controls still hold what loadVendor put there, so the card goes back as it
    // came.
    const IdentityCard card(m_ui->edtIdCardNumber->text(),
                            m_ui->chkIdCardDateOfIssue->isChecked()
                                ? formatDateIso(m_ui->dtpIdCardDateOfIssue->date())
                                : QString(),
                            m_ui->edtIdCardIssuedBy->text());
    MailTexts subjects;
    MailTexts bodies;
    for (int i = 0; i < 7; ++i) {
        // Both arrays count from 0 like the edits, so entry 0 holds the text the Vendor gives out
        // as number 1.
        subjects[size_t(i)] = subjectEdit(i)->text();
        bodies[size_t(i)] = bodyEdit(i)->toPlainText();
    }
    // The accounts are taken from the Bank members, not from the combo texts. The arguments are
    // matched by position: bodies come before subjects, and the sending address long before the
    // printed one. Each pair has one type, so the compiler would not notice a swap.
    Vendor edited(m_mainBank, m_secondBank, m_foreignBank, address, card, m_ui->edtIdent->text(),
                  m_ui->cbbNumerationId->currentText(), m_vendor->getIdent(), m_ui->edtNip->text(),
                  m_ui->edtFirstName->text(), m_ui->edtLastName->text(), m_ui->edtName2->text(),
                  m_ui->edtName3->text(), m_ui->edtName4->text(), m_ui->edtCompany->toPlainText(),
                  m_ui->edtPhone->text(), m_ui->edtFax->text(), m_ui->edtMailSending->text(),
                  m_ui->edtRegon->text(), m_ui->edtWww->text(), m_ui->edtPesel->text(),
                  m_ui->edtServer->text(), m_ui->edtSender->text(), bodies, subjects,
                  m_ui->cbbDefaultDocument->currentText(), m_vendor->getNote(),
                  m_ui->edtMailPrintable->text(), m_ui->edtBdo->text(),
                  imageIdFromText(m_ui->cbpLogo->currentText(), true),
                  imageIdFromText(m_ui->cbpSignature->currentText(), true),
                  imageIdFromText(m_ui->cbpBackground->currentText(), true),
                  toIntOrZero(m_ui->edtPort->text()), m_ui->checkLogo->isChecked(),
                  m_ui->checkPodpis->isChecked(), m_ui->checkTlo->isChecked(),
                  m_ui->chkForeignBank->isChecked(), m_ui->chkTwoAccounts->isChecked(),
                  m_ui->chkIncludeVatPLPrefix->isChecked(), m_ui->cbpTypeOfCompany->currentIndex());
    // Creation is asked for only when the list had no stored scheme and the offered "standard" is
    // still chosen.
    if (m_defaultNumerationOffered
        && m_ui->cbbNumerationId->currentText() == QStringLiteral("standard"))
        edited.createNumerationWithSave();
    const int level = m_vendor->differs(edited);
    if (level == 0) {
        // With nothing to save, OK ends the way Cancel does, so a numbering scheme changed
        // meanwhile is still reported to the caller.
        btnAnulujClick();
        return;
    }
    // Must be done before save, which needs the state from loading, including the columns read
    // again after the side dialogs.
    edited.setLoadedFrom(*m_vendor);
    // A refused save (taken ident, a write the database refused) keeps the dialog open
    // with everything typed.
    if (!edited.save(level)) {
        focusControl(m_ui->edtIdent);
        return;
    }
    // Set only after a successful save; until then the caller's ident stays as it was passed in.
    m_ident = m_ui->edtIdent->text();
    accept();
}

void TFormVendor::btnAnulujClick()
{
    // A numbering scheme confirmed meanwhile is stored already; the caller must refresh.
    if (m_numerationChanged)
        accept();
    else
        reject();
}

bool showNewVendorDialog(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                         IIniFile *ini, QString &ident)
{
    // No record is loaded, so OK compares the controls, default mail texts included, with an empty
    // Vendor.
    TFormVendor form(owner, configuration, postCodes, ini, ident);
    return form.exec() == QDialog::Accepted;
}

bool showEditVendorDialog(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                          IIniFile *ini, QString &ident)
{
    TFormVendor form(owner, configuration, postCodes, ini, ident);
    // A failed load returns false without showing the editor.
    if (!form.loadVendor(ident))
        return false;
    return form.exec() == QDialog::Accepted;
}
