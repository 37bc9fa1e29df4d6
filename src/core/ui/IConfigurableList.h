#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

class TCheckListBoxTav;
class TFormCheckListBox;

// One user-configurable value list (payment forms, payment terms, VAT rates,
// units of measure) as the windows use it. The caller owns the object and ends
// it with release().
class IConfigurableList
{
public:
    virtual void release() = 0;
    // Puts every entry into the box with its check mark (checked = enabled).
    virtual void fillCheckListBox(TCheckListBoxTav *listBox) = 0;
    // Offers the enabled entries in a combo box.
    virtual void fillComboBox(QComboBox *comboBox) = 0;
    // The enabled entries' texts.
    virtual void fillStrings(QStringList &strings) = 0;
    // Takes the box's texts and marks into the entries and writes the list file.
    virtual void saveFromCheckListBox(TCheckListBoxTav *listBox) = 0;
    // Adds an entry (the payment-term list adds or removes its custom entry).
    virtual void addEntry(const QString &text) = 0;
    // Lets the list adapt the check-list dialog (hide its add panel).
    virtual void adjustDialog(TFormCheckListBox *dialog) = 0;
    // The caption of the check-list dialog.
    virtual QString getCaption() = 0;
    // Whether the dialog offers its add-entry panel.
    virtual bool isCustomEntryAllowed() = 0;
    // The grey hint of the add-entry field; may be empty.
    virtual QString getCustomEntryHint() = 0;
    virtual ~IConfigurableList() = default;
};
