#pragma once

#include <QString>

// Everything that differs between the three products of the code base, and
// every fixed folder, file name and web address of the program. Read-only:
// each getter computes its text anew, and the getters that name a folder
// create it when it is missing (a failure to create is not reported).
// Folder texts use "/" and end with "/"; web addresses carry no scheme.
class IConfiguration
{
public:
    virtual void release() = 0;
    virtual int getProductCode() const = 0;
    virtual QString getVersion() const = 0;
    virtual QString getMutexName() const = 0;
    virtual QString getLogsPath() const = 0;
    virtual QString getDataFolder() const = 0;
    virtual QString getIniPath() const = 0;
    virtual QString getManualPath() const = 0;
    virtual QString getWebSite() const = 0;
    virtual QString getShopPage() const = 0;
    virtual QString getKsefInfoPage() const = 0;
    virtual QString getKsefWebAppAddress() const = 0;
    virtual QString getWebInvoicingAddress() const = 0;
    virtual QString getContactPage() const = 0;
    virtual QString getSocialPage1() const = 0;
    virtual QString getSocialPage2() const = 0;
    virtual QString getSocialPage3() const = 0;
    virtual QString getSocialPage4() const = 0;
    virtual QString getCopyright() const = 0;
    virtual QString getYear() const = 0;
    virtual QString getSettingsFolder() const = 0;
    virtual QString getColumnsFolder() const = 0;
    virtual QString getSettingsXmlPath() const = 0;
    virtual QString getPostCodesDatabasePath() const = 0;
    virtual QString getPasswordFilePath() const = 0;
    virtual QString getMailDataPath() const = 0;
    virtual QString getPasswordIniPath() const = 0;
    virtual QString getProgramFolder() const = 0;
    virtual QString getDatabaseFileName() const = 0;
    virtual QString getTemplateDatabasePath() const = 0;
    virtual QString getTemporaryDatabasePath() const = 0;
    virtual QString getTempFolder() const = 0;
    virtual QString getDatabasePath() const = 0;
    virtual QString getGusVersionFileAddress() const = 0;
    virtual QString getDisplayName() const = 0;
    virtual QString getSecondDisplayName() const = 0;
    virtual QString getShortName() const = 0;
    virtual QString getSetupFileName() const = 0;
    virtual QString getVersionFileAddress() const = 0;
    virtual QString getWhatsNewText() const = 0;
    virtual QString getQrPaymentsExePath() const = 0;
    virtual QString getKsefClientExePath() const = 0;
    virtual ~IConfiguration() = default;
};
