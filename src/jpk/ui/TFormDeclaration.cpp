/*
 * Shows a VAT declaration as numbered boxes and passes what the user types to the editor, which
 * holds the rules. A typed box goes through its change handler and boxChange to the editor; texts
 * the editor changes come back through onTextChanged. OK gathers the statements and the refund
 * term and hands them to the editor, whose verdict either closes the dialog or leads the user to
 * the box concerned. Cancel closes it without that step. The declaration is held by reference and
 * must outlive the dialog.
 */
#include "TFormDeclaration.h"
#include "ui_TFormDeclaration.h"

#include <DeclarationClass.h>

#include <MessageBox.h>
#include <MessageCatalogue.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>

TFormDeclaration::TFormDeclaration(QWidget *owner, bool older, DeclarationClass &record)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormDeclaration>())
    , declaration(record)
    , olderBoxSet(older)
    , m_editor(record, older)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    m_ui->pcPages->setCurrentIndex(0);
    // Needed before FormCreate, which empties and refills this group. The dialog owns it as a Qt
    // child.
    m_refundTerms = new QButtonGroup(this);
    m_ui->mpPouczenie->setPlainText(QStringList{
        QStringLiteral("- W przypadku niewpłacenia w obowiązującym terminie podatku podlegającego "
                       "wpłacie do urzędu skarbowego lub "),
        QStringLiteral("wpłacenia go w niepełnej wysokości niniejsza deklaracja stanowi podstawę "
                       "do wystawienia tytułu "),
        QStringLiteral("wykonawczego, zgodnie z przepisami o postępowaniu egzekucyjnym w "
                       "administracji."),
        QString(),
        QStringLiteral("- Za podanie nieprawdy lub zatajenie prawdy i przez to narażenie podatku "
                       "na uszczuplenie grozi odpowiedzialność "),
        QStringLiteral("przewidziana w przepisach Kodeksu karnego skarbowego.")}
                                        .join(QLatin1Char('\n')));
    // Each number the editor lists needs a line edit in the form, since the pointer is used here
    // unchecked.
    for (int number : DeclarationEditor::boxes())
        box(number)->setEnabled(DeclarationEditor::isEditable(number));
    m_ui->cbP_59->setEnabled(false);
    m_ui->rbZwrot->setEnabled(false);
    // The statement exists on the forms of 2022 and later only.
    m_ui->chP_660->setEnabled(!olderBoxSet);

    // Texts that already match are left alone, because setText would move the cursor of the box
    // being typed in. A number without a box is skipped.
    m_editor.onTextChanged = [this](int number) {
        QLineEdit *edit = box(number);
        if (edit && edit->text() != m_editor.text(number))
            edit->setText(m_editor.text(number));
    };
    // textEdited fires for typing and not for setText, so a value the editor writes back does not
    // return to it as input.
    const std::pair<int, void (TFormDeclaration::*)()> handlers[]
        = {{39, &TFormDeclaration::edtP_39Change}, {44, &TFormDeclaration::edtP_44Change},
           {45, &TFormDeclaration::edtP_45Change}, {46, &TFormDeclaration::edtP_46Change},
           {47, &TFormDeclaration::edtP_47Change}, {48, &TFormDeclaration::edtP_48Change},
           {49, &TFormDeclaration::edtP_49Change}, {50, &TFormDeclaration::edtP_50Change},
           {52, &TFormDeclaration::edtP_52Change}, {54, &TFormDeclaration::edtP_54Change},
           {60, &TFormDeclaration::edtP_60Change}, {61, &TFormDeclaration::edtP_61Change},
           {62, &TFormDeclaration::edtP_62Change}};
    // What the user types reaches the rules; what the rules write is shown by onTextChanged.
    for (const auto &[number, handler] : handlers)
        connect(box(number), &QLineEdit::textEdited, this, handler);
    connect(m_ui->cbP_59, &QCheckBox::clicked, this, &TFormDeclaration::cbP_59Click);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TFormDeclaration::btnOkClick);
    connect(m_ui->btnAnuluj, &QPushButton::clicked, this, &TFormDeclaration::btnAnulujClick);
    FormCreate();
}

