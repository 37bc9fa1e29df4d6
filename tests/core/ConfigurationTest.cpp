/*
 * Checks the configurations that createConfiguration builds for the product codes: their folders
 * and file paths, names, web addresses and release text. The folder tests point environment
 * variables at a fresh QTemporaryDir through EnvGuard, build a configuration, then ask it for
 * paths, so real folders appear on disk but below that directory. Environment variables and the
 * current configuration are shared by the whole process, so a test that changes either one must
 * put it back before it ends. A configuration has to be built and asked while the guard is still
 * alive.
 */
#include "ConfigurationFactory.h"
#include "ProductConfigurations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>
#include <optional>

namespace {

// Sets environment variables for one test and puts the old values back.
class EnvGuard
{
public:
    // Runs on scope exit, including the early return of a failed ASSERT, so one broken test
    // doesn't leak its variables into the next. The tests declare the QTemporaryDir before the
    // guard; destruction goes in reverse, so the old values are back before the directory is
    // deleted.
    ~EnvGuard()
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }
    // An empty value unsets the variable.
    void set(const char *name, const QString &value)
    {
        // Saves on the first call for a name alone. A second call, as with TEMP in the temporary
        // folder test, would otherwise store the test's own value as the one to restore. qgetenv
        // gives an empty array both for an unset and for an empty variable, hence the separate
        // check whether it is set.
        if (!m_saved.count(name))
            m_saved[name] = qEnvironmentVariableIsSet(name)
                                ? std::optional<QByteArray>(qgetenv(name))
                                : std::nullopt;
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }

private:
    // Old value by variable name; nullopt means the variable did not exist and must be unset
    // again, not set to an empty text.
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

// Builds product 1 as version 2026.08. The caller owns the result; in garvanto()->getDataFolder()
// the configuration dies at the end of the full expression, so keep the returned text, not the
// pointer.
ReleasePtr<IConfiguration> garvanto(const QString &programPath = QStringLiteral("/opt/gz/garvanto"))
{
    return createConfiguration(1, QStringLiteral("2026.08"), programPath);
}

} // namespace

