/*
 * Gives the KSeF code its cryptography over OpenSSL and Qt, with strict checks and readers for the
 * texts KSeF uses. For RSA, the certificate list is parsed, one entry is selected by usage and
 * moment, and its DER bytes go to the encryption; AES works with a key and IV the caller supplies.
 * Calls keep no state between them except compiled patterns and OpenSSL's error queue, which
 * setError turns into text. Failure comes back as an empty or null result or false, with a reason
 * where the function takes an error pointer.
 */
#include "KsefCrypto.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

namespace KsefCrypto {

namespace {

// These deleters let unique_ptr release OpenSSL objects, so the early returns below need no
// cleanup of their own.
struct PkeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};
struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
struct X509Free
{
    void operator()(X509 *x) const { X509_free(x); }
};
struct BioFree
{
    void operator()(BIO *b) const { BIO_free(b); }
};

using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

void setError(QString *error, const QString &text)
{
    if (!error)
        return;
    // Takes the oldest queued error, usually the root cause, and the clearing below drops the rest
    // so that a later failure does not report a stale reason.
    const unsigned long code = ERR_get_error();
    QString reason = text;
    if (code != 0) {
        char buffer[256] = {};
        ERR_error_string_n(code, buffer, sizeof buffer);
        reason += QStringLiteral(" (") + QString::fromLatin1(buffer) + QLatin1Char(')');
    }
    ERR_clear_error();
    *error = reason;
}

std::unique_ptr<X509, X509Free> certificateOf(const QByteArray &der)
{
    // d2i_X509 moves the pointer it is given past the bytes it read, hence a local copy. Bytes
    // that are no certificate give null.
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    return std::unique_ptr<X509, X509Free>(d2i_X509(nullptr, &p, long(der.size())));
}

// OAEP exactly as KSeF asks: SHA-256 for the label hash and for MGF1.
bool setOaep(EVP_PKEY_CTX *ctx)
{
    // The padding mode has to come first: OpenSSL refuses the OAEP digest while another padding is
    // set. The context must already be initialised for encryption or decryption. Failures can be
    // zero or negative, so each call is tested with > 0.
    return EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING) > 0
           && EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha256()) > 0
           && EVP_PKEY_CTX_set_rsa_mgf1_md(ctx, EVP_sha256()) > 0;
}

QByteArray aesRun(bool encrypt, const QByteArray &key, const QByteArray &iv,
                  const QByteArray &input, QString *error)
{
    // OpenSSL reads 32 and 16 bytes from the bare pointers without knowing the array sizes, so a
    // shorter array would be read past its end.
    if (key.size() != 32 || iv.size() != 16) {
        setError(error, QStringLiteral("AES-256-CBC needs a 32-byte key and a 16-byte IV"));
        return {};
    }
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                             reinterpret_cast<const unsigned char *>(key.constData()),
                             reinterpret_cast<const unsigned char *>(iv.constData()),
                             encrypt ? 1 : 0)
               != 1) {
        setError(error, QStringLiteral("AES-256-CBC could not be set up"));
        return {};
    }
    // Padding adds 1 to 16 bytes, so 32 spare bytes are enough: 16 bytes of input encrypt to 32 in
    // a buffer of 48, and empty input still gives one block of 16.
    QByteArray out(input.size() + 32, Qt::Uninitialized);
    int n = 0;
    int total = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n,
                         reinterpret_cast<const unsigned char *>(input.constData()),
                         int(input.size()))
        != 1) {
        setError(error, QStringLiteral("AES-256-CBC failed"));
        return {};
    }
    total = n;
    // The last block is written after what the update produced, and n is overwritten with its
    // size, which is why total is kept apart. When decrypting, this step also checks and strips
    // the padding.
    if (EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &n)
        != 1) {
        setError(error, encrypt ? QStringLiteral("AES-256-CBC failed")
                                : QStringLiteral("AES-256-CBC: wrong key or padding"));
        return {};
    }
    total += n;
    out.truncate(total);
    return out;
}

} // namespace

