/*
 * Moves five printout switches between the ini store, its own fields and the print settings.
 * Construction loads and applies them at once. After that a setter changes only a field: the print
 * settings follow at apply() or save(), the store at save(). Either pointer may be null, and the
 * step that needs it is then skipped.
 */
#include "AdvancedSettingsLogic.h"

#include "FakturyPrintSettings.h"

#include <IIniFile.h>

namespace {
const QString mainSection = QStringLiteral("Main");
const QString adminSection = QStringLiteral("Admin");
const QString pageNumberKey = QStringLiteral("checkPrintPageNumber");
const QString wareDescriptionKey = QStringLiteral("TOpis");
const QString swiftKey = QStringLiteral("swift");
const QString wareCodeKey = QStringLiteral("chkCodeNaFakturach");
const QString reverseChargeKey = QStringLiteral("chbPodatekOdWartoscDodanej");
} // namespace

AdvancedSettingsLogic::AdvancedSettingsLogic(FakturyPrintSettings *printSettings, IIniFile *iniFile)
    : m_iniFile(iniFile)
    , m_printSettings(printSettings)
{
    load();
}

void AdvancedSettingsLogic::load()
{
    if (m_iniFile) {
        // Each key must keep the section it has in save(), or a saved value would not be found
        // again.
        m_printPageNumber = m_iniFile->getBool(mainSection, pageNumberKey, true);
        m_printWareDescription = m_iniFile->getBool(adminSection, wareDescriptionKey, false);
        m_printSwift = m_iniFile->getBool(adminSection, swiftKey, false);
        m_wareCodeInsteadOfPkwiu = m_iniFile->getBool(mainSection, wareCodeKey, false);
        m_printReverseChargeNote = m_iniFile->getBool(adminSection, reverseChargeKey, false);
    }
    // Runs without a store too, so the print settings then receive the current field values.
    apply();
}

void AdvancedSettingsLogic::apply()
{
    if (!m_printSettings)
        return;
    m_printSettings->setPrintWareDescription(m_printWareDescription);
    m_printSettings->setPrintSwift(m_printSwift);
    m_printSettings->setWareCodeInsteadOfPkwiu(m_wareCodeInsteadOfPkwiu);
    m_printSettings->setPrintReverseChargeNote(m_printReverseChargeNote);
}

void AdvancedSettingsLogic::save()
{
    // Comes before the store check, so the print settings are updated even when nothing can be
    // written.
    apply();
    if (!m_iniFile)
        return;
    m_iniFile->setBool(mainSection, pageNumberKey, m_printPageNumber);
    m_iniFile->setBool(adminSection, wareDescriptionKey, m_printWareDescription);
    m_iniFile->setBool(adminSection, swiftKey, m_printSwift);
    m_iniFile->setBool(mainSection, wareCodeKey, m_wareCodeInsteadOfPkwiu);
    m_iniFile->setBool(adminSection, reverseChargeKey, m_printReverseChargeNote);
}
