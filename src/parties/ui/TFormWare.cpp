/*
 * Shows one ware in a modal dialog, checks what was typed and saves it. Loading copies the stored
 * ware into the widgets and keeps it in m_ware, which later tells whether anything changed and
 * under which ident the ware was loaded. Between load and OK the widgets hold the working state,
 * and recalculatePrice keeps the two price boxes in step by deriving one from the other. OK
 * validates, settles the prices, builds a second Ware from the widgets and saves it when it
 * differs from m_ware. The ident goes back through a reference, so the caller's string must
 * outlive the dialog.
 */
#include "TFormWare.h"
#include "ui_TFormWare.h"

#include <AmountInput.h>
#include <ConfigurableListFactory.h>
#include <Converter.h>
#include <FormUtilities.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Ware.h>

#include <QLineEdit>
#include <QShowEvent>

#include <utility>

namespace {

QString amountText(double value)
{
    return formatFixed(value, 2);
}

} // namespace

// Any basis other than 1 is stored as 0, so later code only has to tell gross (1) from net (0). An
// empty Ware stands in m_ware until a load succeeds, and its empty ident is what marks the ware as
// new.
TFormWare::TFormWare(QWidget *owner, const WareDialogServices &services, int basis, QString &ident)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormWare>())
    , m_services(services)
    , m_basis(basis == 1 ? 1 : 0)
    , m_ident(ident)
    , m_ware(std::make_unique<Ware>())
{
    m_ui->setupUi(this);
    // The lists must be filled before loadWare runs, because it selects the VAT rate by searching
    // the entries of the combo.
    if (auto rates = createConfigurableList(clVatRate, m_services.settingsFolder, nullptr))
        rates->fillComboBox(m_ui->cbbVat);
    if (auto units = createConfigurableList(clUnitOfMeasure, m_services.settingsFolder, nullptr))
        units->fillComboBox(m_ui->cbbUnit);
    // findText returns -1 when the list has no "23"; the selection that filling left is then kept.
    const int rate23 = m_ui->cbbVat->findText(QStringLiteral("23"));
    if (rate23 >= 0)
        m_ui->cbbVat->setCurrentIndex(rate23);
    m_ui->lblUnit->setText(m_services.unitCaption);
    m_ui->lblPkwiu->setText(m_services.pkwiuCaption);
    Ware::fillIdentCombo(m_ui->cbbContent, kAllWaresLabel, true);
    // The blank entry at index 0 means that no content ware is chosen; cbbContentExit returns at
    // once for it.
    m_ui->cbbContent->insertItem(0, QString());
    m_ui->cbbContent->setCurrentIndex(0);
    m_ui->rgType->setItemIndex(0);
    m_ui->edtStock->setEnabled(false);
    m_ui->edtMinimum->setEnabled(false);
    (m_basis == 1 ? m_ui->rbGross : m_ui->rbNet)->setChecked(true);
    m_ui->edtGross->setEnabled(m_basis == 1);
    m_ui->edtNet->setEnabled(m_basis != 1);

    // The handlers are connected after the defaults are set, so filling the form does not run
    // them; arrangePanels is called explicitly at the end instead.
    connect(m_ui->rgType, &TRadioGroupTav::OnClick, this, &TFormWare::rgTypeClick);
    connect(m_ui->chkStock, &TCheckBoxTav::OnClick, this, &TFormWare::chkStockClick);
    connect(m_ui->cbbContent, &TavComboBox::OnExit, this, &TFormWare::cbbContentExit);
    connect(m_ui->cbbContent, &TavComboBox::OnSelect, this, &TFormWare::cbbContentExit);
    connect(m_ui->rbNet, &QRadioButton::clicked, this, [this] { basisClick(0); });
    connect(m_ui->rbGross, &QRadioButton::clicked, this, [this] { basisClick(1); });
    for (TEditTav *price : {m_ui->edtNet, m_ui->edtGross}) {
        connect(price, &TEditTav::OnEnter, this, &TFormWare::recalculatePrice);
        connect(price, &TEditTav::OnExit, this, &TFormWare::recalculatePrice);
    }
    connect(m_ui->cbbVat, &QComboBox::currentIndexChanged, this, &TFormWare::recalculatePrice);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TFormWare::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnWarranty, &QPushButton::clicked, this, &TFormWare::btnWarrantyClick);
    arrangePanels();
}

