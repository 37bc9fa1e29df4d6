/*
 * Produces the picture of an invoice's verification code as a file in the data folder. The
 * constructor fixes the base address once from the settings, and each call then settles the
 * issuer's NIP, has KsefCrypto build the link and passes it to saveKsefQrPicture. The path comes
 * back only when every step worked; otherwise the result is empty.
 */
#include "QrCodeKsef.h"

#include "KsefCrypto.h"
#include "KsefFiles.h"
#include "KsefQrPicture.h"
#include "KsefSettings.h"

#include <Converter.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <IniFile.h>
#include <Vendor.h>


QrCodeKsef::QrCodeKsef(IConfiguration *configuration, int environment, IIniFile *iniFile)
    : m_configuration(configuration)
{
    // A null configuration is accepted here and gives an empty data folder; generateQrCodeKsef
    // then returns empty at once, before it touches a file or the log.
    const QString dataFolder = configuration ? configuration->getDataFolder() : QString();
    m_qrBase = KsefSettings(iniFile ? iniFile : currentIniFile(), dataFolder).qrAddress(environment);
}

bool QrCodeKsef::isIntegrationEnabled() const
{
    return true;
}

QString QrCodeKsef::generateQrCodeKsef(const QString &, const QString &invoiceHash,
                                       const QString &issuerIdent, const QDate &issueDate)
{
    if (!m_configuration)
        return {};
    const QString path = m_configuration->getDataFolder() + QStringLiteral("qr_code_ksef.png");
    if (!KsefFiles::removeIfExists(path)) {
        getLogging()->error(QStringLiteral("QrCodeKsef::generateQrCodeKsef cannot remove ") + path);
        return {};
    }
    // A NIP set through setNip wins and spares loading the issuer. When the load fails the NIP
    // stays empty, and verificationLink, which wants exactly ten digits, turns that into the
    // logged failure below.
    QString nip = m_nip;
    if (nip.isEmpty()) {
        Vendor vendor;
        if (vendor.load(issuerIdent, false))
            nip = vendor.getNip();
    }
    nip = normalizeNip(nip);
    const QString link = KsefCrypto::verificationLink(m_qrBase, nip, issueDate, invoiceHash);
    if (link.isEmpty()) {
        getLogging()->error(QStringLiteral("QrCodeKsef::generateQrCodeKsef no verification address "
                                           "for the issuer ")
                            + issuerIdent + QStringLiteral(" (NIP ") + nip
                            + QStringLiteral(", hash ") + invoiceHash + QLatin1Char(')'));
        return {};
    }
    const QString reason = saveKsefQrPicture(link, path);
    if (!reason.isEmpty()) {
        getLogging()->error(QStringLiteral("QrCodeKsef::generateQrCodeKsef ") + reason);
        return {};
    }
    return path;
}
