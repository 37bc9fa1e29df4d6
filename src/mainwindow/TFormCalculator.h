#pragma once

#include <QDialog>

#include <memory>

class ADocumentItems;

namespace Ui {
class TFormCalculate;
}

// "Błyskawiczne kalkulacje": a net/gross price calculator for one VAT rate, a quantity
// calculator, and the proportional split that scales every item price of the edited document
// so that its total becomes a wanted amount. Only the split changes the document.
class TFormCalculate : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCalculate(QWidget *owner = nullptr);
    ~TFormCalculate() override;

    // Remembers the item list (not owned) and shows its total (net or gross, by the list's
    // calculation basis) as the invoice value and the wanted value.
    void attachItems(ADocumentItems *items);

    void rbNettoClick();
    void rbBruttoClick();
    void edtNetGrossExit();
    void cbbStawkaVatChange();
    void edtCalkowitaExit();
    void edtJednostkowaExit();
    void btnCalcClick();
    void btnSplitClick();

private:
    void recalculatePrice(bool tell);
    void recalculateQuantity();

    std::unique_ptr<Ui::TFormCalculate> m_ui;
    ADocumentItems *m_items = nullptr;
};

// Shows the calculator over the item list, modal; the one window is made on first use (owned
// by the owner) and kept. True when it was closed with "Rozbij" (the prices were scaled).
bool showCalculator(QWidget *owner, ADocumentItems *items);
