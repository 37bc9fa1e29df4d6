/*
 * Edits which purchasers or wares belong to a group, showing the members and the remaining records
 * in two lists. Kind 0 lists wares, any other kind purchasers. Choosing a group runs cbbGroupExit,
 * which loads m_group and rebuilds both lists; adding, editing or deleting a group reaches it
 * through refillGroups. Moving rows updates the list widgets and m_group together, so no reload
 * follows a move.
 */
#include "TFormGroupAssign.h"
#include "ui_TFormGroupAssign.h"

#include "TFormGroupData.h"

#include <Group.h>
#include <Purchaser.h>
#include <Ware.h>

TFormGroupAssign::TFormGroupAssign(QWidget *owner, int kind, GroupPreview preview)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormGroupAssign>())
    , m_kind(kind)
    , m_preview(std::move(preview))
    , m_group(createEmptyGroup(kind))
{
    m_ui->setupUi(this);
    connect(m_ui->cbbGroup, &TavComboBox::OnExit, this, &TFormGroupAssign::cbbGroupExit);
    connect(m_ui->cbbGroup, &TavComboBox::OnSelect, this, &TFormGroupAssign::cbbGroupExit);
    connect(m_ui->btnAddMembers, &QPushButton::clicked, this,
            &TFormGroupAssign::btnAddMembersClick);
    connect(m_ui->btnRemoveMembers, &QPushButton::clicked, this,
            &TFormGroupAssign::btnRemoveMembersClick);
    connect(m_ui->lbOthers, &QListWidget::itemDoubleClicked, this,
            &TFormGroupAssign::btnAddMembersClick);
    connect(m_ui->lbMembers, &QListWidget::itemDoubleClicked, this,
            &TFormGroupAssign::btnRemoveMembersClick);
    connect(m_ui->btnAddGroup, &QToolButton::clicked, this, &TFormGroupAssign::btnAddGroupClick);
    connect(m_ui->btnEditGroup, &QToolButton::clicked, this, &TFormGroupAssign::btnEditGroupClick);
    connect(m_ui->btnRemoveGroup, &QToolButton::clicked, this,
            &TFormGroupAssign::btnRemoveGroupClick);
    connect(m_ui->btnPreview, &QPushButton::clicked, this, &TFormGroupAssign::btnPreviewClick);
    connect(m_ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    refillGroups(QString());
}

TFormGroupAssign::~TFormGroupAssign() = default;

void TFormGroupAssign::refillGroups(const QString &select)
{
    m_ui->cbbGroup->clear();
    fillGroupCombo(m_kind, m_ui->cbbGroup, false);
    // The match ignores case but needs the whole text. When nothing matches, findText returns -1,
    // which leaves no entry chosen.
    if (!select.isEmpty())
        m_ui->cbbGroup->setCurrentIndex(m_ui->cbbGroup->findText(select, Qt::MatchFixedString));
    cbbGroupExit();
}

void TFormGroupAssign::cbbGroupExit()
{
    const QString ident = m_ui->cbbGroup->currentText();
    // The group is loaded only for a non-empty name, and the lists are shown and enabled only when
    // that load succeeds.
    const bool exists = !ident.isEmpty() && m_group->load(ident, false);
    m_ui->lblNoGroups->setVisible(!exists);
    m_ui->gbLists->setVisible(exists);
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_ui->gbLists, m_ui->lbMembers, m_ui->lbOthers, m_ui->btnAddMembers,
             m_ui->btnRemoveMembers, m_ui->btnPreview})
        control->setEnabled(exists);
    if (!exists)
        return;
    m_ui->lbMembers->clear();
    m_ui->lbOthers->clear();
    if (m_kind == 0) {
        Ware::fillIdentList(m_ui->lbMembers, m_group->getIdent());
        Ware::fillIdentList(m_ui->lbOthers, kAllWaresLabel);
    } else {
        Purchaser::fillIdentList(m_ui->lbMembers, ident);
        Purchaser::fillIdentList(m_ui->lbOthers, kAllPurchasersLabel);
    }
    m_ui->cbbGroup->setToolTip(m_group->getDescription2());
    // lbOthers was filled under the label for all records and can still hold the members, so they
    // are taken out by name. With A, B and C listed and B a member, A and C remain.
    QSet<QString> members;
    for (int i = 0; i < m_ui->lbMembers->count(); ++i)
        members.insert(m_ui->lbMembers->item(i)->text());
    // Counting down keeps the indexes of unvisited rows valid after a removal; takeItem gives up
    // ownership, hence the delete.
    for (int i = m_ui->lbOthers->count() - 1; i >= 0; --i) {
        if (members.contains(m_ui->lbOthers->item(i)->text()))
            delete m_ui->lbOthers->takeItem(i);
    }
}

void TFormGroupAssign::btnAddMembersClick()
{
    // From the last row up, so taking a row never shifts one still to be visited.
    for (int i = m_ui->lbOthers->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = m_ui->lbOthers->item(i);
        if (!item->isSelected())
            continue;
        m_ui->lbMembers->addItem(item->text());
        m_group->addMember(item->text());
        delete m_ui->lbOthers->takeItem(i);
    }
}

// Only selected rows move, and the group is told row by row: three selected rows mean three
// removeMember calls.
void TFormGroupAssign::btnRemoveMembersClick()
{
    for (int i = m_ui->lbMembers->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = m_ui->lbMembers->item(i);
        if (!item->isSelected())
            continue;
        m_ui->lbOthers->addItem(item->text());
        m_group->removeMember(item->text());
        delete m_ui->lbMembers->takeItem(i);
    }
}

void TFormGroupAssign::btnAddGroupClick()
{
    QString ident;
    if (showNewGroupDialog(this, m_kind, ident))
        refillGroups(ident);
}

void TFormGroupAssign::btnEditGroupClick()
{
    QString ident = m_ui->cbbGroup->currentText();
    // ident goes in as the group to load and comes back as its possibly new name, which the old
    // combo text would no longer match.
    if (showEditGroupDialog(this, m_kind, ident))
        refillGroups(ident);
}

void TFormGroupAssign::btnRemoveGroupClick()
{
    const QString ident = m_ui->cbbGroup->currentText();
    if (!ident.isEmpty() && deleteGroupOfKind(m_kind, ident))
        refillGroups(QString());
}

void TFormGroupAssign::btnPreviewClick()
{
    // The preview is optional, and calling an empty std::function would throw.
    if (m_preview)
        m_preview(m_kind, m_ui->cbbGroup->currentText());
}

void showGroupAssignDialog(QWidget *owner, int kind, TFormGroupAssign::GroupPreview preview)
{
    TFormGroupAssign form(owner, kind, std::move(preview));
    // The dialog result is ignored, because each move has already been passed to the group by the
    // time the window closes.
    form.exec();
}
