/*
 * Lets the user pick, edit, add and delete numbering schemes and set the counter for each kind of
 * document. A scheme goes through loadScheme into the fields, and from the fields through
 * checkFormat and saveScheme into a Numeration object that stores it. The edit and add buttons get
 * an id and a pattern from the generator dialog, and reloadSchemes then rebuilds the list. The
 * caller's scheme id is held by reference, so a choice reaches the caller through m_schemeId,
 * while the dialog result tells whether something was accepted.
 */
#include "TFormNumeration.h"
#include "ui_TFormNumeration.h"

#include "TFormNumerationGenerator.h"

#include <Converter.h>
#include <FormUtilities.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <Numeration.h>
#include <VendorNumeration.h>
#include <Weakmethods.h>

#include <QMouseEvent>

TFormNumeration::TFormNumeration(QWidget *owner, const QString &removalIdent,
                                 const QString &titleIdent, bool currentPeriod, QString &schemeId)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormNumeration>())
    , m_removalIdent(removalIdent)
    , m_titleIdent(titleIdent)
    , m_schemeId(schemeId)
{
    // Must come first: counterEdit and every connection below use the widgets created here.
    m_ui->setupUi(this);
    for (int counter = 0; counter < Numeration::CounterCount; ++counter) {
        TEditTav *edit = counterEdit(counter);
        // Setting the filtered text emits textChanged again; the nested call finds nothing left to
        // filter and stops there.
        connect(edit, &QLineEdit::textChanged, this, [edit](const QString &text) {
            const QString digits = filterNumberInput(text, false);
            if (digits != text)
                edit->setText(digits);
        });
    }
    connect(m_ui->edtFormat, &QLineEdit::textChanged, this, &TFormNumeration::refreshExample);
    connect(m_ui->edtFaktury, &QLineEdit::textChanged, this, &TFormNumeration::refreshExample);
    connect(m_ui->cbbIdent, &TavComboBox::OnExit, this, &TFormNumeration::cbbIdentExit);
    connect(m_ui->cbbIdent, &TavComboBox::OnSelect, this, &TFormNumeration::cbbIdentExit);
    // Connected to clicked, not toggled, so the message answers the user only and stays away when
    // loadScheme sets the box from a stored scheme.
    connect(m_ui->chkCommonNumerationEU, &QCheckBox::clicked, this, [](bool checked) {
        if (checked)
            showNumberedMessage(78);
    });
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TFormNumeration::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TFormNumeration::btnCancelClick);
    connect(m_ui->btnEditNumeration, &QToolButton::clicked, this,
            &TFormNumeration::btnEditNumerationClick);
    connect(m_ui->btnAddNumeration, &QToolButton::clicked, this,
            &TFormNumeration::btnAddNumerationClick);
    connect(m_ui->btnRemoveNumeration, &QToolButton::clicked, this,
            &TFormNumeration::btnRemoveNumerationClick);

    // Outside the current period the pattern, the counters and both check boxes are locked, and
    // the message names the month and year of today's date.
    if (!currentPeriod) {
        m_ui->edtFormat->setEnabled(false);
        for (int counter = 0; counter < Numeration::CounterCount; ++counter)
            counterEdit(counter)->setEnabled(false);
        m_ui->chkResetNumbersEveryMonth->setEnabled(false);
        m_ui->chkCommonNumerationEU->setEnabled(false);
        showNumberedMessage(83, monthName(currentDate(), 0) + QLatin1Char(' ')
                                    + QString::number(currentDate().year()));
    }
    // The fields are filled after the connections exist. The extra refreshExample is needed
    // because showVendorScheme returns early for an empty scheme id.
    showVendorScheme();
    refreshExample();
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
TFormNumeration::~TFormNumeration() = default;