TFormWare::~TFormWare() = default;

// Fills the widgets from the stored ware; on failure it returns before touching any of them. The
// combo indexes come from findText, so a stored code or rate that is not in its list gives -1,
// which leaves that combo without a selection.
bool TFormWare::loadWare(const QString &ident)
{
    if (!m_ware->loadByIdent(ident, false))
        return false;
    const Ware &w = *m_ware;
    m_ui->edtIdent->setText(w.getIdent());
    m_ui->edtName->setPlainText(w.getName());
    m_ui->cbbCode->setCurrentIndex(m_ui->cbbCode->findText(w.getCode()));
    m_ui->cbbUnit->setEditText(w.getUnit());
    m_ui->edtClass->setText(w.getClass());
    m_ui->edtPkwiu->setText(w.getPkwiu());
    m_ui->edtNet->setText(amountText(w.getNetPrice()));
    m_ui->edtGross->setText(amountText(w.getGrossPrice()));
    m_ui->cbbVat->setCurrentIndex(m_ui->cbbVat->findText(w.getVatRate()));
    m_ui->edtDescription->setPlainText(w.getDescription());
    if (w.getPackageQuantity() > 1) {
        m_ui->edtUnits->setText(QString::number(w.getPackageQuantity()));
        m_ui->cbbContent->setCurrentIndex(m_ui->cbbContent->findText(w.getPackageContent()));
        if (w.getPackageQuantity() > 0) {
            // The stored price covers the whole package, so a package of 12 at 60.00 gives a unit
            // price of 5.00. btnOkClick multiplies it back by the quantity on the form.
            m_contentNet = w.getNetPrice() / w.getPackageQuantity();
            m_contentGross = w.getGrossPrice() / w.getPackageQuantity();
            m_contentChosen = true;
        }
    }
    // A negative minimum marks a ware without stock tracking; btnOkClick writes -1 for it. A
    // minimum of 0 is still tracked.
    if (w.getMinimum() >= 0) {
        m_ui->chkStock->setChecked(true);
        m_ui->edtStock->setText(stripTrailingZeros(formatFixed(w.getStock(), 4)));
        m_ui->edtMinimum->setText(stripTrailingZeros(formatFixed(w.getMinimum(), 4)));
    }
    chkStockClick();
    // The price on the side of m_basis is kept as loaded and the other box is calculated again
    // from it and the rate.
    recalculatePrice();
    return true;
}

bool TFormWare::loadAsClone(const QString &ident)
{
    if (!loadWare(ident))
        return false;
    // With the ident cleared, btnOkClick treats the ware as new: stock starts from 0 and the saved
    // ware joins the filter group. The ident box still shows the source's ident for the user to
    // change.
    m_ware->setIdent(QString());
    return true;
}

bool TFormWare::isPackage() const
{
    return m_ui->rgType->ItemIndex() == 1;
}

// Picks the ware or package layout from the units box on a show requested by the program: "12"
// selects the package, while an empty or unreadable text counts as 1 and selects the single ware.
// Spontaneous events come from the window system, for instance on restoring a minimised window,
// and must not undo the type the user has chosen.
void TFormWare::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    bool ok = false;
    int units = m_ui->edtUnits->text().toInt(&ok);
    if (!ok)
        units = 1;
    m_ui->rgType->setItemIndex(units > 1 ? 1 : 0);
    arrangePanels();
}

void TFormWare::arrangePanels()
{
    const bool package = isPackage();
    m_ui->pnlName->setVisible(!package);
    m_ui->pnlDetails->setVisible(!package);
    m_ui->pnlData->setVisible(!package);
    m_ui->pnlStock->setVisible(!package && Ware::isStockEnabled());
    m_ui->pnlPackage->setVisible(package);
    chkStockClick();
    adjustSize();
}

void TFormWare::rgTypeClick()
{
    arrangePanels();
}

