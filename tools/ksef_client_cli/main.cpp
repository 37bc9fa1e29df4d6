// ksef_client_cli: the cryptography of the KSeF exchange and the verification code.
//
//   encrypt-token --timestamp <ms> --session_type <env> --app_name <app> --working_folder <dir>
//       reads the KSeF token from standard input (never from the command line) and writes
//       encrypted_token.txt: Base64 of RSA-OAEP(SHA-256, MGF1-SHA-256) of "token|ms" under the
//       KsefTokenEncryption certificate of public_keys_<env>.json that is valid now.
//   generate-session-key --session_type <env> --app_name <app> --working_folder <dir>
//       writes session_key.json (the AES-256 key encrypted under the SymmetricKeyEncryption
//       certificate, and the IV) and session_key.plain (key and IV, mode 0600).
//   encrypt-invoice --invoice_filename <name> --session_reference <ref> --app_name <app>
//                   --working_folder <dir> --data_folder <dir>
//       writes encrypted_invoice.json: the body of the send request of an online session,
//       the file encrypted with the key of session_<ref>.key.
//   save-ksef-qr-code --invoice_hash <b64> --nip <nip> --date_of_issue <dd-mm-yyyy>
//                     --session_type <env> --app_name <app> --data_folder <dir> [--qr_base <url>]
//       writes qr_code_ksef.png: the verification code (KOD I) of the invoice.
//
// Exit code 0 on success, 2 for a wrong command line, 1 for any other failure (the reason
// on standard error; it never holds a key or the token). Every output file is written
// whole, mode 0600, and only on success.

#include <KsefAddresses.h>
#include <KsefCrypto.h>
#include <KsefFiles.h>
#include <KsefQrPicture.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr qint64 kMaxInvoiceBytes = 1000000;

int fail(const QString &reason)
{
    std::fprintf(stderr, "ksef_client_cli: %s\n", reason.toLocal8Bit().constData());
    return 1;
}

int usage(const QString &reason)
{
    std::fprintf(stderr, "ksef_client_cli: %s\n", reason.toLocal8Bit().constData());
    return 2;
}

QString folder(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

bool validEnvironment(const QString &name)
{
    return name == QLatin1String("prod") || name == QLatin1String("demo")
           || name == QLatin1String("test");
}

int environmentIndex(const QString &name)
{
    return name == QLatin1String("demo") ? 1 : name == QLatin1String("test") ? 2 : 0;
}

// The certificate of that usage valid now, from the public-key file of the environment.
bool certificateFor(const QString &workingFolder, const QString &environment, const char *usage,
                    QByteArray *der, QString *error)
{
    const QString path = workingFolder + QStringLiteral("public_keys_") + environment
                         + QStringLiteral(".json");
    QByteArray content;
    if (!KsefFiles::readSmall(path, 1024 * 1024, &content, error))
        return false;
    QList<KsefCrypto::PublicKeyCertificate> certificates;
    if (!KsefCrypto::parsePublicKeyCertificates(content, &certificates, error))
        return false;
    const KsefCrypto::PublicKeyCertificate *chosen = KsefCrypto::selectCertificate(
        certificates, QLatin1String(usage), QDateTime::currentDateTimeUtc());
    if (!chosen) {
        *error = path + QStringLiteral(": no valid certificate for ") + QLatin1String(usage);
        return false;
    }
    *der = chosen->certificateDer;
    return true;
}

int encryptToken(const QMap<QString, QString> &o)
{
    const QString timestamp = o.value(QStringLiteral("timestamp"));
    const QString environment = o.value(QStringLiteral("session_type"));
    const QString work = folder(o.value(QStringLiteral("working_folder")));
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,19}")));
    if (!digits.match(timestamp).hasMatch() || !validEnvironment(environment) || work.isEmpty())
        return usage(QStringLiteral("encrypt-token needs --timestamp <ms>, --session_type and "
                                    "--working_folder"));
    std::string line;
    std::getline(std::cin, line);
    const QString token = QString::fromUtf8(line.data(), qsizetype(line.size())).trimmed();
    if (token.isEmpty())
        return fail(QStringLiteral("no KSeF token on standard input"));
    QByteArray der;
    QString error;
    if (!certificateFor(work, environment, KsefCrypto::TokenUsage, &der, &error))
        return fail(error);
    const QByteArray cipher = KsefCrypto::rsaOaepEncrypt(der, (token + QLatin1Char('|') + timestamp).toUtf8(), &error);
    if (cipher.isEmpty())
        return fail(error);
    error = KsefFiles::writeOwnerOnly(work + QStringLiteral("encrypted_token.txt"), cipher.toBase64());
    return error.isEmpty() ? 0 : fail(error);
}

