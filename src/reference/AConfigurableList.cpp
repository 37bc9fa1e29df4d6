/*
 * Holds a value list in memory and moves it between three places: the controls that show it, the
 * caller's string list and the XML file. Entries are matched by their exact text everywhere, so
 * the text acts as the key and the first match wins. A derived class fills the entries first and
 * then calls applySavedFlags; saveFromCheckListBox goes the other way, from the check marks
 * through the entries to the file.
 */
#include "AConfigurableList.h"

#include <Files.h>
#include <TCheckListBoxTav.h>
#include <XmlParser.h>

#include <QComboBox>
#include <QStringList>

#include <utility>

AConfigurableList::AConfigurableList(const QString &folder_, const QString &fileName_,
                                     bool customEntryAllowed_)
    : folder(folder_)
    , fileName(fileName_)
    , customEntryAllowed(customEntryAllowed_)
{}

AConfigurableList::~AConfigurableList() = default;

void AConfigurableList::release()
{
    // The object must have been created with new and must not be touched after this call.
    delete this;
}

void AConfigurableList::fillCheckListBox(TCheckListBoxTav *listBox)
{
    if (!listBox)
        return;
    listBox->clear();
    for (const Entry &entry : entries)
        listBox->addCheckItem(entry.text, entry.enabled);
}

void AConfigurableList::fillComboBox(QComboBox *comboBox)
{
    if (!comboBox)
        return;
    // Read before clear(), which drops the current text.
    const QString previous = comboBox->currentText();
    comboBox->clear();
    if (comboBox->isEditable())
        comboBox->clearEditText();
    for (const Entry &entry : entries) {
        if (entry.enabled)
            comboBox->addItem(entry.text);
    }
    // Items are looked up by text without regard to letter case, as the
    // combo boxes of the program always did.
    comboBox->setCurrentIndex(comboBox->findText(previous, Qt::MatchFixedString));
    // findText gives -1 for a text no longer offered, which leaves the box empty; index 0 then
    // picks the first enabled entry. With no items it has no effect.
    if (comboBox->currentText().isEmpty())
        comboBox->setCurrentIndex(0);
}

void AConfigurableList::fillStrings(QStringList &strings)
{
    strings.clear();
    for (const Entry &entry : entries) {
        if (entry.enabled)
            strings.append(entry.text);
    }
}

void AConfigurableList::saveFromCheckListBox(TCheckListBoxTav *listBox)
{
    createDirectoryIfMissing(folder);
    if (listBox) {
        for (int row = 0; row < listBox->count(); ++row) {
            const QString text = listBox->itemTextAt(row);
            // Found by text, not by row, so the box may be in another order; a row without a
            // matching entry is ignored.
            for (Entry &entry : entries) {
                if (entry.text == text) {
                    entry.enabled = listBox->isChecked(row);
                    break;
                }
            }
        }
    }
    // Also reached without a box: the marks as they stand are then written. Entries are saved in
    // both states, though applySavedFlags acts only on the disabled ones.
    XmlParser::RecordList records;
    records.reserve(entries.size());
    for (const Entry &entry : entries) {
        XmlParser::record record;
        record.name = entry.text;
        record.value = entry.enabled;
        records.append(record);
    }
    // A failed write is logged by the writer and leaves the previous file in
    // place; the marks stay in memory for the controls filled next.
    (void)XmlParser::saveToFile(filePath(), records);
}

void AConfigurableList::addEntry(const QString &text)
{
    for (const Entry &entry : entries) {
        if (entry.text == text)
            return;
    }
    entries.append(Entry{text, true});
}

void AConfigurableList::adjustDialog(TFormCheckListBox *) {}

bool AConfigurableList::isCustomEntryAllowed()
{
    return customEntryAllowed;
}

QString AConfigurableList::getCustomEntryHint()
{
    return QString();
}

void AConfigurableList::setCustomEntryAllowed(bool allowed)
{
    customEntryAllowed = allowed;
}

void AConfigurableList::applySavedFlags()
{
    XmlParser::RecordList records;
    if (!XmlParser::loadFromFile(filePath(), records))
        return;
    for (const XmlParser::record &record : std::as_const(records)) {
        if (record.value)
            continue;
        for (Entry &entry : entries) {
            if (entry.text == record.name) {
                entry.enabled = false;
                break;
            }
        }
    }
}

QString AConfigurableList::filePath() const
{
    // Joined without a separator, so the folder must end with one.
    return folder + fileName;
}
