#pragma once

#include <IBasicReport.h>

#include <QImage>
#include <QString>

class IConfiguration;

// The payment QR code of one document: a picture that a Polish banking
// application reads as a filled-in transfer to the issuer, in the banks'
// two-dimensional transfer format. The code is made in process; the picture
// lands in the data folder as "qr_code_payments.png".
class QrCodePayment : public IPaymentQrCode
{
public:
    QrCodePayment(IConfiguration *configuration, bool addQrCodePayment);

    void setAddQrCodePayment(bool on) { m_addQrCodePayment = on; }
    bool isAddQrCodePayment() const { return m_addQrCodePayment; }

    // Writes the picture of the transfer (account number, amount with a decimal
    // point, receiver, title and optionally the receiver's NIP) and returns its
    // full path; the empty text when no picture could be made (logged).
    QString generateQrCodePayment(const QString &accountNumber, const QString &amount,
                                  const QString &receiverName, const QString &paymentTitle,
                                  const QString &receiverNip = QString()) override;

    // The text the code carries: NIP|PL|account|amount in grosze|receiver|title|||.
    // Empty, with the reason in `error`, for an account that is not a Polish
    // 26-digit number or an amount that is not a non-negative number.
    static QString transferText(const QString &receiverNip, const QString &accountNumber,
                                const QString &amount, const QString &receiverName,
                                const QString &paymentTitle, QString *error);
    // The QR picture of a text (black modules on white with a quiet zone); null on failure.
    static QImage encode(const QString &text, int moduleSize = 8);

private:
    IConfiguration *m_configuration;
    bool m_addQrCodePayment;
};
