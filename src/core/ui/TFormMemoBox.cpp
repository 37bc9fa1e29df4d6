/*
 * Edits one text through an IMemoBox, which supplies caption, length limit and text and decides
 * whether a save succeeds. OK and delete share one path, and the dialog is accepted only after a
 * successful save.
 */
#include "TFormMemoBox.h"

#include "IMemoBox.h"
#include "InputDialogs.h"
#include "ui_TFormMemoBox.h"

#include <Customcontrolslogic.h>

TFormMemoBox::TFormMemoBox(QWidget *owner, IMemoBox *memoBox)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormMemoBox>())
    , m_memoBox(memoBox)
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    setWindowTitle(m_memoBox->getCaption());
    m_ui->memoText->setMaxLength(m_memoBox->getMaxLength());
    m_ui->memoText->setPlainText(m_memoBox->getText());
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TFormMemoBox::btnOkClick);
    connect(m_ui->btnDelete, &QPushButton::clicked, this, &TFormMemoBox::btnDeleteClick);
}

TFormMemoBox::~TFormMemoBox() = default;

void TFormMemoBox::btnOkClick()
{
    // A refused save leaves the dialog open with its text, so the user can correct it or close.
    if (m_memoBox->save(m_ui->memoText->toPlainText().trimmed()))
        accept();
}

void TFormMemoBox::btnDeleteClick()
{
    m_ui->memoText->clear();
    btnOkClick();
}

bool showMemoBoxDialog(QWidget *owner, IMemoBox *memoBox)
{
    if (!memoBox)
        return false;
    TFormMemoBox form(owner, memoBox);
    return form.exec() == QDialog::Accepted;
}
