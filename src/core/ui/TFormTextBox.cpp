/*
 * Asks for one line of text in a modal dialog and leaves the judgement to an ITextBox.
 * showTextBoxDialog runs the form; OK and Enter both reach btnOkClick, which hands over the
 * trimmed text and closes the dialog only when accept returns true. The caller learns just whether
 * that happened.
 */
#include "TFormTextBox.h"

#include "InputDialogs.h"
#include "ui_TFormTextBox.h"

#include <Customcontrolslogic.h>
#include <ITextBox.h>

TFormTextBox::TFormTextBox(QWidget *owner, ITextBox *textBox, const QString &initialText)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormTextBox>())
    , m_textBox(textBox)
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    setWindowTitle(m_textBox->getCaption());
    m_ui->GroupBox1->setTitle(m_textBox->getPrompt());
    // A limit of 0 or less becomes 1. It is set before the text, so a longer initialText is cut to
    // fit.
    m_ui->edtText->setMaxLength(qMax(1, m_textBox->getMaxLength()));
    m_ui->edtText->setText(initialText);
    const bool password = m_textBox->isPasswordMode();
    m_ui->edtText->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    m_ui->btnShow->setVisible(password);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TFormTextBox::btnOkClick);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->edtText, &QLineEdit::returnPressed, this, &TFormTextBox::btnOkClick);
    connect(m_ui->btnShow, &QToolButton::clicked, this, &TFormTextBox::btnShowClick);
}

TFormTextBox::~TFormTextBox() = default;

void TFormTextBox::btnOkClick()
{
    if (m_textBox->accept(m_ui->edtText->text().trimmed()))
        accept();
}

void TFormTextBox::btnShowClick()
{
    m_ui->edtText->setEchoMode(
        m_ui->edtText->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
}

bool showTextBoxDialog(QWidget *owner, ITextBox *textBox, const QString &initialText)
{
    if (!textBox)
        return false;
    // The form only borrows textBox, which must outlive this blocking call.
    TFormTextBox form(owner, textBox, initialText);
    return form.exec() == QDialog::Accepted;
}
