/*
 * Edits one bank account and saves it on OK. For an existing account loadAccount must run before
 * the form is shown: it keeps a copy in m_account, against which btnOKClick compares the edits. A
 * new account is compared with a default Bank instead. The saved ident goes back through a
 * reference to the caller's string, which must outlive the form.
 */
#include "TFormBankAccount.h"
#include "ui_TFormBankAccount.h"

#include <FormUtilities.h>

TFormBankAccount::TFormBankAccount(QWidget *owner, QString &savedIdent)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormBankAccount>())
    , m_savedIdent(savedIdent)
{
    m_ui->setupUi(this);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TFormBankAccount::btnOKClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormBankAccount::~TFormBankAccount() = default;

void TFormBankAccount::loadAccount(const Bank &account)
{
    // The ident is passed twice, as the shown and as the stored one, so the account still carries
    // the ident it was opened under after the user types another.
    m_account = Bank(account.getIdent(), account.getName(), account.getNumber(), account.getSwift(),
                     account.getAddress(), account.getIdent());
    m_account.setLoadedFrom(account);
    m_ui->edtID->setText(account.getIdent());
    m_ui->edtAccountNumber->setPlainText(account.getNumber());
    m_ui->edtBankName->setText(account.getName());
    m_ui->edtSwift->setText(account.getSwift());
    m_ui->edtAddress->setText(account.getAddress());
}

void TFormBankAccount::btnOKClick()
{
    // The trimmed ident is written back because the check, the comparison and the returned ident
    // all read it from the edit.
    m_ui->edtID->setText(m_ui->edtID->text().trimmed());
    if (!checkRequiredField(m_ui->edtID, 41))
        return;
    Bank edited(m_ui->edtID->text(), m_ui->edtBankName->text(),
                m_ui->edtAccountNumber->toPlainText(), m_ui->edtSwift->text(),
                m_ui->edtAddress->text(), m_account.getStoredIdent());
    // With nothing changed the form closes as if cancelled: no save takes place, and the caller
    // gets false with its ident untouched.
    if (edited.equals(m_account)) {
        reject();
        return;
    }
    edited.setLoadedFrom(m_account);
    // A refused save (the ident is taken, the account was changed on another workstation
    // since it was loaded) keeps the form open with what was typed, so the user can choose
    // another ident instead of typing everything again.
    if (!edited.save()) {
        focusControl(m_ui->edtID);
        return;
    }
    // Set only after a successful save, so a refused or cancelled form leaves the caller's string
    // as it was.
    m_savedIdent = m_ui->edtID->text();
    accept();
}

bool showNewBankAccountDialog(QWidget *owner, QString &ident)
{
    TFormBankAccount form(owner, ident);
    return form.exec() == QDialog::Accepted;
}

bool showEditBankAccountDialog(QWidget *owner, const Bank &account, QString &ident)
{
    TFormBankAccount form(owner, ident);
    form.loadAccount(account);
    return form.exec() == QDialog::Accepted;
}
