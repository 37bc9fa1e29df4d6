#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The cryptography of the KSeF exchange over OpenSSL: what KSeF prescribes for the token,
// the session key and the invoice, and the checks of the values KSeF sends back. Functions
// never log and never throw; a failure gives an empty result and, where asked, the reason in
// `error` (a reason never holds key, token or plain text).
namespace KsefCrypto {

// One public-key certificate of KSeF as "security/public-key-certificates" lists it.
struct PublicKeyCertificate
{
    QByteArray certificateDer;
    QString publicKeyId;
    QDateTime validFrom;
    QDateTime validTo;
    QStringList usage;
};

constexpr const char *TokenUsage = "KsefTokenEncryption";
constexpr const char *SymmetricKeyUsage = "SymmetricKeyEncryption";

// The certificates of the reply; entries without a certificate, dates or usage are left out.
// False with the reason when the text is no JSON array.
bool parsePublicKeyCertificates(const QByteArray &json, QList<PublicKeyCertificate> *out,
                                QString *error);
// The certificate for the usage that is valid at `now` (the one valid longest when several
// are); null when none is.
const PublicKeyCertificate *selectCertificate(const QList<PublicKeyCertificate> &certificates,
                                              const QString &usage, const QDateTime &now);

// RSA-OAEP with SHA-256 and MGF1-SHA-256 under the public key of a DER certificate.
QByteArray rsaOaepEncrypt(const QByteArray &certificateDer, const QByteArray &plain,
                          QString *error);
// The reverse, with a PEM private key (the tests' fake KSeF decrypts with it).
QByteArray rsaOaepDecrypt(const QByteArray &privateKeyPem, const QByteArray &cipher,
                          QString *error);

// AES-256-CBC with PKCS#7 padding; key 32 bytes, IV 16 bytes.
QByteArray aes256CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain,
                            QString *error);
QByteArray aes256CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher,
                            QString *error);

QByteArray sha256(const QByteArray &data);
// Cryptographically strong random bytes; empty when the generator fails.
QByteArray randomBytes(int count);
// Base64 of SHA-256 of a certificate's SubjectPublicKeyInfo, as KSeF names its keys.
QString publicKeyIdOf(const QByteArray &certificateDer);

// Standard Base64 of a SHA-256 digest: 44 characters ending in "=".
bool isSha256Base64(const QString &text);
// A KSeF reference number: 36 characters of digits, capital letters and dashes.
bool isReferenceNumber(const QString &text);
// A KSeF number "NIP-YYYYMMDD-XXXXXX-XXXXXX-CC" (the dash in the middle may be missing)
// whose last two hexadecimal digits are the CRC-8 (poly 0x07, init 0) of the rest.
bool isKsefNumber(const QString &text);
// Two capital hexadecimal digits of that CRC-8 over the text.
QString ksefNumberCrc(const QString &first32);

// The KOD I verification address: qrBase + "/invoice/" + NIP + "/" + dd-MM-yyyy + "/" +
// Base64URL (no padding) of the invoice hash given in standard Base64. Empty when the hash
// is not a SHA-256 in Base64 or the NIP is not ten digits.
QString verificationLink(const QString &qrBase, const QString &nip, const QDate &issueDate,
                         const QString &invoiceHashBase64);

// The moment a KSeF expiry text names: ISO 8601 with optional fractions and zone (no zone:
// UTC); invalid when the text is no such moment.
QDateTime parseKsefDateTime(const QString &text);

} // namespace KsefCrypto
