/*
 * Passes the ini store to the base settings as well as keeping it, and holds the process-wide
 * settings pointer.
 */
#include "FakturyPrintSettings.h"

namespace {
FakturyPrintSettings *g_printSettings = nullptr;
}

FakturyPrintSettings::FakturyPrintSettings(IIniFile *iniFile)
    : CommonPrintSettings(iniFile)
    , m_iniFile(iniFile)
{}

FakturyPrintSettings *currentPrintSettings()
{
    return g_printSettings;
}

void setCurrentPrintSettings(FakturyPrintSettings *settings)
{
    g_printSettings = settings;
}
