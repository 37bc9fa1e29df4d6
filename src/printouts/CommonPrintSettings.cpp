/*
 * Reads the footer flag once and converts the letterhead margin.
 */
#include "CommonPrintSettings.h"

#include <IIniFile.h>

CommonPrintSettings::CommonPrintSettings(IIniFile *iniFile)
{
    if (iniFile)
        m_footerHidden
            = iniFile->getBool(QStringLiteral("Moduls"), QStringLiteral("HideFooter"), false);
}

void CommonPrintSettings::setTopMargin(float centimetres, bool letterhead)
{
    // On letterhead, 2.5 cm gives 25 mm.
    m_topMargin = letterhead ? centimetres * 10.0f : 10.0f;
}
