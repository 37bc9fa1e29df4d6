#pragma once

#include <IConfigurableList.h>

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class TCheckListBoxTav;
class TFormCheckListBox;

// What the four value lists share: the ordered entries (built-in defaults the
// user can switch off and on), the filling of the controls that offer them,
// and the list file in the settings folder that keeps the switched-off ones.
// A list object is short-lived: built afresh from its defaults and its file
// for one task, then released.
class AConfigurableList : public IConfigurableList
{
public:
    struct Entry
    {
        QString text;
        bool enabled = true;
    };

    void release() override;
    // Every entry, in order, checked when enabled.
    void fillCheckListBox(TCheckListBoxTav *listBox) override;
    // The enabled entries; the box keeps its previous text when that is still
    // offered, else shows the first entry (empty when none is enabled).
    void fillComboBox(QComboBox *comboBox) override;
    // Replaces the strings by the enabled entries' texts, in order.
    void fillStrings(QStringList &strings) override;
    // Takes the box's check marks into the entries and writes the list file.
    // A failed write is logged by the writer; the list keeps its marks.
    void saveFromCheckListBox(TCheckListBoxTav *listBox) override;
    // Appends the text as an enabled entry unless an entry has that text.
    void addEntry(const QString &text) override;
    void adjustDialog(TFormCheckListBox *dialog) override;
    bool isCustomEntryAllowed() override;
    QString getCustomEntryHint() override;

protected:
    AConfigurableList(const QString &folder, const QString &fileName, bool customEntryAllowed);
    ~AConfigurableList() override;

    void setCustomEntryAllowed(bool allowed);
    // Switches off the entries that the list file holds as disabled. A missing
    // or unreadable file changes nothing; the file never adds entries.
    void applySavedFlags();
    QString filePath() const;

    QList<Entry> entries;
    QString folder;
    QString fileName;
    bool customEntryAllowed;
};
