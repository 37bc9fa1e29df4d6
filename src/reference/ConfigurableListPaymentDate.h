#pragma once

#include "AConfigurableList.h"

#include <utility>

class IIniFile;

// The payment terms offered on the issue tab and in the customer editor. The
// user may add one own day count, kept in the ini file ([Main]
// "CustomPaymentDateLength"), not in the list file. The readers of a picked
// term act on its wording ("dzisiaj", "w dniu dostawy", a number before
// "dni" ...), so every day-count entry is the number, one blank and "dni".
class ConfigurableListPaymentDate : public AConfigurableList
{
public:
    // folder: the settings folder, ending with "/"; iniFile is borrowed and
    // must not be null.
    ConfigurableListPaymentDate(const QString &folder, IIniFile *iniFile);
    ~ConfigurableListPaymentDate() override;

    // The text of the own day-count entry removes it (and clears the ini
    // value); the text of another entry changes nothing; otherwise a whole
    // number from 1 to 365 becomes the own day count, written to the ini file
    // at once. Any other text shows "Proszę podać liczbę dni w zakresie od 1
    // do 365.".
    void addEntry(const QString &text) override;
    // Refills the dialog's list when the own day count is gone and shows the
    // own-entry panel only while there is none.
    void adjustDialog(TFormCheckListBox *dialog) override;
    QString getCaption() override;
    QString getCustomEntryHint() override;

    // Rebuilds the entries from the defaults and the own day count, all
    // enabled.
    void buildEntries();
    // Whether the typed text gives a new own day count, and the count. A text
    // that is not a whole number from 1 to 365 is refused with a message; a
    // number whose entry exists already is refused silently. An accepted count
    // becomes the own day count at once.
    std::pair<bool, int> parseCustomLength(const QString &text);

private:
    static QString dayCountText(int days);
    // Writes the own day count to [Main] "CustomPaymentDateLength"; none
    // (0) is written as the empty text.
    void storeCustomLength();

    int customLength = 0;
    IIniFile *iniFile;
};