// Entries that cannot be used are skipped, and only a document that is no array fails. True can
// therefore come with an empty list, which selectCertificate answers with null.
bool parsePublicKeyCertificates(const QByteArray &json, QList<PublicKeyCertificate> *out,
                                QString *error)
{
    out->clear();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isArray()) {
        if (error)
            *error = QStringLiteral("the public-key certificates are no JSON array");
        return false;
    }
    const QJsonArray array = doc.array();
    for (const QJsonValue &entry : array) {
        const QJsonObject o = entry.toObject();
        PublicKeyCertificate c;
        c.certificateDer = QByteArray::fromBase64(o.value(QLatin1String("certificate")).toString().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
        c.publicKeyId = o.value(QLatin1String("publicKeyId")).toString();
        c.validFrom = parseKsefDateTime(o.value(QLatin1String("validFrom")).toString());
        c.validTo = parseKsefDateTime(o.value(QLatin1String("validTo")).toString());
        for (const QJsonValue &u : o.value(QLatin1String("usage")).toArray())
            c.usage << u.toString();
        // Malformed base64 decodes to an empty array and an unreadable date to an invalid one, so
        // both end here. The trial parse keeps out bytes that decode but are no certificate.
        if (c.certificateDer.isEmpty() || !c.validFrom.isValid() || !c.validTo.isValid()
            || c.usage.isEmpty() || !certificateOf(c.certificateDer))
            continue;
        out->append(c);
    }
    return true;
}

// Returns a pointer into the caller's list, valid only while that list lives unchanged, or null
// when nothing fits.
const PublicKeyCertificate *selectCertificate(const QList<PublicKeyCertificate> &certificates,
                                              const QString &usage, const QDateTime &now)
{
    const PublicKeyCertificate *best = nullptr;
    for (const PublicKeyCertificate &c : certificates) {
        // Validity includes its start and excludes its end: a certificate whose validTo equals now
        // is already out. Of those left, the one that ends last wins, and on a tie the earlier in
        // the list stays.
        if (!c.usage.contains(usage) || c.validFrom > now || c.validTo <= now)
            continue;
        if (!best || c.validTo > best->validTo)
            best = &c;
    }
    return best;
}

// Padding limits the input to the key size less 66 bytes (two SHA-256 hashes and 2): 190 bytes for
// a 2048-bit key. It is also random, so equal inputs give different results.
QByteArray rsaOaepEncrypt(const QByteArray &certificateDer, const QByteArray &plain,
                          QString *error)
{
    const auto certificate = certificateOf(certificateDer);
    if (!certificate) {
        setError(error, QStringLiteral("the certificate cannot be read"));
        return {};
    }
    Pkey key(X509_get_pubkey(certificate.get()));
    PkeyCtx ctx(key ? EVP_PKEY_CTX_new(key.get(), nullptr) : nullptr);
    size_t length = 0;
    // The call with a null output only asks for the buffer size; the second call does the work and
    // sets the real length.
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 || !setOaep(ctx.get())
        || EVP_PKEY_encrypt(ctx.get(), nullptr, &length,
                            reinterpret_cast<const unsigned char *>(plain.constData()),
                            size_t(plain.size()))
               <= 0) {
        setError(error, QStringLiteral("RSA-OAEP could not be set up"));
        return {};
    }
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
                         reinterpret_cast<const unsigned char *>(plain.constData()),
                         size_t(plain.size()))
        <= 0) {
        setError(error, QStringLiteral("RSA-OAEP encryption failed"));
        return {};
    }
    out.truncate(qsizetype(length));
    return out;
}

QByteArray rsaOaepDecrypt(const QByteArray &privateKeyPem, const QByteArray &cipher,
                          QString *error)
{
    // The BIO reads the PEM bytes in place without copying, so privateKeyPem must stay unchanged
    // until the key is read.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(privateKeyPem.constData(),
                                                      int(privateKeyPem.size())));
    Pkey key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    PkeyCtx ctx(key ? EVP_PKEY_CTX_new(key.get(), nullptr) : nullptr);
    size_t length = 0;
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 || !setOaep(ctx.get())
        || EVP_PKEY_decrypt(ctx.get(), nullptr, &length,
                            reinterpret_cast<const unsigned char *>(cipher.constData()),
                            size_t(cipher.size()))
               <= 0) {
        setError(error, QStringLiteral("RSA-OAEP could not be set up"));
        return {};
    }
    QByteArray out(qsizetype(length), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length,
                         reinterpret_cast<const unsigned char *>(cipher.constData()),
                         size_t(cipher.size()))
        <= 0) {
        setError(error, QStringLiteral("RSA-OAEP decryption failed"));
        return {};
    }
    // The size asked for first is an upper bound, so this cut matters: with a 2048-bit key a
    // 32-byte secret comes out of a larger buffer whose remainder is uninitialised.
    out.truncate(qsizetype(length));
    return out;
}

QByteArray aes256CbcEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain,
                            QString *error)
{
    return aesRun(true, key, iv, plain, error);
}

QByteArray aes256CbcDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher,
                            QString *error)
{
    return aesRun(false, key, iv, cipher, error);
}

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // A failed generator gives an empty array, so callers must check the size before using the
    // bytes as a key or IV.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        return {};
    return out;
}