// Pins the search order: PUBLIC, ALLUSERSPROFILE, XDG_DATA_HOME, then HOME with .local/share.
// Under PUBLIC the first existing one of Documents, Dokumenty, Moje Dokumenty and My Documents is
// taken, else PUBLIC itself.
TEST(Configuration, DataFolderFollowsTheEnvironment)
{
    struct Case
    {
        const char *what;
        const char *publicVar;       // relative to the root; "" unset
        const char *allUsersProfile; // relative to the root; "" unset
        const char *xdgDataHome;     // relative to the root; "" unset
        const char *home;            // relative to the root; "" unset
        QStringList existing;        // folders made under the root first
        const char *expected;        // relative to the root
    };
    // Rows about precedence also offer the next candidate, so a wrong order gives a different
    // path. With both Dokumenty and Documents under pub, for example, the result must go through
    // Documents although Dokumenty was made first.
    const Case cases[] = {
        {"public documents folder",
         "pub",
         "all",
         "",
         "",
         {"pub/Documents"},
         "pub/Documents/Tavrenco/Garvanto Zelto/"},
        {"Documents wins over Dokumenty",
         "pub",
         "",
         "",
         "",
         {"pub/Dokumenty", "pub/Documents"},
         "pub/Documents/Tavrenco/Garvanto Zelto/"},
        {"Dokumenty before Moje Dokumenty",
         "pub",
         "",
         "",
         "",
         {"pub/Moje Dokumenty", "pub/Dokumenty"},
         "pub/Dokumenty/Tavrenco/Garvanto Zelto/"},
        {"Moje Dokumenty",
         "pub",
         "",
         "",
         "",
         {"pub/Moje Dokumenty", "pub/My Documents"},
         "pub/Moje Dokumenty/Tavrenco/Garvanto Zelto/"},
        {"My Documents",
         "pub",
         "",
         "",
         "",
         {"pub/My Documents"},
         "pub/My Documents/Tavrenco/Garvanto Zelto/"},
        {"no documents folder", "pub", "", "", "", {"pub"}, "pub/Tavrenco/Garvanto Zelto/"},
        {"base ending with a separator gets no second one",
         "pub/",
         "",
         "",
         "",
         {"pub"},
         "pub/Tavrenco/Garvanto Zelto/"},
        {"ALLUSERSPROFILE when PUBLIC is empty",
         "",
         "all",
         "xdg",
         "home",
         {"all"},
         "all/Tavrenco/Garvanto Zelto/"},
        {"XDG_DATA_HOME when both are empty, made when missing",
         "",
         "",
         "xdg",
         "home",
         {},
         "xdg/Tavrenco/Garvanto Zelto/"},
        {"HOME/.local/share last",
         "",
         "",
         "",
         "home",
         {"home"},
         "home/.local/share/Tavrenco/Garvanto Zelto/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new root for each row: a documents folder left by an earlier row would otherwise
        // change the outcome of the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        // The null QString returned for "" is what makes EnvGuard unset the variable. A trailing
        // slash is kept, so "pub/" reaches the configuration as a base that already ends with a
        // separator.
        auto under = [&](const char *relative) {
            return *relative ? root.path() + QLatin1Char('/') + QLatin1String(relative) : QString();
        };
        for (const QString &folder : c.existing)
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        EnvGuard env;
        // Each row sets or unsets all four variables. One left alone could come from the
        // environment the tests run in and win the search.
        env.set("PUBLIC", under(c.publicVar));
        env.set("ALLUSERSPROFILE", under(c.allUsersProfile));
        env.set("XDG_DATA_HOME", under(c.xdgDataHome));
        env.set("HOME", under(c.home));

        // Asking for the folder also makes it: the rows create at most the base, yet the folder
        // must exist right after this call.
        const QString folder = garvanto()->getDataFolder();
        EXPECT_EQ(folder, under(c.expected));
        EXPECT_TRUE(QFileInfo(folder).isDir());
        // Both folders the program makes are private to the user.
        const QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                            | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                            | QFile::ReadOther | QFile::WriteOther
                                            | QFile::ExeOther;
        // The mask above leaves out the ReadUser, WriteUser and ExeUser flags, which Qt can report
        // besides the owner's, so the comparison is about mode 0700 alone.
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        EXPECT_EQ(QFile::permissions(folder) & modeBits, ownerOnly);
        // The data folder ends with a slash, so appending ".." and cleaning gives its parent:
        // .../pub/Tavrenco/Garvanto Zelto/ becomes .../pub/Tavrenco.
        EXPECT_EQ(QFile::permissions(QDir::cleanPath(folder + QStringLiteral(".."))) & modeBits,
                  ownerOnly);
    }
}

// Fixes which paths lie under the data folder and which beside the program. The template and post
// code databases, the manual and the two executables belong to the program folder; the databases,
// settings and password files in use belong to the data folder.
TEST(Configuration, PathsOfTheWorkshopProduct)
{
    QTemporaryDir root;
    EnvGuard env;
    env.set("PUBLIC", root.path() + QStringLiteral("/pub"));
    // No documents folder is made inside pub, so the data folder starts directly under it.
    QDir(root.path()).mkpath(QStringLiteral("pub"));
    const QString program = root.path() + QStringLiteral("/prog/");
    QDir(root.path()).mkpath(QStringLiteral("prog"));
    const QString data = root.path() + QStringLiteral("/pub/Tavrenco/Garvanto Zelto/");

    // The argument names the program file, which is never created here. The program folder must
    // come from the text of the path, cut after its last slash.
    auto config = garvanto(program + QStringLiteral("garvanto"));
    EXPECT_EQ(config->getProgramFolder(), program);
    EXPECT_EQ(config->getDataFolder(), data);

    // The getters run while this array is filled. The folder checks at the end depend on that,
    // because it is these calls that make Settings, Columns and both db folders.
    const std::pair<QString, QString> paths[] = {
        {config->getIniPath(), data + "Veverad.ini"},
        {config->getLogsPath(), data + "logs"},
        {config->getSettingsFolder(), data + "Settings/"},
        {config->getSettingsXmlPath(), data + "Settings/Settings.xml"},
        {config->getColumnsFolder(), data + "Columns/"},
        {config->getDatabasePath(), data + "db/Veverad.fdb"},
        {config->getTemporaryDatabasePath(), data + "db/Vozevedazi.fdb"},
        {config->getPasswordFilePath(), data + "Vireziz8.dat"},
        {config->getPasswordIniPath(), data + "haslo.ini"},
        {config->getMailDataPath(), data + "mail.dat"},
        {config->getTemplateDatabasePath(), program + "db/Veverad.fdb"},
        {config->getPostCodesDatabasePath(), program + "kody.fdb"},
        {config->getManualPath(), program + "Instrukcja/instrukcja.html"},
        {config->getQrPaymentsExePath(), program + "qr_code_payments"},
        {config->getKsefClientExePath(), program + "ksef_client_cli"},
    };
    for (const auto &[actual, expected] : paths)
        EXPECT_EQ(actual, expected);

    // The folder getters make their folders, the template's one included even
    // though no template can be in a folder that did not exist.
    for (const QString &folder :
         QStringList{data + "Settings", data + "Columns", data + "db", program + "db"})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    // Asking for the template's path makes its folder but not the database file.
    EXPECT_FALSE(QFileInfo::exists(program + "db/Veverad.fdb"));
}

// TEMP goes before TMPDIR. Both folders exist here, so the choice can't come from one of them
// missing.
TEST(Configuration, TempFolderUnderTheSystemTemporaryFolder)
{
    QTemporaryDir root;
    EnvGuard env;
    // The trailing slash must not be doubled in the result.
    env.set("TEMP", root.path() + QStringLiteral("/t/"));
    env.set("TMPDIR", root.path() + QStringLiteral("/other"));
    QDir(root.path()).mkpath(QStringLiteral("t"));
    QDir(root.path()).mkpath(QStringLiteral("other"));
    EXPECT_EQ(garvanto()->getTempFolder(),
              root.path() + QStringLiteral("/t/Tavrenco/Garvanto Zelto/"));
    EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/t/Tavrenco/Garvanto Zelto")).isDir());

    // Unsets TEMP, which leaves TMPDIR. The next garvanto() call builds a new configuration, so no
    // path found earlier can be reused; the guard still holds the value TEMP had before the test.
    env.set("TEMP", QString());
    EXPECT_EQ(garvanto()->getTempFolder(),
              root.path() + QStringLiteral("/other/Tavrenco/Garvanto Zelto/"));
}

TEST(Configuration, FactoryBuildsTheThreeProductsOnly)
{
    struct Case
    {
        int code;
        const char *displayName;
        const char *secondDisplayName;
        const char *shortName;
        const char *setupFile;
        const char *iniFile;
        const char *dataFile;
        const char *scratchDatabase;
        const char *databaseFile;
        const char *versionFilePath; // after the web site
    };
    // Products 0 and 1 share the names of their ini, data and database files. What keeps their
    // files apart is the data folder, which ends with the display name, so those two display names
    // must stay different.
    const Case cases[] = {
        {0, "Veverad Zelto", "Veverad Zelto", "Veverad", "didedar_ezevu.exe", "Veverad.ini",
         "Vireziz8.dat", "Vozevedazi.fdb", "Veverad.fdb", "/faktury.ver"},
        {1, "Garvanto Zelto", "Garvanto Zelto", "Garvanto", "garvanto_setup.exe", "Veverad.ini",
         "Vireziz8.dat", "Vozevedazi.fdb", "Veverad.fdb", "/Wersje/Garvanto.ver"},
        {2, "Zided Dastrel", "Zided Dastrel Umowy", "Zided", "umowy_setup.exe", "UmowyDastrel.ini",
         "Zided.dat", "Umowytmp.fdb", "UmowyDastrel.fdb", "/Wersje/Zided.ver"},
    };
    QTemporaryDir root;
    EnvGuard env;
    // getIniPath and getDataFolder below may create folders, so the base has to be the temporary
    // directory here too.
    env.set("PUBLIC", root.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        auto config = createConfiguration(c.code, QStringLiteral("2026.08"),
                                          root.path() + QStringLiteral("/prog/x"));
        ASSERT_TRUE(config);
        // Some file names are read through AConfiguration rather than the interface. The pointer
        // is borrowed from config and is valid just for this pass of the loop.
        auto *product = dynamic_cast<AConfiguration *>(config.get());
        ASSERT_TRUE(product);
        EXPECT_EQ(config->getProductCode(), c.code);
        EXPECT_EQ(config->getVersion(), QStringLiteral("2026.08"));
        EXPECT_EQ(config->getDisplayName(), QString::fromUtf8(c.displayName));
        EXPECT_EQ(config->getSecondDisplayName(), QString::fromUtf8(c.secondDisplayName));
        EXPECT_EQ(config->getShortName(), QString::fromUtf8(c.shortName));
        EXPECT_EQ(config->getMutexName(), QString::fromUtf8(c.shortName) + "Mutex");
        EXPECT_EQ(config->getSetupFileName(), QString::fromUtf8(c.setupFile));
        EXPECT_EQ(product->getIniFileName(), QString::fromUtf8(c.iniFile));
        EXPECT_EQ(product->getDataFileName(), QString::fromUtf8(c.dataFile));
        EXPECT_EQ(product->getTemporaryDatabaseName(), QString::fromUtf8(c.scratchDatabase));
        EXPECT_EQ(config->getDatabaseFileName(), QString::fromUtf8(c.databaseFile));
        EXPECT_EQ(config->getVersionFileAddress(),
                  config->getWebSite() + QString::fromUtf8(c.versionFilePath));
        EXPECT_TRUE(config->getIniPath().endsWith(QLatin1Char('/') + QString::fromUtf8(c.iniFile)));
        EXPECT_TRUE(config->getDataFolder().endsWith(QStringLiteral("/Tavrenco/")
                                                     + QString::fromUtf8(c.displayName) + "/"));
        // Product 0 must have a release text, and the two others must give an empty one.
        EXPECT_EQ(config->getWhatsNewText().isEmpty(), c.code != 0);
    }
    // The codes next to the valid range 0 to 2 on either side give a null pointer, so a caller
    // must test the result before using it.
    EXPECT_FALSE(createConfiguration(3, QStringLiteral("2026.08"), QStringLiteral("/x")));
    EXPECT_FALSE(createConfiguration(-1, QStringLiteral("2026.08"), QStringLiteral("/x")));
}

TEST(Configuration, WebAddressesAndYear)
{
    auto config = garvanto();
    const QString site = config->getWebSite();
    EXPECT_FALSE(site.isEmpty());
    // Addresses carry no scheme; code that needs a full URL has to add one.
    EXPECT_FALSE(site.contains(QStringLiteral("://")));
    EXPECT_EQ(config->getShopPage(), site + "/sklep");
    EXPECT_EQ(config->getKsefInfoPage(), site + "/ksef");
    EXPECT_EQ(config->getContactPage(), site + "/kontakt");
    EXPECT_EQ(config->getGusVersionFileAddress(), site + "/Wersje/Gus.txt");
    EXPECT_TRUE(config->getKsefWebAppAddress().endsWith(QStringLiteral("/web/")));
    EXPECT_EQ(config->getYear(), QStringLiteral("2026"));
    EXPECT_TRUE(config->getCopyright().endsWith(QStringLiteral("2026")));
    for (const QString &page :
         {config->getSocialPage1(), config->getSocialPage2(), config->getSocialPage3(),
          config->getSocialPage4(), config->getWebInvoicingAddress()}) {
        EXPECT_FALSE(page.isEmpty());
        EXPECT_FALSE(page.contains(QStringLiteral("://")));
    }
    // The year comes from the version text, not from the clock: 2027.01 gives 2027 whenever the
    // test runs.
    EXPECT_EQ(createConfiguration(1, QStringLiteral("2027.01"), QStringLiteral("/x"))->getYear(),
              QStringLiteral("2027"));
}

TEST(Configuration, WhatsNewTextOfTheInvoicingProduct)
{
    const QStringList lines
        = createConfiguration(0, QStringLiteral("2026.08"), QStringLiteral("/x"))
              ->getWhatsNewText()
              .split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("Veverad Zelto 2026.08:"));
    EXPECT_EQ(lines[1], QStringLiteral("- Opcja automatycznej wysyłki maila do nabywcy z "));
    EXPECT_EQ(lines[2], QStringLiteral("  informacją o przyjęciu faktury do systemu KSeF"));
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[12], QStringLiteral("- JPK_V7M (3) / JPK_V7K (3)"));
}

TEST(Configuration, CurrentConfigurationIsWhatTheApplicationInstalled)
{
    auto config = garvanto();
    // The current configuration is a plain pointer that owns nothing. It has to be set back before
    // config is destroyed, or later code would hold a dangling pointer.
    IConfiguration *before = currentConfiguration();
    setCurrentConfiguration(config.get());
    // An EXPECT on purpose in effect: a failed ASSERT would return here and skip the restoring
    // call below.
    EXPECT_EQ(currentConfiguration(), config.get());
    setCurrentConfiguration(before);
}
