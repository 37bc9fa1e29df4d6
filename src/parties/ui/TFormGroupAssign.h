#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class GroupI;
namespace Ui {
class TFormGroupAssign;
}

// Shows the members of a group beside the other records of its kind and moves records in
// and out; every change is written at once.
class TFormGroupAssign : public QDialog
{
    Q_OBJECT
public:
    // The list printout of a group (customers or goods) lives above this library; the
    // caller passes what shows its preview, or nothing.
    using GroupPreview = std::function<void(int kind, const QString &groupIdent)>;

    TFormGroupAssign(QWidget *owner, int kind, GroupPreview preview = {});
    ~TFormGroupAssign() override;

    void cbbGroupExit();
    void btnAddMembersClick();
    void btnRemoveMembersClick();
    void btnAddGroupClick();
    void btnEditGroupClick();
    void btnRemoveGroupClick();
    void btnPreviewClick();

private:
    void refillGroups(const QString &select);

    std::unique_ptr<Ui::TFormGroupAssign> m_ui;
    int m_kind;
    GroupPreview m_preview;
    std::unique_ptr<GroupI> m_group;
};

// The membership dialog for customers (kind 1) or goods (kind 0).
void showGroupAssignDialog(QWidget *owner, int kind, TFormGroupAssign::GroupPreview preview);
