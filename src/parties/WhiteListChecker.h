#pragma once

#include <QString>

class IIniFile;

// The ten digits of a Polish NIP as the online registers want it: blanks, dashes and a
// "PL" prefix removed. Empty when anything else remains (letters, nine or eleven digits)
// or the check digit is wrong, so such a number never leaves the program.
QString lookupNipDigits(const QString &text);

// Asks the Ministry of Finance's VAT white list for the VAT status of one NIP on today's
// date. One checker per check. getVatStatus blocks while the service answers and touches
// no window, so it may run on a worker thread.
class WhiteListChecker
{
public:
    // The production service; ini [Main] "whiteListAddress" replaces it.
    static const QString DefaultAddress;

    // Keeps both; the ini store is not owned.
    WhiteListChecker(IIniFile *iniFile, const QString &nip);

    // Whether the customer editor checks new numbers: ini [Main] "checkWhiteList",
    // default true.
    bool isEnabled() const;
    // The status ("Czynny", "Zwolniony", "Niezarejestrowany" ...), "Nie figuruje w
    // rejestrze VAT" when the register knows no subject of that number, empty on any
    // failure (and without any request for a NIP that lookupNipDigits refuses).
    QString getVatStatus();
    // Why the last getVatStatus returned nothing (the transport's error, the HTTP status or an
    // unreadable answer), for the user and the log; empty after a status was read.
    QString failureReason() const { return m_failure; }
    // The transport's own words for a connection that failed (English, for the log); empty
    // otherwise.
    QString failureDetail() const { return m_failureDetail; }

    // Time-outs (milliseconds) and the largest answer taken.
    void setLimits(int connectTimeoutMs, int totalTimeoutMs, qint64 maxAnswerBytes);

    // The service address in use, ending in "/".
    QString baseAddress() const { return m_baseAddress; }
    // The status read from an answer body; empty when the answer does not hold one.
    static QString parseStatus(const QByteArray &body);

private:
    QByteArray request(const QString &digits);

    IIniFile *m_iniFile;
    QString m_nip;
    QString m_baseAddress;
    QString m_failure;
    QString m_failureDetail;
    int m_connectTimeoutMs = 10000;
    int m_totalTimeoutMs = 30000;
    qint64 m_maxAnswerBytes = 1024 * 1024;
};