void TFormWare::chkStockClick()
{
    const bool tracked = m_ui->chkStock->isChecked();
    m_ui->edtStock->setEnabled(tracked);
    m_ui->edtMinimum->setEnabled(tracked);
}

// Takes over the data of the content ware. The unrounded unit prices go to m_contentNet and
// m_contentGross, while the boxes get them with two decimals. An empty or unknown content changes
// nothing.
void TFormWare::cbbContentExit()
{
    const QString content = m_ui->cbbContent->currentText();
    if (content.isEmpty())
        return;
    Ware source;
    if (!source.load(content, QString(), true))
        return;
    m_contentNet = source.getNetPrice();
    m_contentGross = source.getGrossPrice();
    m_contentChosen = true;
    m_ui->edtNet->setText(amountText(source.getNetPrice()));
    m_ui->edtGross->setText(amountText(source.getGrossPrice()));
    m_ui->cbbUnit->setEditText(source.getUnit());
    m_ui->edtClass->setText(source.getClass());
    m_ui->cbbCode->setCurrentIndex(m_ui->cbbCode->findText(source.getCode()));
    m_ui->edtPkwiu->setText(source.getPkwiu());
    m_ui->cbbVat->setCurrentIndex(m_ui->cbbVat->findText(source.getVatRate()));
    m_ui->edtName->setPlainText(source.getName());
    m_ui->edtDescription->setPlainText(source.getDescription());
}

// The new basis box is enabled before it gets the focus, since a disabled widget cannot take it.
// m_basis is set first because recalculatePrice reads it.
void TFormWare::basisClick(int basis)
{
    m_basis = basis;
    m_ui->edtGross->setEnabled(basis == 1);
    m_ui->edtNet->setEnabled(basis != 1);
    focusControl(basis == 1 ? m_ui->edtGross : m_ui->edtNet);
    recalculatePrice();
}

void TFormWare::recalculatePrice()
{
    const QString rate = m_ui->cbbVat->currentText();
    if (m_basis == 1 && m_ui->rbGross->isChecked())
        m_ui->edtNet->setText(netFromGrossText(m_ui->edtGross->text(), rate, 2));
    else
        m_ui->edtGross->setText(grossFromNetText(m_ui->edtNet->text(), rate, 2));
}