TEditTav *TFormNumeration::counterEdit(int counter) const
{
    // The position in this array is the counter index of Numeration, so the order must match the
    // order in which it stores its counters. There is no range check: callers keep the index
    // within 0 to CounterCount - 1.
    TEditTav *edits[]
        = {m_ui->edtFaktury,     m_ui->edtProforma, m_ui->edtZakupowe,       m_ui->edtKorygujace,
           m_ui->edtZlecenie,    m_ui->edtParagon,  m_ui->edtEksportowe,     m_ui->edtWewnetrzna,
           m_ui->edtZaliczkowa,  m_ui->edtRR,       m_ui->edtNotaKorygujaca, m_ui->edtNotaKsiegowa,
           m_ui->edtKP,          m_ui->edtPKPiR,    m_ui->edtZagraniczne,    m_ui->edtUnijne,
           m_ui->edtKorygujaceRR};
    return edits[counter];
}

void TFormNumeration::showVendorScheme()
{
    m_ui->lblVendor->setText(QStringLiteral("Aktualna numeracja dla sprzedawcy ") + m_titleIdent);
    m_ui->cbbIdent->setEditText(m_schemeId);
    // With no scheme chosen yet there is nothing to select or load, so only the label and the
    // empty identifier are shown.
    if (m_schemeId.isEmpty())
        return;
    fillNumerationCombo(m_ui->cbbIdent);
    // The id must match an entry exactly, case included. Without a match findText gives -1, which
    // leaves no entry selected.
    m_ui->cbbIdent->setCurrentIndex(
        m_ui->cbbIdent->findText(m_schemeId, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    cbbIdentExit();
}

bool TFormNumeration::loadScheme(const QString &id)
{
    Numeration scheme;
    // A scheme that cannot be loaded leaves all fields as they were, so the previous pattern and
    // counters stay on screen.
    if (!scheme.load(id))
        return false;
    m_ui->edtFormat->setText(scheme.getFormat());
    // Counters of an earlier period are not this period's: the next document of a new period
    // starts again at 1, and the counters the user saves here count from today.
    const bool startsAgain = scheme.restartsBetween(scheme.getLastNumberDate(), currentDate());
    for (int counter = 0; counter < Numeration::CounterCount; ++counter)
        counterEdit(counter)->setText(
            QString::number(startsAgain ? 1 : scheme.getCounter(counter)));
    m_ui->chkResetNumbersEveryMonth->setChecked(scheme.getMonthlyReset());
    m_ui->chkCommonNumerationEU->setChecked(scheme.getCommonEuNumbering());
    return true;
}

void TFormNumeration::cbbIdentExit()
{
    // Leaving an empty identifier (the "+" button takes the focus from it in a fresh
    // database) names no scheme: there is nothing to look up and nothing "not found".
    if (!m_ui->cbbIdent->currentText().trimmed().isEmpty())
        loadScheme(m_ui->cbbIdent->currentText());
    // Runs even when no scheme was loaded, so that the example always matches the pattern field.
    refreshExample();
}

void TFormNumeration::refreshExample()
{
    bool ok = false;
    // The example uses the edtFaktury counter only. An empty field, as happens while the user
    // retypes the number, does not convert and counts as 1.
    int counter = m_ui->edtFaktury->text().toInt(&ok);
    if (!ok)
        counter = 1;
    m_ui->edtExample->setText(formatNumberPattern(counter, currentDate(), m_ui->edtFormat->text()));
}

bool TFormNumeration::checkFormat(const QString &format)
{
    // The box is unticked here, so a second attempt gets past this check: "#NN/#YYYY" with the
    // monthly reset ticked is refused once, and the next OK goes on without the reset.
    if (!format.contains(QStringLiteral("#M")) && m_ui->chkResetNumbersEveryMonth->isChecked()) {
        showNumberedMessage(79);
        m_ui->chkResetNumbersEveryMonth->setChecked(false);
        return false;
    }
    // Looks for the start of each token, so "#N", "#NN" and longer forms all count. Both a number
    // and a year are required.
    if (!format.contains(QStringLiteral("#N")) || !format.contains(QStringLiteral("#Y"))) {
        showNumberedMessage(71);
        return false;
    }
    // A format whose counter cannot be read back out of its numbers would give one number
    // again and again.
    if (const QString refusal = Numeration::unreadableCounterText(format); !refusal.isEmpty()) {
        showInterfaceMessageBox(mtWarning, refusal);
        m_ui->edtFormat->setFocus();
        return false;
    }
    return true;
}

bool TFormNumeration::saveScheme(const QString &id, const QString &format)
{
    if (!checkFormat(format))
        return false;
    std::array<int, Numeration::CounterCount> counters{};
    for (int counter = 0; counter < Numeration::CounterCount; ++counter) {
        bool ok = false;
        const int value = counterEdit(counter)->text().toInt(&ok);
        // An empty or unconvertible counter is saved as 1, the same fallback as in refreshExample.
        counters[size_t(counter)] = ok ? value : 1;
    }
    // Two ids are passed: the one to save under and the one now in the combo box. They differ when
    // the generator dialog has changed the id of an edited scheme.
    Numeration scheme(id, format, m_ui->cbbIdent->currentText(), counters,
                      m_ui->chkResetNumbersEveryMonth->isChecked(),
                      m_ui->chkCommonNumerationEU->isChecked());
    return scheme.save();
}

void TFormNumeration::reloadSchemes(const QString &id)
{
    fillNumerationCombo(m_ui->cbbIdent);
    m_ui->cbbIdent->setCurrentIndex(
        m_ui->cbbIdent->findText(id, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    // When the id is not in the list, as after a removal, where it is empty, the first scheme is
    // taken instead. An empty list leaves no selection.
    if (m_ui->cbbIdent->currentIndex() < 0 && m_ui->cbbIdent->count() > 0)
        m_ui->cbbIdent->setCurrentIndex(0);
    cbbIdentExit();
    // The database has already changed by now, so the caller's id is updated at once and m_changed
    // makes Cancel report the change too.
    m_changed = true;
    m_schemeId = m_ui->cbbIdent->currentText();
}

void TFormNumeration::btnOkClick()
{
    if (!checkRequiredField(m_ui->cbbIdent, 41))
        return;
    // m_schemeId is written only after a successful save; a refused pattern or a failed save keeps
    // the dialog open and the caller's id as it was.
    if (!saveScheme(m_ui->cbbIdent->currentText(), m_ui->edtFormat->text()))
        return;
    m_schemeId = m_ui->cbbIdent->currentText();
    accept();
}

void TFormNumeration::btnEditNumerationClick()
{
    // Local copies, because the generator writes into the pattern while the user is still
    // choosing. Cancelling it therefore leaves this form untouched.
    QString id = m_ui->cbbIdent->currentText();
    QString format = m_ui->edtFormat->text();
    if (!showNumerationGeneratorDialog(this, id, format, true))
        return;
    if (saveScheme(id, format))
        reloadSchemes(id);
}

void TFormNumeration::btnAddNumerationClick()
{
    QString id;
    QString format = QStringLiteral("#NN/#MM/#YYYY");
    if (!showNumerationGeneratorDialog(this, id, format, true))
        return;
    // No earlier id is given, as this is a new scheme. The counters on screen belong to the
    // selected scheme and are not passed on.
    Numeration scheme(id, format, QString());
    if (scheme.save())
        reloadSchemes(id);
}

void TFormNumeration::btnRemoveNumerationClick()
{
    if (!checkRequiredField(m_ui->cbbIdent, 41))
        return;
    // The list is reloaded only if the removal went through; the empty id makes reloadSchemes fall
    // back to the first scheme left.
    if (Numeration::removeScheme(m_ui->cbbIdent->currentText(), m_removalIdent))
        reloadSchemes(QString());
}

void TFormNumeration::btnCancelClick()
{
    // Schemes added, edited or removed here are already stored and cannot be cancelled, so the
    // dialog then closes as accepted and the caller takes over the new id.
    if (m_changed)
        accept();
    else
        reject();
}

bool showNumerationDialog(QWidget *owner, const QString &removalIdent, const QString &titleIdent,
                          bool currentPeriod, QString &schemeId)
{
    // The form keeps a reference to schemeId, which is fine because exec returns before either of
    // them goes away.
    TFormNumeration form(owner, removalIdent, titleIdent, currentPeriod, schemeId);
    return form.exec() == QDialog::Accepted;
}

void installNumerationEditorForVendors()
{
    // Hands over the function itself, so the code that calls it needs no knowledge of this dialog
    // class.
    setNumerationEditor(showNumerationDialog);
}
