#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class GroupI;
namespace Ui {
class TFormGroupData;
}

// Creates or changes one group of customers (kind 1) or goods (kind 0).
class TFormGroupData : public QDialog
{
    Q_OBJECT
public:
    // `ident` receives the ident of the saved group.
    TFormGroupData(QWidget *owner, int kind, QString &ident);
    ~TFormGroupData() override;

    // False (message 59) when the group does not exist.
    bool loadGroup(const QString &ident);
    void btnOkClick();

private:
    std::unique_ptr<Ui::TFormGroupData> m_ui;
    int m_kind;
    QString &m_ident;
    std::unique_ptr<GroupI> m_group;
};

// True when a group was saved; `ident` receives its ident.
bool showNewGroupDialog(QWidget *owner, int kind, QString &ident);
// True when the group was saved; `ident` (in and out) receives its possibly changed ident.
bool showEditGroupDialog(QWidget *owner, int kind, QString &ident);
