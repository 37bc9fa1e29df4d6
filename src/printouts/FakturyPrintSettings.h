#pragma once

class IIniFile;

// The print options of document printouts, made over the ini store with every
// option at its default. One object per process; the printout code reaches it
// through currentPrintSettings().
class FakturyPrintSettings
{
public:
    explicit FakturyPrintSettings(IIniFile *iniFile);

    // The ini store the options are kept in (not owned).
    IIniFile *iniFile() const { return m_iniFile; }

private:
    IIniFile *m_iniFile;
};

// The process's print settings; null before start-up made them and after shutdown.
FakturyPrintSettings *currentPrintSettings();
// Called by start-up and shutdown; the caller owns the object.
void setCurrentPrintSettings(FakturyPrintSettings *settings);