// The steps depend on their order: checks first, then the package price, then the derived price,
// and only then the Ware built from the boxes. Each refusal returns with the dialog still open.
void TFormWare::btnOkClick()
{
    m_ui->edtIdent->setText(m_ui->edtIdent->text().trimmed());
    if (!checkRequiredField(m_ui->edtIdent, 41))
        return;
    if (m_ui->edtNet->text().isEmpty())
        m_ui->edtNet->setText(QStringLiteral("0"));
    if (m_ui->edtGross->text().isEmpty())
        m_ui->edtGross->setText(QStringLiteral("0"));
    // A price or stock that is not one amount is refused naming its field: taken as 0 or as
    // another amount ("12 50" as 1250), it would be stored without a word.
    const std::pair<QLineEdit *, QString> amounts[] = {
        {m_ui->edtNet, m_ui->rbNet->text()},
        {m_ui->edtGross, m_ui->rbGross->text()},
        {m_ui->edtStock, m_ui->lblStockValue->text()},
        {m_ui->edtMinimum, m_ui->lblMinimum->text()},
    };
    for (const auto &[edit, label] : amounts) {
        const QString text = edit->text();
        // A disabled box is skipped, as the user cannot correct it: the derived price, or the
        // stock values without tracking. Blank text passes too.
        if (edit->isEnabled() && !text.trimmed().isEmpty() && !tryParseAmount(text, 4, nullptr)) {
            showMessageBox(mtWarning, namedFieldRefusal(label, amountNotReadReason(text)));
            edit->setFocus();
            return;
        }
    }
    // A single ware is stored as a package of one whose content is its own ident.
    int packageQuantity = 1;
    QString packageContent = m_ui->edtIdent->text();
    if (isPackage()) {
        if (!checkRequiredField(m_ui->cbbContent, 45) || !checkRequiredField(m_ui->edtUnits, 44))
            return;
        packageQuantity = toIntOrZero(m_ui->edtUnits->text());
        packageContent = m_ui->cbbContent->currentText();
        // Only the box of the current basis is set here: 12 units at 5.00 give 60.00. The call to
        // recalculatePrice below then derives the other price from it.
        if (m_contentChosen) {
            const double unitPrice = m_basis == 1 ? m_contentGross : m_contentNet;
            (m_basis == 1 ? m_ui->edtGross : m_ui->edtNet)
                ->setText(amountText(unitPrice * packageQuantity));
        }
    }
    recalculatePrice();
    // Without stock tracking the editor has no stock values; an existing ware keeps the
    // ones it has stored. Its stock is left as loaded unless typed over: the stored stock,
    // which sales move meanwhile, is then left as it is.
    double stock = m_ware->getIdent().isEmpty() ? 0.0 : m_ware->getStock();
    double minimum = m_ware->getIdent().isEmpty() ? -1.0 : m_ware->getMinimum();
    if (Ware::isStockEnabled()) {
        // Clearing the stock check box therefore ends tracking by storing -1, while the stock
        // keeps the value chosen above.
        minimum = -1.0;
        if (m_ui->chkStock->isChecked() && !isPackage()) {
            stock = parseAmount(m_ui->edtStock->text(), 4);
            minimum = parseAmount(m_ui->edtMinimum->text(), 4);
        }
    }
    // The ident of m_ware goes in beside the typed one, so a renamed ware still carries the ident
    // it was loaded under; it is empty for a new or cloned ware.
    const Ware edited(m_ui->edtIdent->text(), m_ui->edtName->toPlainText(),
                      m_ui->cbbCode->currentText(), m_ui->cbbUnit->currentText(),
                      m_ui->edtClass->text(), m_ui->edtPkwiu->text(), stock, minimum,
                      parseAmount(m_ui->edtNet->text(), 2), parseAmount(m_ui->edtGross->text(), 2),
                      m_ui->cbbVat->currentText(), m_ui->edtDescription->toPlainText(),
                      packageQuantity, packageContent, m_ware->getIdent(), m_ware->isDeleted());
    // An unchanged ware closes the dialog as a cancel, so the caller gets false and its ident
    // stays untouched.
    if (edited.equals(*m_ware)) {
        reject();
        return;
    }
    Ware saved(edited);
    saved.setLoadedFrom(*m_ware);
    // A refused save (a taken ident, a ware changed on another workstation since it was
    // loaded) keeps the dialog open with everything typed.
    if (!saved.save()) {
        focusControl(m_ui->edtIdent);
        return;
    }
    m_ident = m_ui->edtIdent->text();
    // m_ware still holds the state before the save, so an empty ident here means a new or cloned
    // ware; an edited one keeps its groups.
    if (m_ware->getIdent().isEmpty())
        saved.addToGroups(Ware::getFilterGroup());
    accept();
}

void TFormWare::btnWarrantyClick()
{
    // Calling an empty std::function throws, so without an installed warranty card the button does
    // nothing.
    if (m_services.showWarrantyCard)
        m_services.showWarrantyCard(this, m_ui->edtName->toPlainText());
}

bool showNewWareDialog(QWidget *owner, const WareDialogServices &services, int basis,
                       QString &ident)
{
    TFormWare form(owner, services, basis, ident);
    return form.exec() == QDialog::Accepted;
}

bool showEditWareDialog(QWidget *owner, const WareDialogServices &services, int basis,
                        QString &ident)
{
    TFormWare form(owner, services, basis, ident);
    // ident is both input and output: it is read here, before the dialog can overwrite it on a
    // successful save.
    if (!form.loadWare(ident))
        return false;
    return form.exec() == QDialog::Accepted;
}

bool showCloneWareDialog(QWidget *owner, const WareDialogServices &services, int basis,
                         QString &ident)
{
    TFormWare form(owner, services, basis, ident);
    if (!form.loadAsClone(ident))
        return false;
    return form.exec() == QDialog::Accepted;
}