TFormDeclaration::~TFormDeclaration() = default;

// Finds the line edit by its object name, for example edtP_48 for 48, and gives null when there is
// none; renaming a box in the form therefore cuts it off from the editor.
QLineEdit *TFormDeclaration::box(int number) const
{
    return findChild<QLineEdit *>(QStringLiteral("edtP_%1").arg(number));
}

// Empties the group first, so a second call does not double the buttons. Each button's id is its
// place in refundTerms(), counted from 0, and btnOkClick passes that id on as refundItem. The
// editor's create() comes last, when callback and buttons are ready.
void TFormDeclaration::FormCreate()
{
    for (QAbstractButton *button : m_refundTerms->buttons()) {
        m_refundTerms->removeButton(button);
        delete button;
    }
    int id = 0;
    for (const QString &term : m_editor.refundTerms()) {
        auto *button = new QRadioButton(term, m_ui->rbZwrot);
        m_ui->rbZwrot->layout()->addWidget(button);
        m_refundTerms->addButton(button, id++);
    }
    m_editor.create();
}

void TFormDeclaration::boxChange(int number)
{
    m_editor.setText(number, box(number)->text());
}

void TFormDeclaration::cbP_59Click()
{
    m_editor.setP59(m_ui->cbP_59->isChecked());
}

void TFormDeclaration::btnOkClick()
{
    DeclarationEditor::Choices choices;
    choices.confirmed = m_ui->chP_poucz->isChecked();
    // checkedId() is -1 when no refund term is chosen.
    choices.refundItem = m_refundTerms->checkedId();
    choices.p63 = m_ui->chP_63->isChecked();
    choices.p64 = m_ui->chP_64->isChecked();
    choices.p65 = m_ui->chP_65->isChecked();
    choices.p66 = m_ui->chP_66->isChecked();
    choices.p660 = m_ui->chP_660->isChecked();
    choices.p67 = m_ui->chP_67->isChecked();
    choices.ordzu = m_ui->edtP_ORDZU->toPlainText();
    int invalid = 0;
    switch (m_editor.accept(choices, &invalid)) {
    case DeclarationEditor::Result::NeedsConfirmation:
        // The box sits on the last page, out of sight: the message says where.
        showMessageBox(mtInformation,
                       getMessageInformation(172, QString()).second
                           + QStringLiteral("\nZaznacz pole „") + m_ui->chP_poucz->text()
                           + QStringLiteral("” na zakładce „") + m_ui->pcPages->tabText(2)
                           + QStringLiteral("”, pod treścią pouczenia."));
        m_ui->pcPages->setCurrentIndex(2);
        // The box sits at the end of a long page: shown and focused, not left to be found.
        m_ui->sa_tsPage3->ensureWidgetVisible(m_ui->chP_poucz);
        m_ui->chP_poucz->setFocus();
        return;
    case DeclarationEditor::Result::InvalidBox:
        showMessageBox(mtInformation, DeclarationEditor::invalidBoxText(invalid));
        // Boxes from 60 on are sought on the page with index 2, lower ones on index 1: 62 opens
        // the third page, 48 the second. The page is switched first, so the box is in sight when
        // it takes the focus.
        m_ui->pcPages->setCurrentIndex(invalid >= 60 ? 2 : 1);
        if (QLineEdit *edit = box(invalid)) {
            (invalid >= 60 ? m_ui->sa_tsPage3 : m_ui->sa_tsPage2)->ensureWidgetVisible(edit);
            edit->setFocus();
        }
        return;
    case DeclarationEditor::Result::Accepted:
        accept();
        return;
    }
}

void TFormDeclaration::btnAnulujClick()
{
    reject();
}

bool showFormDeclaration(QWidget *owner, DeclarationClass &declaration, bool olderBoxSet)
{
    TFormDeclaration form(owner, olderBoxSet, declaration);
    return form.exec() == QDialog::Accepted;
}
