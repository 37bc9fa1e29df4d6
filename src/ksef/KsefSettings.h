#pragma once

#include <QString>

class IIniFile;

// Where KSeF is reached and with which token. The ini section [KSeF] holds the API and QR
// verification addresses of the three environments (the Ministry's addresses by default),
// the environment in use and an extra certificate-authority file (empty: the system's
// store; peers are always verified). The user's KSeF token lives in the working folder in a
// file only its owner can read; it is never logged and never put into an error text.
class KsefSettings
{
public:
    // Environments as the clients number them: 0 production, 1 demo, 2 test.
    static QString defaultApiAddress(int environment);
    static QString defaultQrAddress(int environment);

    // Reads and writes through the ini store (not owned; null: the defaults); the token file
    // lives in the data folder's KSeF working folder.
    KsefSettings(IIniFile *iniFile, const QString &dataFolder);

    // [KSeF] "Environment": 0, 1 or 2; any other value is production (0).
    int environment() const;
    void setEnvironment(int environment);
    // [KSeF] "ApiAddressPRD", "ApiAddressDEMO", "ApiAddressTEST"; "QrAddress…" likewise.
    // An empty value is the Ministry's address.
    QString apiAddress(int environment) const;
    // The ini key of the environment's API address ("ApiAddressPRD" …).
    static QString apiAddressKey(int environment);
    // Why the address cannot be used for KSeF, naming the setting and the value: KSeF is
    // reached only over https:// with a host (the tokens travel in every request). Empty
    // when the address is usable.
    static QString apiAddressProblem(int environment, const QString &address);
    void setApiAddress(int environment, const QString &address);
    QString qrAddress(int environment) const;
    void setQrAddress(int environment, const QString &address);
    // [KSeF] "CaFile": a PEM file of trusted authorities used in place of the system store.
    QString caFile() const;
    void setCaFile(const QString &path);

    // The stored KSeF token (trimmed); empty when none was stored or it cannot be read.
    QString token() const;
    // Stores the token (trimmed) mode 0600, whole or not at all; an empty token removes the
    // file. Empty text on success, else the reason (never containing the token).
    QString setToken(const QString &token);
    QString tokenFilePath() const;

private:
    IIniFile *m_iniFile;
    QString m_dataFolder;
};
