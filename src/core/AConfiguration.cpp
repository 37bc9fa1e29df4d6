#include "AConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace {

// The data folder holds the start-up password, the mail password and the
// KSeF working files, so the folders the program makes for it are private.
constexpr QFileDevice::Permissions privateFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Creates one folder level when it is missing; a failure shows later, when a
// file in it cannot be written, so it is not reported here.
void createDirectoryIfMissing(const QString &path,
                              std::optional<QFileDevice::Permissions> permissions = std::nullopt)
{
    if (QFileInfo(path).isDir())
        return;
    if (permissions)
        QDir().mkdir(path, *permissions);
    else
        QDir().mkdir(path);
}

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The user's home: HOME, or the account's home folder when HOME is not set (a service or
// a cron job), never the root of the file system.
QString homeFolder()
{
    QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty()) {
        if (const passwd *account = ::getpwuid(::getuid()); account && account->pw_dir)
            home = QFile::decodeName(account->pw_dir);
    }
    return home;
}

// Base of the data folder: the shared public folder where the environment
// names one, otherwise the user's own data folder. The user's folder may not
// exist yet on a fresh account, so it is made in full.
QString dataFolderBase()
{
    QString base = qEnvironmentVariable("PUBLIC");
    if (base.isEmpty())
        base = qEnvironmentVariable("ALLUSERSPROFILE");
    if (base.isEmpty()) {
        base = qEnvironmentVariable("XDG_DATA_HOME");
        if (base.isEmpty())
            base = homeFolder() + QStringLiteral("/.local/share");
        if (!QFileInfo(base).isDir())
            QDir().mkpath(base);
    }
    return withSeparator(base);
}

} // namespace

AConfiguration::AConfiguration(int productCode, const QString &version, const QString &programPath)
    : m_productCode(productCode)
    , m_version(version)
    , m_programPath(programPath)
{}

AConfiguration::~AConfiguration() = default;

void AConfiguration::release()
{
    delete this;
}

int AConfiguration::getProductCode() const
{
    return m_productCode;
}

QString AConfiguration::getVersion() const
{
    return m_version;
}

QString AConfiguration::getMutexName() const
{
    return getShortName() + QStringLiteral("Mutex");
}

QString AConfiguration::getLogsPath() const
{
    return getDataFolder() + QStringLiteral("logs");
}

QString AConfiguration::getDataFolder() const
{
    QString folder = dataFolderBase();
    static const char *const documentFolders[]
        = {"Documents", "Dokumenty", "Moje Dokumenty", "My Documents"};
    for (const char *name : documentFolders) {
        const QString candidate = folder + QLatin1String(name);
        if (QFileInfo(candidate).isDir()) {
            folder = candidate + QLatin1Char('/');
            break;
        }
    }
    folder += QStringLiteral("Tavrenco");
    createDirectoryIfMissing(folder, privateFolder);
    folder += QLatin1Char('/') + getDisplayName();
    createDirectoryIfMissing(folder, privateFolder);
    return folder + QLatin1Char('/');
}

QString AConfiguration::getIniPath() const
{
    return getDataFolder() + getIniFileName();
}

QString AConfiguration::getManualPath() const
{
    return getProgramFolder() + QStringLiteral("Instrukcja/instrukcja.html");
}

QString AConfiguration::getWebSite() const
{
    return QStringLiteral("www.tavrenco.pl");
}

QString AConfiguration::getShopPage() const
{
    return getWebSite() + QStringLiteral("/sklep");
}

QString AConfiguration::getKsefInfoPage() const
{
    return getWebSite() + QStringLiteral("/ksef");
}

QString AConfiguration::getKsefWebAppAddress() const
{
    return QStringLiteral("ksef.mf.gov.pl") + QStringLiteral("/web/");
}

QString AConfiguration::getWebInvoicingAddress() const
{
    return QStringLiteral("faktury.tavrenco.pl");
}

QString AConfiguration::getContactPage() const
{
    return getWebSite() + QStringLiteral("/kontakt");
}

