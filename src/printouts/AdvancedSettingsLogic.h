#pragma once

class FakturyPrintSettings;
class IIniFile;

// Five printout switches kept in the ini store. Four of them go into the print
// settings; the page-number switch is read by the document factory instead.
class AdvancedSettingsLogic
{
public:
    // Loads the switches (and applies them) at once.
    AdvancedSettingsLogic(FakturyPrintSettings *printSettings, IIniFile *iniFile);

    // Reads the five keys with their defaults, then applies them.
    void load();
    // Pushes ware description, SWIFT, ware code and reverse-charge note into the
    // print settings.
    void apply();
    // Applies, then writes all five keys.
    void save();

    bool isPrintPageNumber() const { return m_printPageNumber; }
    void setPrintPageNumber(bool on) { m_printPageNumber = on; }
    bool isPrintWareDescription() const { return m_printWareDescription; }
    void setPrintWareDescription(bool on) { m_printWareDescription = on; }
    bool isPrintSwift() const { return m_printSwift; }
    void setPrintSwift(bool on) { m_printSwift = on; }
    bool isWareCodeInsteadOfPkwiu() const { return m_wareCodeInsteadOfPkwiu; }
    void setWareCodeInsteadOfPkwiu(bool on) { m_wareCodeInsteadOfPkwiu = on; }
    bool isPrintReverseChargeNote() const { return m_printReverseChargeNote; }
    void setPrintReverseChargeNote(bool on) { m_printReverseChargeNote = on; }

private:
    IIniFile *m_iniFile;
    FakturyPrintSettings *m_printSettings;
    bool m_printPageNumber = true;
    bool m_printWareDescription = false;
    bool m_printSwift = false;
    bool m_wareCodeInsteadOfPkwiu = false;
    bool m_printReverseChargeNote = false;
};
