/*
 * Turns payment details into a QR picture on disk. generateQrCodePayment runs the chain:
 * transferText checks and formats the fields, encode draws the symbol, and the PNG is written to
 * the data folder. A failed step is logged and gives an empty path. The file name is fixed, so a
 * new code replaces the previous one, and a path returned earlier then shows the newer picture.
 */
#include "QrCodePayment.h"

#include <IConfiguration.h>
#include <ILogging.h>

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace {

// Field lengths of the banks' format: receiver 20 characters, title 32.
constexpr int receiverLength = 20;
constexpr int titleLength = 32;

// A field never holds the separator, and line breaks would end the code early.
QString field(const QString &text, int length)
{
    QString clean = text;
    clean.replace(u'|', u' ');
    clean.replace(u'\r', u' ');
    clean.replace(u'\n', u' ');
    // Simplifying comes before the cut, so runs of blanks do not use up the length; the last trim
    // drops a blank left at the cut.
    return clean.simplified().left(length).trimmed();
}

void logError(const QString &reason)
{
    getLogging()->error(QStringLiteral("QrCodePayment::generateQrCodePayment ") + reason);
}

} // namespace

QrCodePayment::QrCodePayment(IConfiguration *configuration, bool addQrCodePayment)
    : m_configuration(configuration)
    , m_addQrCodePayment(addQrCodePayment)
{}

QString QrCodePayment::transferText(const QString &receiverNip, const QString &accountNumber,
                                    const QString &amount, const QString &receiverName,
                                    const QString &paymentTitle, QString *error)
{
    auto fail = [&](const QString &reason) {
        if (error)
            *error = reason;
        return QString();
    };
    QString account = accountNumber;
    // Spaces and hyphens go first, so that a PL prefix is recognised and the 26-digit test sees
    // bare digits.
    account.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    if (account.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        account = account.mid(2);
    static const QRegularExpression digits26(QStringLiteral("^\\d{26}$"));
    if (!digits26.match(account).hasMatch())
        return fail(QStringLiteral("account number is not a 26-digit Polish account: ")
                    + accountNumber);
    bool ok = false;
    const double value = amount.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0)
        return fail(QStringLiteral("amount is not a number: ") + amount);
    // Rounding guards against binary fractions that fall just below a whole grosz; 12.34 gives
    // 1234, padded below to 001234.
    const qint64 grosze = qRound64(value * 100.0);
    QString nip = receiverNip;
    nip.remove(QRegularExpression(QStringLiteral("\\D")));
    // A NIP without exactly ten digits is left out and the text then begins with the separator;
    // this is no error.
    if (nip.size() != 10)
        nip.clear();
    return nip + u"|PL|" + account + u'|'
           + QStringLiteral("%1").arg(grosze, 6, 10, QLatin1Char('0')) + u'|'
           + field(receiverName, receiverLength) + u'|' + field(paymentTitle, titleLength) + u"|||";
}

QImage QrCodePayment::encode(const QString &text, int moduleSize)
{
    const QByteArray data = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits. The unique_ptr frees it on
    // each way out.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeData(int(data.size()),
                          reinterpret_cast<const unsigned char *>(data.constData()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    if (!code)
        return QImage();
    const int quiet = 4;
    // A symbol 21 modules wide at 8 pixels a module gives (21 + 8) * 8 = 232 pixels a side.
    const int side = (code->width + 2 * quiet) * moduleSize;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of a module byte holds its colour; the others carry encoder
            // details.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quiet) * moduleSize, (y + quiet) * moduleSize, moduleSize,
                                 moduleSize, Qt::black);
        }
    }
    return image;
}

QString QrCodePayment::generateQrCodePayment(const QString &accountNumber, const QString &amount,
                                             const QString &receiverName,
                                             const QString &paymentTitle,
                                             const QString &receiverNip)
{
    try {
        if (!m_configuration) {
            logError(QStringLiteral("no configuration"));
            return QString();
        }
        QString error;
        const QString text
            = transferText(receiverNip, accountNumber, amount, receiverName, paymentTitle, &error);
        if (text.isEmpty()) {
            logError(error);
            return QString();
        }
        const QImage image = encode(text);
        if (image.isNull()) {
            logError(QStringLiteral("the code could not be encoded"));
            return QString();
        }
        const QString path
            = m_configuration->getDataFolder() + QStringLiteral("qr_code_payments.png");
        QSaveFile file(path);
        // QSaveFile replaces the target only on commit, so a failed write leaves the earlier
        // picture in place.
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            logError(path + u' ' + file.errorString());
            return QString();
        }
        return path;
    } catch (const std::exception &e) {
        logError(QString::fromLocal8Bit(e.what()));
        return QString();
    }
}
