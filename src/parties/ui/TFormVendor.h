#pragma once

#include <Bank.h>

#include <QDialog>
#include <QString>

#include <memory>

class IConfiguration;
class IIniFile;
class IPostCodes;
class QLabel;
class TEditTav;
class TavComboBox;
class Vendor;
namespace Ui {
class TFormVendor;
}

// The editor of one issuer (the user's own firm): identification, address, the three bank
// accounts, pictures, outgoing mail with its seven templates and the numbering scheme.
class TFormVendor : public QDialog
{
    Q_OBJECT
public:
    // `ident` receives the ident of the saved issuer. The services are borrowed.
    TFormVendor(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes, IIniFile *ini,
                QString &ident);
    ~TFormVendor() override;

    bool loadVendor(const QString &ident);
    bool hasCompleteData() const;
    void fillBankCombos();
    void refreshImageCombos();
    void refreshImageCombo(TavComboBox *combo, QLabel *picture, int type);
    void showImage(QLabel *picture, const QString &choice);
    void selectImage(TavComboBox *combo, QLabel *picture, const QString &choice);
    void updateReplaceButton();
    void addImage(TavComboBox *combo, QLabel *picture, int type);
    void editImage(TavComboBox *combo, QLabel *picture, int type);
    void replaceImageInAllDocuments(TavComboBox *combo, int type);

    void btnOKClick();
    void btnAnulujClick();
    void btnGusClick();
    void edtPostalCodeExit();
    void edtPeselExit();
    void edtMailSendingExit();
    void edtMailPrintableExit();
    void btnWwwClick();
    void btnMailClick();
    void btnMailSendingClick();
    void btnInfo4Click();
    void rgEmailContentClick();
    void btnModyfikujNumeracjeClick();
    void chkAlternativePlaceOfIssueClick();
    void cbpTypeOfCompanyChange();
    void btnAddBankClick();
    void btnRemoveBankClick();
    void btnEditBankClick();
    void btnEditSecondBankClick();
    void btnEditForeignBankClick();
    void cbbMainBankChange();
    void cbbSecondaryBankChange();
    void cbbForeignBankChange();

private:
    void fillNumerationCombo();
    void bankChanged(TavComboBox *combo, Bank &account);
    void editBank(TavComboBox *combo, Bank &account);
    bool checkEmail(TEditTav *control);
    TEditTav *subjectEdit(int index) const;
    class TMemoTav *bodyEdit(int index) const;

    std::unique_ptr<Ui::TFormVendor> m_ui;
    IConfiguration *m_configuration;
    IPostCodes *m_postCodes;
    IIniFile *m_ini;
    QString &m_ident;
    std::unique_ptr<Vendor> m_vendor;
    Bank m_mainBank;
    Bank m_secondBank;
    Bank m_foreignBank;
    bool m_numerationChanged = false;
    // A database without any numbering scheme is offered the default one, stored with the
    // issuer when it is still chosen.
    bool m_defaultNumerationOffered = false;
};

// Each shows the editor modally and returns true when it closed with OK.
bool showNewVendorDialog(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                         IIniFile *ini, QString &ident);
// False without showing anything when the issuer cannot be loaded.
bool showEditVendorDialog(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                          IIniFile *ini, QString &ident);
