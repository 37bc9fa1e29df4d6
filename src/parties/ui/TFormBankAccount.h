#pragma once

#include <Bank.h>

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TFormBankAccount;
}

// The small form in which one account of the bank-account catalogue is created or edited.
class TFormBankAccount : public QDialog
{
    Q_OBJECT
public:
    // `savedIdent` receives the ident of the account once it is saved.
    TFormBankAccount(QWidget *owner, QString &savedIdent);
    ~TFormBankAccount() override;

    // Shows the account in the edits; nothing is read from the database.
    void loadAccount(const Bank &account);

    void btnOKClick();

private:
    std::unique_ptr<Ui::TFormBankAccount> m_ui;
    Bank m_account;
    QString &m_savedIdent;
};

// A new account; true when it was saved, `ident` then holding its ident.
bool showNewBankAccountDialog(QWidget *owner, QString &ident);
// Edits `account`; true when it was saved, `ident` then holding its (possibly new) ident.
bool showEditBankAccountDialog(QWidget *owner, const Bank &account, QString &ident);
