#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class IConfiguration;
class IIniFile;
class IPostCodes;
class Purchaser;
class TEditTav;
namespace Ui {
class TFormPurchaser;
}

// The editor of one customer: new, edit, or the buyer of a correction being issued.
class TFormPurchaser : public QDialog
{
    Q_OBJECT
public:
    // `ident` receives the ident of the saved customer. The services are borrowed.
    TFormPurchaser(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                   IIniFile *ini, QString &ident, bool addToFilterGroup = false);
    ~TFormPurchaser() override;

    void fillLists();
    // Loads the customer into the controls; false (with the load's message) when it fails.
    bool loadPurchaser(const QString &ident);
    // Shows `text` in both the ident and the NIP edits (a new customer from a typed text).
    void presetIdentAndNip(const QString &text);
    // Shows the buyer of a corrected document under the current customer's ident, which
    // cannot be edited; OK then asks whether the change also holds for future invoices.
    void enterCorrectedBuyerMode(const QString &currentIdent);

    bool hasRequiredData() const;
    bool isNipAcceptable() const;
    void checkWhiteList();
    bool checkEmailField(TEditTav *control);

    void btnOkClick();
    void btnGusClick();
    void edtPostalCodeExit();
    void edtPeselExit();
    // Whether the discount field holds one number (or nothing); when not, the refusal naming
    // the field is shown.
    bool discountReadable() const;
    void edtDiscountExit();
    void edtMailPrintableExit();
    void edtMailSendingExit();
    void btnMailClick();
    void btnMailSendingClick();
    void btnWwwClick();
    void cbpTypeOfCompanyChange();

private:
    std::unique_ptr<Purchaser> buildFromControls(const QString &ident,
                                                 const QString &storedIdent) const;
    void saveEdited(const QString &ident);

    std::unique_ptr<Ui::TFormPurchaser> m_ui;
    IConfiguration *m_configuration;
    IPostCodes *m_postCodes;
    IIniFile *m_ini;
    QString &m_ident;
    std::unique_ptr<Purchaser> m_purchaser;
    bool m_addToFilterGroup;
    bool m_correctedMode = false;
    bool m_visible = true;
};

// Each shows the editor modally and returns true when it closed with OK.
// A new customer; `ident` (in and out) is put into the ident and the NIP fields; with
// `lookUpInGus` the company-register lookup runs before the dialog is shown.
bool showNewPurchaserDialog(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                            IIniFile *ini, QString &ident, bool addToFilterGroup, bool lookUpInGus);
// The customer of `ident` (in and out); false without showing anything when it cannot load.
bool showEditPurchaserDialog(QWidget *owner, IConfiguration *configuration, IPostCodes *postCodes,
                             IIniFile *ini, QString &ident);
// The buyer of a corrected document (or the current customer when that ident is empty).
bool showCorrectedPurchaserDialog(QWidget *owner, IConfiguration *configuration,
                                  IPostCodes *postCodes, IIniFile *ini, const QString &currentIdent,
                                  const QString &documentBuyerIdent, QString &ident);
