/*
 * Computes prices and quantities in one reused dialog and can rescale an item list to a wanted
 * total. Leaving an amount field or changing the VAT rate recalculates from the texts in the
 * widgets, so the dialog keeps no amounts of its own. Text that cannot be read clears the result,
 * leaving no stale figure beside new input. showCalculator hands over the item list before each
 * showing, and the split button then passes the wanted total to it.
 */
#include "TFormCalculator.h"

#include "ui_TFormCalculator.h"

#include <AmountInput.h>
#include <Converter.h>
#include <DocumentItems.h>
#include <MessageBox.h>

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace {

// An amount field's value, 0 when it is blank. False, with the refusal naming the field shown
// when tell is set, when the text is not one amount: a figure computed from it would be
// another amount's.
bool readAmountField(const QLineEdit *edit, const QString &label, bool tell, double *value)
{
    *value = 0.0;
    const QString text = edit->text();
    // Blank counts as a readable 0, so leaving one quantity field while the other is still empty
    // brings up no refusal.
    if (text.trimmed().isEmpty() || tryParseAmount(text, 4, value))
        return true;
    if (tell)
        showMessageBox(mtWarning, namedFieldRefusal(label, amountNotReadReason(text)));
    return false;
}

} // namespace

TFormCalculate::TFormCalculate(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                         | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::TFormCalculate>())
{
    m_ui->setupUi(this);
    // Chosen before the signals are connected, so this first rate starts no recalculation.
    m_ui->cbbStawkaVat->setCurrentText(QStringLiteral("23"));
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));

    connect(m_ui->rbNetto, &QRadioButton::clicked, this, &TFormCalculate::rbNettoClick);
    connect(m_ui->rbBrutto, &QRadioButton::clicked, this, &TFormCalculate::rbBruttoClick);
    connect(m_ui->edtNetto, &TEditTav::OnExit, this, &TFormCalculate::edtNetGrossExit);
    connect(m_ui->edtBrutto, &TEditTav::OnExit, this, &TFormCalculate::edtNetGrossExit);
    connect(m_ui->cbbStawkaVat, &TavComboBox::OnChange, this, &TFormCalculate::cbbStawkaVatChange);
    connect(m_ui->cbbStawkaVat, &QComboBox::currentTextChanged, this,
            &TFormCalculate::cbbStawkaVatChange);
    connect(m_ui->edtCalkowita, &TEditTav::OnExit, this, &TFormCalculate::edtCalkowitaExit);
    connect(m_ui->edtJednostkowa, &TEditTav::OnExit, this, &TFormCalculate::edtJednostkowaExit);
    connect(m_ui->btnCalc, &QPushButton::clicked, this, &TFormCalculate::btnCalcClick);
    connect(m_ui->btnSplit, &QPushButton::clicked, this, &TFormCalculate::btnSplitClick);
}

// Defined here because unique_ptr can delete Ui::TFormCalculate only where that type is complete;
// the header just declares it.
TFormCalculate::~TFormCalculate() = default;

void TFormCalculate::attachItems(ADocumentItems *items)
{
    m_items = items;
    // Without a list both split fields show a zero total.
    double total = 0.0;
    if (items) {
        items->computeVatRates();
        total = items->getCalculationBasis() == 0 ? items->getNetTotal(false)
                                                  : items->getGrossTotal(false);
    }
    const QString text = formatFixed(total, 2);
    m_ui->edtSplitSummary->setText(text);
    m_ui->edtSplitDesired->setText(text);
}

void TFormCalculate::rbNettoClick()
{
    // The field has to be enabled before setFocus, since Qt gives no focus to a disabled widget.
    m_ui->edtNetto->setEnabled(true);
    m_ui->edtBrutto->setEnabled(false);
    m_ui->edtNetto->setFocus();
}

void TFormCalculate::rbBruttoClick()
{
    m_ui->edtBrutto->setEnabled(true);
    m_ui->edtNetto->setEnabled(false);
    m_ui->edtBrutto->setFocus();
}

void TFormCalculate::edtNetGrossExit()
{
    recalculatePrice(true);
}

