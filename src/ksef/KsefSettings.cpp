/*
 * Reads and writes the KSeF settings: addresses, environment and authority file through the ini
 * store, the token through a file of its own. Environment numbers are normalised on the way in and
 * out, so that the ini keys come from a fixed set of suffixes. Without an ini store the getters
 * give defaults and the setters do nothing, while the token functions depend only on the data
 * folder.
 */
#include "KsefSettings.h"

#include "KsefAddresses.h"
#include "KsefFiles.h"

#include <Converter.h>
#include <IIniFile.h>

#include <QFile>
#include <QUrl>

namespace {

const QString kSection = QStringLiteral("KSeF");

QString suffix(int environment)
{
    switch (environment) {
    case 1:
        return QStringLiteral("DEMO");
    case 2:
        return QStringLiteral("TEST");
    default:
        return QStringLiteral("PRD");
    }
}

// Maps any unknown number to production: 1 and 2 stay, while 7 or -1 becomes 0.
int normalised(int environment)
{
    return environment == 1 || environment == 2 ? environment : 0;
}

} // namespace

QString KsefSettings::defaultApiAddress(int environment)
{
    return KsefAddresses::defaultApiAddress(environment);
}

QString KsefSettings::defaultQrAddress(int environment)
{
    return KsefAddresses::defaultQrAddress(environment);
}

KsefSettings::KsefSettings(IIniFile *iniFile, const QString &dataFolder)
    : m_iniFile(iniFile)
    , m_dataFolder(dataFolder)
{}

int KsefSettings::environment() const
{
    // Normalised on reading as well, because the ini file may hold a number that setEnvironment
    // did not write.
    return m_iniFile ? normalised(m_iniFile->getInt(kSection, QStringLiteral("Environment"), 0))
                     : 0;
}

void KsefSettings::setEnvironment(int environment)
{
    if (m_iniFile)
        m_iniFile->setInt(kSection, QStringLiteral("Environment"), normalised(environment));
}

QString KsefSettings::apiAddress(int environment) const
{
    const int e = normalised(environment);
    if (!m_iniFile)
        return defaultApiAddress(e);
    // The default given to getString serves a missing key; the check after trimming serves a key
    // that is present but blank. Storing an empty address therefore brings the default back.
    const QString value = m_iniFile
                              ->getString(kSection, QStringLiteral("ApiAddress") + suffix(e),
                                          defaultApiAddress(e))
                              .trimmed();
    return value.isEmpty() ? defaultApiAddress(e) : value;
}

QString KsefSettings::apiAddressKey(int environment)
{
    return QStringLiteral("ApiAddress") + suffix(normalised(environment));
}

QString KsefSettings::apiAddressProblem(int environment, const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
        && url.userInfo().isEmpty())
        return {};
    // The template is translated before the values go in, so the looked-up text is constant. The
    // three values are filled in by a single arg call, so a "%1" inside the address is not
    // replaced in turn.
    return translateText(QStringLiteral("Adres API KSeF w ustawieniach [%1] %2 = \"%3\" nie "
                                        "jest adresem https://. KSeF przyjmuje połączenia "
                                        "wyłącznie przez HTTPS; popraw ustawienie."))
        .arg(kSection, apiAddressKey(environment), address);
}

void KsefSettings::setApiAddress(int environment, const QString &address)
{
    // The address is stored unchecked; apiAddressProblem is the separate test of whether it can be
    // used.
    if (m_iniFile)
        m_iniFile->setString(kSection, QStringLiteral("ApiAddress") + suffix(normalised(environment)),
                             address.trimmed());
}

QString KsefSettings::qrAddress(int environment) const
{
    const int e = normalised(environment);
    if (!m_iniFile)
        return defaultQrAddress(e);
    const QString value = m_iniFile
                              ->getString(kSection, QStringLiteral("QrAddress") + suffix(e),
                                          defaultQrAddress(e))
                              .trimmed();
    return value.isEmpty() ? defaultQrAddress(e) : value;
}

void KsefSettings::setQrAddress(int environment, const QString &address)
{
    if (m_iniFile)
        m_iniFile->setString(kSection, QStringLiteral("QrAddress") + suffix(normalised(environment)),
                             address.trimmed());
}

QString KsefSettings::caFile() const
{
    return m_iniFile ? m_iniFile->getString(kSection, QStringLiteral("CaFile"), QString()).trimmed()
                     : QString();
}

void KsefSettings::setCaFile(const QString &path)
{
    if (m_iniFile)
        m_iniFile->setString(kSection, QStringLiteral("CaFile"), path.trimmed());
}

QString KsefSettings::tokenFilePath() const
{
    QString folder = m_dataFolder;
    // "/data" and "/data/" both give "/data/KSeF/API/ksef_token". An empty folder gets no slash,
    // which would turn the path into one from the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("KSeF/API/ksef_token");
}

QString KsefSettings::token() const
{
    QByteArray content;
    // A token is about 160 characters; anything much longer is not a token file of ours.
    if (!KsefFiles::readSmall(tokenFilePath(), 4096, &content, nullptr))
        return {};
    return QString::fromUtf8(content).trimmed();
}

QString KsefSettings::setToken(const QString &token)
{
    const QString path = tokenFilePath();
    const QString trimmed = token.trimmed();
    // Decided on the trimmed text, so a token of blanks removes the stored one instead of writing
    // an empty file.
    if (trimmed.isEmpty()) {
        if (!KsefFiles::removeIfExists(path))
            return QStringLiteral("cannot remove %1").arg(path);
        return {};
    }
    // Must come before the write, as the token file lives in that folder; an empty result means
    // the folder is not available.
    if (KsefFiles::workingFolder(m_dataFolder).isEmpty())
        return QStringLiteral("cannot create the KSeF working folder in %1").arg(m_dataFolder);
    return KsefFiles::writeOwnerOnly(path, trimmed.toUtf8());
}