int generateSessionKey(const QMap<QString, QString> &o)
{
    const QString environment = o.value(QStringLiteral("session_type"));
    const QString work = folder(o.value(QStringLiteral("working_folder")));
    if (!validEnvironment(environment) || work.isEmpty())
        return usage(QStringLiteral("generate-session-key needs --session_type and --working_folder"));
    QByteArray der;
    QString error;
    if (!certificateFor(work, environment, KsefCrypto::SymmetricKeyUsage, &der, &error))
        return fail(error);
    const QByteArray key = KsefCrypto::randomBytes(32);
    const QByteArray iv = KsefCrypto::randomBytes(16);
    if (key.size() != 32 || iv.size() != 16)
        return fail(QStringLiteral("the random generator failed"));
    const QByteArray encrypted = KsefCrypto::rsaOaepEncrypt(der, key, &error);
    if (encrypted.isEmpty())
        return fail(error);
    error = KsefFiles::writeOwnerOnly(work + QStringLiteral("session_key.plain"), key + iv);
    if (!error.isEmpty())
        return fail(error);
    QJsonObject json;
    json.insert(QStringLiteral("encryptedSymmetricKey"), QString::fromLatin1(encrypted.toBase64()));
    json.insert(QStringLiteral("initializationVector"), QString::fromLatin1(iv.toBase64()));
    json.insert(QStringLiteral("publicKeyId"), KsefCrypto::publicKeyIdOf(der));
    error = KsefFiles::writeOwnerOnly(work + QStringLiteral("session_key.json"),
                                      QJsonDocument(json).toJson(QJsonDocument::Compact));
    return error.isEmpty() ? 0 : fail(error);
}

int encryptInvoice(const QMap<QString, QString> &o)
{
    const QString name = o.value(QStringLiteral("invoice_filename"));
    const QString reference = o.value(QStringLiteral("session_reference"));
    const QString work = folder(o.value(QStringLiteral("working_folder")));
    const QString data = folder(o.value(QStringLiteral("data_folder")));
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))
        || !KsefCrypto::isReferenceNumber(reference) || work.isEmpty() || data.isEmpty())
        return usage(QStringLiteral("encrypt-invoice needs a bare --invoice_filename, a "
                                    "--session_reference, --working_folder and --data_folder"));
    QByteArray invoice;
    QString error;
    if (!KsefFiles::readSmall(data + name, kMaxInvoiceBytes, &invoice, &error))
        return fail(error + QStringLiteral(" (KSeF takes at most %1 bytes)").arg(kMaxInvoiceBytes));
    // readSmall drops a byte-order mark; KSeF refuses one, so a file that had one is refused.
    QFile raw(data + name);
    if (raw.open(QIODevice::ReadOnly) && raw.read(3) == QByteArray("\xEF\xBB\xBF"))
        return fail(data + name + QStringLiteral(": begins with a byte-order mark, which KSeF refuses"));
    QByteArray keyAndIv;
    if (!KsefFiles::readSmall(QStringLiteral("%1session_%2.key").arg(work, reference), 64, &keyAndIv, &error))
        return fail(error);
    if (keyAndIv.size() != 48)
        return fail(QStringLiteral("the session key of %1 is damaged").arg(reference));
    const QByteArray cipher = KsefCrypto::aes256CbcEncrypt(keyAndIv.left(32), keyAndIv.mid(32), invoice, &error);
    if (cipher.isEmpty())
        return fail(error);
    QJsonObject json;
    json.insert(QStringLiteral("invoiceHash"), QString::fromLatin1(KsefCrypto::sha256(invoice).toBase64()));
    json.insert(QStringLiteral("invoiceSize"), double(invoice.size()));
    json.insert(QStringLiteral("encryptedInvoiceHash"), QString::fromLatin1(KsefCrypto::sha256(cipher).toBase64()));
    json.insert(QStringLiteral("encryptedInvoiceSize"), double(cipher.size()));
    json.insert(QStringLiteral("encryptedInvoiceContent"), QString::fromLatin1(cipher.toBase64()));
    json.insert(QStringLiteral("offlineMode"), false);
    // Read by the client at once and removed after the send: not flushed to the disk.
    error = KsefFiles::writeOwnerOnly(work + QStringLiteral("encrypted_invoice.json"),
                                      QJsonDocument(json).toJson(QJsonDocument::Compact), false);
    return error.isEmpty() ? 0 : fail(error);
}