void TFormCalculate::cbbStawkaVatChange()
{
    // A new rate may arrive while the amount is unfinished, so unreadable text just empties the
    // result, with no message box.
    recalculatePrice(false);
}

void TFormCalculate::recalculatePrice(bool tell)
{
    const QString rate = m_ui->cbbStawkaVat->currentText();
    const bool fromNet = m_ui->rbNetto->isChecked();
    // The chosen radio button decides the direction: its own field is the source and the other one
    // is overwritten.
    QLineEdit *source = fromNet ? m_ui->edtNetto : m_ui->edtBrutto;
    QLineEdit *result = fromNet ? m_ui->edtBrutto : m_ui->edtNetto;
    double amount = 0.0;
    if (!readAmountField(source, (fromNet ? m_ui->rbNetto : m_ui->rbBrutto)->text(), tell,
                         &amount)) {
        result->clear();
        return;
    }
    // The conversion works on the source text; the parsed amount served only to check that it can
    // be read.
    result->setText(fromNet ? grossFromNetText(source->text(), rate, 2)
                            : netFromGrossText(source->text(), rate, 2));
}

void TFormCalculate::edtCalkowitaExit()
{
    recalculateQuantity();
}

void TFormCalculate::edtJednostkowaExit()
{
    recalculateQuantity();
}

void TFormCalculate::recalculateQuantity()
{
    double totalAmount = 0.0;
    double unitAmount = 0.0;
    // The second field is read only if the first one passed, so a single exit shows at most one
    // refusal.
    if (!readAmountField(m_ui->edtCalkowita, m_ui->lblCalkowita->text(), true, &totalAmount)
        || !readAmountField(m_ui->edtJednostkowa, m_ui->lblJednostkowa->text(), true,
                            &unitAmount)) {
        m_ui->edtIlosc->clear();
        return;
    }
    const QString total = normalizeAmountText(m_ui->edtCalkowita->text(), 4);
    const QString unit = normalizeAmountText(m_ui->edtJednostkowa->text(), 4);
    // The normalized texts are written back, so the fields show the very figures the quantity is
    // computed from.
    m_ui->edtCalkowita->setText(total);
    m_ui->edtJednostkowa->setText(unit);
    // The unit price goes in first and the total second; the order matters in a division.
    m_ui->edtIlosc->setText(divideAmountTexts(unit, total));
}

void TFormCalculate::btnCalcClick()
{
    // The desktop's own calculator, whichever of the usual ones is installed.
    const QStringList programs{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                               QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
                               QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
    for (const QString &program : programs) {
        const QString path = QStandardPaths::findExecutable(program);
        // A program that is found but fails to start does not end the search; the next name is
        // tried.
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
    showMessageBox(1, QStringLiteral("Nie znaleziono programu kalkulatora (szukano: ")
                          + programs.join(QStringLiteral(", ")) + QStringLiteral(")."));
}

void TFormCalculate::btnSplitClick()
{
    double wanted = 0.0;
    // Parsed with 2 places and without readAmountField, so the blank-means-0 rule is not applied
    // to the wanted total.
    if (!tryParseAmount(m_ui->edtSplitDesired->text(), 2, &wanted)) {
        showMessageBox(1, namedFieldRefusal(m_ui->lblSplitDesired->text(),
                                            amountNotReadReason(m_ui->edtSplitDesired->text())));
        m_ui->edtSplitDesired->setFocus();
        return;
    }
    // With no list attached the dialog still closes as accepted, so showCalculator's true then
    // means only that the button was used.
    if (m_items)
        m_items->scaleToTotal(wanted);
    accept();
}

bool showCalculator(QWidget *owner, ADocumentItems *items)
{
    // One window for the program's run, kept with its last price and quantity values.
    static QPointer<TFormCalculate> form;
    // QPointer turns null when the owner deletes the dialog, so the next call builds a new one. A
    // later call with another owner keeps the first owner as parent.
    if (!form)
        form = new TFormCalculate(owner);
    // Needed before every showing: the kept dialog still holds the previous call's raw pointer,
    // and the new list must outlive exec.
    form->attachItems(items);
    return form->exec() == QDialog::Accepted;
}
