#pragma once

#include <QDialog>

#include <memory>

class IConfigurableList;
class TCheckListBoxTav;

namespace Ui {
class TFormCheckListBox;
}

// The entries of a configurable value list with their check marks, and a panel
// to add an entry of one's own. Unchecking an entry is saved at once.
class TFormCheckListBox : public QDialog
{
    Q_OBJECT

public:
    TFormCheckListBox(QWidget *owner, IConfigurableList *list);
    ~TFormCheckListBox() override;

    // The add-entry panel, for lists that adapt the dialog.
    QWidget *PanelAdd() const;
    TCheckListBoxTav *listBox() const;

private:
    void listBoxClickCheck();
    void btnNewAddClick();
    void btnOKClick();

    std::unique_ptr<Ui::TFormCheckListBox> m_ui;
    IConfigurableList *m_list;
};
