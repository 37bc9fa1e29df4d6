/*
 * Asks for the ident and description of a group and saves them as a new object, compared first
 * with m_group, which is empty for a new group and filled by loadGroup for an existing one. The
 * caller's ident changes only after a successful save.
 */
#include "TFormGroupData.h"
#include "ui_TFormGroupData.h"

#include <FormUtilities.h>
#include <Group.h>

// m_ident refers to the caller's own variable, which must outlive the dialog.
TFormGroupData::TFormGroupData(QWidget *owner, int kind, QString &ident)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormGroupData>())
    , m_kind(kind)
    , m_ident(ident)
    , m_group(createEmptyGroup(kind))
{
    m_ui->setupUi(this);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &TFormGroupData::btnOkClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormGroupData::~TFormGroupData() = default;

bool TFormGroupData::loadGroup(const QString &ident)
{
    if (!m_group->load(ident, true))
        return false;
    m_ui->edtIdent->setText(m_group->getIdent());
    m_ui->edtDescription->setText(m_group->getDescription());
    return true;
}

void TFormGroupData::btnOkClick()
{
    // Trimming comes first, so an ident made of blanks reaches the check as empty text and " A1 "
    // is saved as "A1".
    m_ui->edtIdent->setText(m_ui->edtIdent->text().trimmed());
    if (!checkRequiredField(m_ui->edtIdent, 41))
        return;
    const auto edited = createGroup(m_kind, m_ui->edtIdent->text(), m_ui->edtDescription->text(),
                                    m_group->getIdent());
    // With nothing changed there is nothing to save, and the dialog reports false as if it had
    // been cancelled.
    if (edited->equals(*m_group)) {
        reject();
        return;
    }
    edited->setLoadedFrom(*m_group);
    // A refused save (the ident is taken, the group was changed on another workstation since
    // it was loaded) keeps the dialog open with what was typed.
    if (!edited->save()) {
        focusControl(m_ui->edtIdent);
        return;
    }
    m_ident = m_ui->edtIdent->text();
    accept();
}

bool showNewGroupDialog(QWidget *owner, int kind, QString &ident)
{
    TFormGroupData form(owner, kind, ident);
    return form.exec() == QDialog::Accepted;
}

bool showEditGroupDialog(QWidget *owner, int kind, QString &ident)
{
    TFormGroupData form(owner, kind, ident);
    if (!form.loadGroup(ident))
        return false;
    return form.exec() == QDialog::Accepted;
}
