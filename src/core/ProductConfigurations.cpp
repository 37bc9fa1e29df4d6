/*
 * Supplies the fixed names and texts by which three products differ: display names, file names,
 * release news and, for two of them, the address of a version file. The methods hold no state and
 * can be called in any order. The version addresses are put together from getWebSite(), which
 * comes from the base class; the other answers are literals.
 */
#include "ProductConfigurations.h"

// Product 0

QString DuzurarodarivAvavovu::getDisplayName() const
{
    return QStringLiteral("Veverad Zelto");
}

QString DuzurarodarivAvavovu::getShortName() const
{
    return QStringLiteral("Veverad");
}

QString DuzurarodarivAvavovu::getSetupFileName() const
{
    return QStringLiteral("didedar_ezevu.exe");
}

// Plain text that carries its own line breaks. The newest version comes first, an empty line parts
// the versions, and a wrapped item goes on after two blanks.
QString DuzurarodarivAvavovu::getWhatsNewText() const
{
    return QStringLiteral("Veverad Zelto 2026.08:\n"
                          "- Opcja automatycznej wysyłki maila do nabywcy z \n"
                          "  informacją o przyjęciu faktury do systemu KSeF\n"
                          "- Rozszerzenie danych KSeF o grupę VAT (GV)\n"
                          "\n"
                          "Veverad Zelto 2026.07:\n"
                          "- Ulepszenia i poprawki\n"
                          "\n"
                          "Veverad Zelto 2026.05:\n"
                          "- Rozszerzenie danych KSeF XML o IDWew, JST, BDO, REGON\n"
                          "\n"
                          "Veverad Zelto 2026.04:\n"
                          "- JPK_V7M (3) / JPK_V7K (3)");
}

QString DuzurarodarivAvavovu::getVersionFileAddress() const
{
    // The slash is added here, so the site address is expected without one at its end.
    return getWebSite() + QStringLiteral("/faktury.ver");
}

QString DuzurarodarivAvavovu::getIniFileName() const
{
    return QStringLiteral("Veverad.ini");
}

QString DuzurarodarivAvavovu::getDataFileName() const
{
    return QStringLiteral("Vireziz8.dat");
}

QString DuzurarodarivAvavovu::getTemporaryDatabaseName() const
{
    return QStringLiteral("Vozevedazi.fdb");
}

// Product 1

QString ConfigurationGarvanto::getDisplayName() const
{
    return QStringLiteral("Garvanto Zelto");
}

QString ConfigurationGarvanto::getShortName() const
{
    return QStringLiteral("Garvanto");
}

QString ConfigurationGarvanto::getSetupFileName() const
{
    return QStringLiteral("garvanto_setup.exe");
}

// Empty: this product has no release news to tell.
QString ConfigurationGarvanto::getWhatsNewText() const
{
    return QString();
}

QString ConfigurationGarvanto::getVersionFileAddress() const
{
    return getWebSite() + QStringLiteral("/Wersje/Garvanto.ver");
}

// This name, the data file name and the temporary database name are the same as in product 0; a
// change made in one class alone makes the two products differ.
QString ConfigurationGarvanto::getIniFileName() const
{
    return QStringLiteral("Veverad.ini");
}

QString ConfigurationGarvanto::getDataFileName() const
{
    return QStringLiteral("Vireziz8.dat");
}

QString ConfigurationGarvanto::getTemporaryDatabaseName() const
{
    return QStringLiteral("Vozevedazi.fdb");
}

// Product 2

QString VedovudezozuvOzera::getDisplayName() const
{
    return QStringLiteral("Zided Dastrel");
}

// The other two products leave this name, and the database file name below, to the base class.
QString VedovudezozuvOzera::getSecondDisplayName() const
{
    return QStringLiteral("Zided Dastrel Umowy");
}

QString VedovudezozuvOzera::getShortName() const
{
    return QStringLiteral("Zided");
}

QString VedovudezozuvOzera::getSetupFileName() const
{
    return QStringLiteral("umowy_setup.exe");
}

QString VedovudezozuvOzera::getWhatsNewText() const
{
    return QString();
}

QString VedovudezozuvOzera::getDatabaseFileName() const
{
    return QStringLiteral("UmowyDastrel.fdb");
}

QString VedovudezozuvOzera::getIniFileName() const
{
    return QStringLiteral("UmowyDastrel.ini");
}

QString VedovudezozuvOzera::getDataFileName() const
{
    return QStringLiteral("Zided.dat");
}

// Differs from getDatabaseFileName(), so the two databases can lie in one folder.
QString VedovudezozuvOzera::getTemporaryDatabaseName() const
{
    return QStringLiteral("Umowytmp.fdb");
}