QString AConfiguration::getSocialPage1() const
{
    return QStringLiteral("www.facebook.com/tavrenco");
}

QString AConfiguration::getSocialPage2() const
{
    return QStringLiteral("www.youtube.com/@tavrenco");
}

QString AConfiguration::getSocialPage3() const
{
    return QStringLiteral("www.linkedin.com/company/tavrenco");
}

QString AConfiguration::getSocialPage4() const
{
    return QStringLiteral("www.instagram.com/tavrenco");
}

QString AConfiguration::getCopyright() const
{
    return QStringLiteral("Copyright © Tavrenco 2005-") + getYear();
}

QString AConfiguration::getYear() const
{
    return m_version.left(4);
}

QString AConfiguration::getSettingsFolder() const
{
    const QString folder = getDataFolder() + QStringLiteral("Settings");
    createDirectoryIfMissing(folder, privateFolder);
    return folder + QLatin1Char('/');
}

QString AConfiguration::getColumnsFolder() const
{
    const QString folder = getDataFolder() + QStringLiteral("Columns");
    createDirectoryIfMissing(folder, privateFolder);
    return folder + QLatin1Char('/');
}

QString AConfiguration::getSettingsXmlPath() const
{
    return getSettingsFolder() + QStringLiteral("Settings.xml");
}

QString AConfiguration::getPostCodesDatabasePath() const
{
    return getProgramFolder() + QStringLiteral("kody.fdb");
}

// The password file is per user and the installed program folder is
// read-only, so it lives in the data folder.
QString AConfiguration::getPasswordFilePath() const
{
    return getDataFolder() + getDataFileName();
}

QString AConfiguration::getMailDataPath() const
{
    return getDataFolder() + QStringLiteral("mail.dat");
}

QString AConfiguration::getPasswordIniPath() const
{
    return getDataFolder() + QStringLiteral("haslo.ini");
}

QString AConfiguration::getProgramFolder() const
{
    const qsizetype slash = m_programPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : m_programPath.left(slash + 1);
}

QString AConfiguration::getDatabaseFileName() const
{
    return QStringLiteral("Veverad.fdb");
}

QString AConfiguration::getTemplateDatabasePath() const
{
    const QString folder = getProgramFolder() + QStringLiteral("db");
    createDirectoryIfMissing(folder);
    return folder + QLatin1Char('/') + getDatabaseFileName();
}

// The scratch database is written while a document is edited, so it lives
// with the user's data rather than in the read-only program folder.
QString AConfiguration::getTemporaryDatabasePath() const
{
    const QString folder = getDataFolder() + QStringLiteral("db");
    createDirectoryIfMissing(folder, privateFolder);
    return folder + QLatin1Char('/') + getTemporaryDatabaseName();
}

QString AConfiguration::getTempFolder() const
{
    QString base = qEnvironmentVariable("TEMP");
    if (base.isEmpty())
        base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty())
        base = QStringLiteral("/tmp");
    QString folder = withSeparator(base) + QStringLiteral("Tavrenco");
    createDirectoryIfMissing(folder);
    folder += QLatin1Char('/') + getDisplayName();
    createDirectoryIfMissing(folder);
    return folder + QLatin1Char('/');
}

QString AConfiguration::getDatabasePath() const
{
    const QString folder = getDataFolder() + QStringLiteral("db");
    createDirectoryIfMissing(folder, privateFolder);
    return folder + QLatin1Char('/') + getDatabaseFileName();
}

QString AConfiguration::getGusVersionFileAddress() const
{
    return getWebSite() + QStringLiteral("/Wersje/Gus.txt");
}

QString AConfiguration::getSecondDisplayName() const
{
    return getDisplayName();
}

QString AConfiguration::getVersionFileAddress() const
{
    return getWebSite() + QStringLiteral("/Wersje/") + getShortName() + QStringLiteral(".ver");
}

QString AConfiguration::getQrPaymentsExePath() const
{
    return getProgramFolder() + QStringLiteral("qr_code_payments");
}

QString AConfiguration::getKsefClientExePath() const
{
    return getProgramFolder() + QStringLiteral("ksef_client_cli");
}
