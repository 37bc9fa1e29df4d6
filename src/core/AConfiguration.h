/*
 * Sits between the IConfiguration interface and the product classes as an abstract base. The
 * constructor takes the product code, version and program path, and the overridden getters give
 * callers one uniform way to ask for names, addresses, files and folders. A product class becomes
 * usable once it supplies the three pure virtual names at the end of the public part.
 */
#pragma once

#include "IConfiguration.h"

// The part of the configuration that all products share. The products give
// their names and file names and override the few shared values that differ.
class AConfiguration : public IConfiguration
{
public:
    AConfiguration(int productCode, const QString &version, const QString &programPath);

    void release() override;
    int getProductCode() const override;
    QString getVersion() const override;
    QString getMutexName() const override;
    QString getLogsPath() const override;
    QString getDataFolder() const override;
    QString getIniPath() const override;
    QString getManualPath() const override;
    QString getWebSite() const override;
    QString getShopPage() const override;
    QString getKsefInfoPage() const override;
    QString getKsefWebAppAddress() const override;
    QString getWebInvoicingAddress() const override;
    QString getContactPage() const override;
    QString getSocialPage1() const override;
    QString getSocialPage2() const override;
    QString getSocialPage3() const override;
    QString getSocialPage4() const override;
    QString getCopyright() const override;
    QString getYear() const override;
    QString getSettingsFolder() const override;
    QString getColumnsFolder() const override;
    QString getSettingsXmlPath() const override;
    QString getPostCodesDatabasePath() const override;
    QString getPasswordFilePath() const override;
    QString getMailDataPath() const override;
    QString getPasswordIniPath() const override;
    QString getProgramFolder() const override;
    QString getDatabaseFileName() const override;
    QString getTemplateDatabasePath() const override;
    QString getTemporaryDatabasePath() const override;
    QString getTempFolder() const override;
    QString getDatabasePath() const override;
    QString getGusVersionFileAddress() const override;
    QString getSecondDisplayName() const override;
    QString getVersionFileAddress() const override;
    QString getQrPaymentsExePath() const override;
    QString getKsefClientExePath() const override;
    ~AConfiguration() override;

    // A product that leaves out one of these three stays abstract and cannot be created. They must
    // not be called from this class's constructor or destructor, because the product's part of the
    // object does not exist at that time.
    virtual QString getIniFileName() const = 0;
    virtual QString getDataFileName() const = 0;
    virtual QString getTemporaryDatabaseName() const = 0;

private:
    // Private, so product classes read these values through the public getters; no setter is
    // declared for them.
    int m_productCode;
    QString m_version;
    QString m_programPath;
};
