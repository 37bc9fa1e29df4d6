#pragma once

#include <QString>

class IIniFile;

// Where the company register is reached and with which user key. The service address
// is an ini setting whose default is the register's production service; the register's
// public test environment (its own address and public test key) can be chosen instead,
// for trying the program. The user key of the production service is entered once by the
// user and kept in the data folder in a file only its owner can read; it is never logged
// and never put into an error text.
class GusSettings
{
public:
    // The production service and the public test environment of the register.
    static const QString ProductionAddress;
    static const QString TestAddress;
    static const QString TestUserKey;

    // Reads and writes through the ini store (not owned); the key file lives in dataFolder.
    GusSettings(IIniFile *iniFile, const QString &dataFolder);

    // True when the public test environment is chosen (ini [GUS] "TestEnvironment").
    bool isTestEnvironment() const;
    void setTestEnvironment(bool on);
    // The service address in use: [GUS] "ServiceAddress" (production default), or
    // [GUS] "TestServiceAddress" (test default) while the test environment is chosen.
    QString serviceAddress() const;
    // The key in use: the public test key in the test environment, otherwise the stored
    // key; empty when none was entered or the file cannot be read.
    QString userKey() const;
    // Stores the production key (trimmed) in the key file, mode 0600, written whole or
    // not at all. An empty key removes the file. Empty text on success, else the reason
    // (never containing the key).
    QString setUserKey(const QString &key);
    // The key file: data folder + "gus.key".
    QString keyFilePath() const;

private:
    IIniFile *m_iniFile;
    QString m_dataFolder;
};