// The identifier is the base64 SHA-256 of the certificate's public-key structure alone, so two
// certificates over the same key share it.
QString publicKeyIdOf(const QByteArray &certificateDer)
{
    const auto certificate = certificateOf(certificateDer);
    if (!certificate)
        return {};
    // With a null pointer OpenSSL allocates the output itself. The QByteArray copies it, so it can
    // be freed at once; the X509_PUBKEY still belongs to the certificate.
    unsigned char *der = nullptr;
    const int length = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(certificate.get()), &der);
    if (length <= 0)
        return {};
    const QByteArray spki(reinterpret_cast<const char *>(der), length);
    OPENSSL_free(der);
    return QString::fromLatin1(sha256(spki).toBase64());
}

bool isSha256Base64(const QString &text)
{
    // 32 bytes make 43 base64 characters and one equals sign. The pattern comes first because the
    // decoder skips foreign characters by default.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9+/]{43}=")));
    return text.size() == 44 && pattern.match(text).hasMatch()
           && QByteArray::fromBase64(text.toLatin1()).size() == 32;
}

bool isReferenceNumber(const QString &text)
{
    // One character, 34 and one more make 36; hyphens are allowed inside but not at either end,
    // and small letters are refused.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Z][0-9A-Z-]{34}[0-9A-Z]")));
    return text.size() == 36 && pattern.match(text).hasMatch();
}

// CRC-8 with polynomial 0x07, starting from zero, highest bit first, as two capital hex digits.
// The text "123456789" gives F4, and a value below 16 keeps its leading zero.
QString ksefNumberCrc(const QString &first32)
{
    const QByteArray data = first32.toLatin1();
    quint8 crc = 0;
    for (char c : data) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
    }
    return QStringLiteral("%1").arg(crc, 2, 16, QLatin1Char('0')).toUpper();
}

bool isKsefNumber(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9]{10}-[0-9]{8}-[0-9A-F]{6}-?[0-9A-F]{6}-[0-9A-F]{2}")));
    if (!pattern.match(text).hasMatch())
        return false;
    // Cuts the last hyphen and the two check digits: 35 characters leave 32, and the form with the
    // optional middle hyphen leaves 33, that hyphen counting towards the checksum.
    return ksefNumberCrc(text.left(text.size() - 3)) == text.right(2);
}

QString verificationLink(const QString &qrBase, const QString &nip, const QDate &issueDate,
                         const QString &invoiceHashBase64)
{
    static const QRegularExpression tenDigits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{10}")));
    if (!isSha256Base64(invoiceHashBase64) || !tenDigits.match(nip).hasMatch()
        || !issueDate.isValid())
        return {};
    QString base = qrBase.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The hash is encoded again in the URL alphabet, since a "/" in it would split the path: "+"
    // becomes "-", "/" becomes "_", and without the equals sign 43 characters remain.
    const QByteArray hash = QByteArray::fromBase64(invoiceHashBase64.toLatin1());
    const QByteArray url = hash.toBase64(QByteArray::Base64UrlEncoding
                                         | QByteArray::OmitTrailingEquals);
    return base + QStringLiteral("/invoice/") + nip + QLatin1Char('/')
           + issueDate.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('/')
           + QString::fromLatin1(url);
}

// Text without a zone is taken as UTC, and anything outside the pattern or no real date gives an
// invalid QDateTime, which callers test with isValid.
QDateTime parseKsefDateTime(const QString &text)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral(
        "(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2})(\\.\\d{1,9})?(Z|[+-]\\d{2}:\\d{2})?")));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    QDateTime moment = QDateTime::fromString(m.captured(1), Qt::ISODate);
    if (!moment.isValid())
        return {};
    const QString fraction = m.captured(2);
    int ms = 0;
    // Padding then cutting gives milliseconds from any number of digits: ".5" becomes "500", and
    // ".1234567" is cut to 123, not rounded.
    if (!fraction.isEmpty())
        ms = QString(fraction.mid(1) + QStringLiteral("00")).left(3).toInt();
    const QString zone = m.captured(3);
    int offsetSeconds = 0;
    if (!zone.isEmpty() && zone != QLatin1String("Z")) {
        offsetSeconds = (zone.mid(1, 2).toInt() * 60 + zone.mid(4, 2).toInt()) * 60;
        if (zone.startsWith(QLatin1Char('-')))
            offsetSeconds = -offsetSeconds;
    }
    // Only the date and time fields of moment are used, so the computer's own zone does not
    // matter. For example, 12:00:00.5+02:00 has an offset of 7200 seconds and becomes 10:00:00.500
    // UTC.
    return QDateTime(moment.date(), moment.time(), Qt::OffsetFromUTC, offsetSeconds)
        .addMSecs(ms)
        .toUTC();
}

} // namespace KsefCrypto