int saveQrCode(const QMap<QString, QString> &o)
{
    const QString environment = o.value(QStringLiteral("session_type"));
    const QString data = folder(o.value(QStringLiteral("data_folder")));
    const QDate date = QDate::fromString(o.value(QStringLiteral("date_of_issue")),
                                         QStringLiteral("dd-MM-yyyy"));
    if (!validEnvironment(environment) || data.isEmpty() || !date.isValid())
        return usage(QStringLiteral("save-ksef-qr-code needs --invoice_hash, --nip, "
                                    "--date_of_issue <dd-mm-yyyy>, --session_type and --data_folder"));
    QString base = o.value(QStringLiteral("qr_base"));
    if (base.isEmpty())
        base = KsefAddresses::defaultQrAddress(environmentIndex(environment));
    QString nip = o.value(QStringLiteral("nip"));
    nip.remove(QRegularExpression(QStringLiteral("[\\s-]")));
    if (nip.size() > 10 && !nip.at(0).isDigit() && !nip.at(1).isDigit())
        nip = nip.mid(2);
    // The picture of an earlier invoice never passes for this one.
    const QString path = data + QStringLiteral("qr_code_ksef.png");
    if (!KsefFiles::removeIfExists(path))
        return fail(path + QStringLiteral(" cannot be removed"));
    const QString link = KsefCrypto::verificationLink(base, nip, date, o.value(QStringLiteral("invoice_hash")));
    if (link.isEmpty())
        return fail(QStringLiteral("no verification address: the NIP must have ten digits and "
                                   "the hash be a Base64 SHA-256"));
    const QString error = saveKsefQrPicture(link, path);
    return error.isEmpty() ? 0 : fail(error);
}

} // namespace

int main(int argc, char *argv[])
{
    // No application object: nothing here needs an event loop, and the program runs once
    // for every invoice sent, so its start is part of every send.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty())
        return usage(QStringLiteral("no command"));
    QMap<QString, QString> options;
    for (int i = 1; i < args.size(); ++i) {
        if (!args.at(i).startsWith(QStringLiteral("--")) || i + 1 >= args.size())
            return usage(QStringLiteral("options come as --name value"));
        options.insert(args.at(i).mid(2), args.at(i + 1));
        ++i;
    }
    const QString command = args.first();
    if (command == QLatin1String("encrypt-token"))
        return encryptToken(options);
    if (command == QLatin1String("generate-session-key"))
        return generateSessionKey(options);
    if (command == QLatin1String("encrypt-invoice"))
        return encryptInvoice(options);
    if (command == QLatin1String("save-ksef-qr-code"))
        return saveQrCode(options);
    return usage(QStringLiteral("unknown command ") + command);
}
