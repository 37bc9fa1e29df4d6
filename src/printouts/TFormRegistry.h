#pragma once

#include <QDialog>

#include <memory>

class IIniFile;
class QDateEdit;

namespace Ui {
class TFormRegistry;
}

// "Rejestr sprzedaży" (kind 0) or "Rejestr zakupów" (kind 1): the period, the issuer and
// optionally one customer of a VAT register, previewed while the dialog stays open. The period
// is kept in ini section "Register".
class TFormRegistry : public QDialog
{
    Q_OBJECT

public:
    TFormRegistry(QWidget *owner, int kind, IIniFile *iniFile);
    ~TFormRegistry() override;

    // Restores the period (its dates follow), fills the issuers and the customers after an
    // empty item (all customers).
    void FormShow();
    // Sets the dates from the chosen period.
    void cbbOkresRejestrChange();
    // Keeps "from" not later than "to", moving the picker that was not changed.
    void DTP_Change(QDateEdit *changed);
    // Previews the register of the chosen issuer, customer and dates.
    void btnRejestrClick();
    // Saves the period.
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    std::unique_ptr<Ui::TFormRegistry> m_ui;
    IIniFile *m_iniFile;
    int m_kind;
    bool m_shown = false;
    bool m_closed = false;
};

// The register dialog of the kind (0 sales, 1 purchases), shown modally and freed.
void showRegistryDialog(QWidget *owner, IIniFile *iniFile, int kind);
