#pragma once

#include <IBasicReport.h>

#include <QDate>
#include <QString>

class IConfiguration;
class IIniFile;

// The verification QR code (KOD I) of an invoice KSeF has accepted: the address
// qrBase/invoice/NIP/dd-MM-yyyy/hash that lets anyone check the invoice in KSeF, drawn in
// process. It holds no token: the code is made of public values only.
class QrCodeKsef : public IKsefQrCode
{
public:
    // The QR address of the environment comes from the [KSeF] settings (null: current ini).
    QrCodeKsef(IConfiguration *configuration, int environment, IIniFile *iniFile = nullptr);

    // An invoice KSeF has numbered carries its code whatever the integration switch said
    // when the document object was made: always true.
    bool isIntegrationEnabled() const override;
    // Draws the code of the issuer's NIP (read from the issuer's record), the issue date and
    // the KSeF hash into the data folder's "qr_code_ksef.png". The picture of an earlier
    // invoice is removed first, so a failure leaves no picture at all: empty result, logged.
    QString generateQrCodeKsef(const QString &ksefNumber, const QString &invoiceHash,
                               const QString &issuerIdent, const QDate &issueDate) override;

    void setNip(const QString &nip) { m_nip = nip; }
    QString qrBase() const { return m_qrBase; }

private:
    IConfiguration *m_configuration;
    QString m_qrBase;
    // A NIP given directly (the helper program and tests); else read from the issuer.
    QString m_nip;
};
