/*
 * Makes RSA keys and X.509 certificates with OpenSSL and does the RSA and AES operations the tests
 * need. Keys and certificates pass between the public functions as PEM or DER bytes and are parsed
 * again where they are used, so callers handle no OpenSSL object. The certificate builders share
 * one path: newCertificate fills the common fields, the caller sets the issuer name and any
 * extensions, and signing comes last because the signature covers them all. Unreadable PEM throws,
 * while a failed decryption gives empty bytes.
 */
#include "TestPki.h"

#include <QCryptographicHash>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace TestPki {

namespace {

// Turns an OpenSSL free function into a deleter type, so the object is released on early returns
// and exceptions too.
template<typename T, void (*F)(T *)>
struct Free
{
    void operator()(T *p) const { F(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY, EVP_PKEY_free>>;
using Cert = std::unique_ptr<X509, Free<X509, X509_free>>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, Free<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;

QByteArray bioText(BIO *bio)
{
    char *data = nullptr;
    // This yields a pointer into the BIO's own memory, so the bytes are copied out here, before
    // the caller frees the BIO.
    const long n = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(n));
}

Pkey readKey(const QByteArray &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    // Freed before the check below, so the exception leaves no BIO behind.
    BIO_free(bio);
    if (!key)
        throw std::runtime_error("TestPki: unreadable key");
    return key;
}

Cert readCert(const QByteArray &pem)
{
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    Cert cert(PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    if (!cert)
        throw std::runtime_error("TestPki: unreadable certificate");
    return cert;
}

QByteArray certPem(X509 *cert)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    const QByteArray out = bioText(bio);
    BIO_free(bio);
    return out;
}

// Adds one extension written in OpenSSL's configuration syntax, where a leading "critical," sets
// the critical flag. The subject's public key must already be set, because the value "hash" is
// computed from it.
void addExtension(X509 *cert, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("TestPki: bad extension");
    // The certificate takes a copy, so the extension made here is still ours to free; -1 appends
    // it at the end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert newCertificate(EVP_PKEY *key, const QString &commonName, const QDateTime &from,
                    const QDateTime &to, long serial)
{
    Cert cert(X509_new());
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    ASN1_TIME_set(X509_getm_notBefore(cert.get()), time_t(from.toSecsSinceEpoch()));
    ASN1_TIME_set(X509_getm_notAfter(cert.get()), time_t(to.toSecsSinceEpoch()));
    X509_set_pubkey(cert.get(), key);
    // Points into the certificate, so the entry added below lands there directly and the name must
    // not be freed.
    X509_NAME *name = X509_get_subject_name(cert.get());
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0);
    return cert;
}

long nextSerial()
{
    // Counts up for the life of the process, the first certificate getting 1001, so certificates
    // of one issuer do not share a serial number.
    static long serial = 1000;
    return ++serial;
}

} // namespace

QByteArray rsaKeyPem(int bits)
{
    Pkey key(EVP_RSA_gen(unsigned(bits)));
    BIO *bio = BIO_new(BIO_s_mem());
    // No cipher is given, so the PEM is unencrypted and readKey needs no password.
    PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    const QByteArray out = bioText(bio);
    BIO_free(bio);
    return out;
}

Credential certificateAuthority()
{
    Credential ca;
    ca.privateKeyPem = rsaKeyPem();
    Pkey key = readKey(ca.privateKeyPem);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Cert cert = newCertificate(key.get(), QStringLiteral("Garvanto test CA"), now.addSecs(-3600),
                               now.addDays(365), nextSerial());
    // Issuer and subject are the same name, and the key that signs below is the certificate's own,
    // which makes this a root.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    // Verifiers accept a certificate as an issuer by these two extensions: it must be a CA and its
    // key must be allowed to sign certificates.
    addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    X509_sign(cert.get(), key.get(), EVP_sha256());
    ca.certificatePem = certPem(cert.get());
    return ca;
}

Credential serverCertificate(const Credential &authority, const QStringList &names)
{
    Credential server;
    server.privateKeyPem = rsaKeyPem();
    Pkey key = readKey(server.privateKeyPem);
    Pkey caKey = readKey(authority.privateKeyPem);
    Cert caCert = readCert(authority.certificatePem);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Cert cert = newCertificate(key.get(), names.value(0), now.addSecs(-3600), now.addDays(30),
                               nextSerial());
    // Chain building matches this name against the authority's subject, so it is taken from the
    // authority's certificate, not written again.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
    QStringList alt;
    for (const QString &n : names) {
        const bool ip = !n.isEmpty() && (n.at(0).isDigit() || n.contains(QLatin1Char(':')));
        alt << (ip ? QStringLiteral("IP:") : QStringLiteral("DNS:")) + n;
    }
    addExtension(cert.get(), caCert.get(), NID_subject_alt_name, alt.join(QLatin1Char(',')).toLatin1().constData());
    addExtension(cert.get(), caCert.get(), NID_basic_constraints, "CA:FALSE");
    addExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth");
    // Signed with the authority's key, not the server's own, so a client that trusts the authority
    // can verify it.
    X509_sign(cert.get(), caKey.get(), EVP_sha256());
    server.certificatePem = certPem(cert.get());
    return server;
}

QByteArray selfSignedDer(const QByteArray &privateKeyPem, const QDateTime &validFrom,
                         const QDateTime &validTo, const QString &commonName)
{
    Pkey key = readKey(privateKeyPem);
    Cert cert = newCertificate(key.get(), commonName, validFrom, validTo, nextSerial());
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    X509_sign(cert.get(), key.get(), EVP_sha256());
    // With a null pointer i2d_X509 allocates the buffer itself, which is why it is copied and then
    // released with OPENSSL_free.
    unsigned char *der = nullptr;
    const int n = i2d_X509(cert.get(), &der);
    const QByteArray out(reinterpret_cast<const char *>(der), n);
    OPENSSL_free(der);
    return out;
}

QByteArray oaepSha256Decrypt(const QByteArray &privateKeyPem, const QByteArray &cipher)
{
    Pkey key = readKey(privateKeyPem);
    PkeyCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t n = 0;
    // OpenSSL reports failure here as zero or a negative number, hence the <= 0 tests. The last
    // call has no output buffer and only asks for the largest possible size.
    if (EVP_PKEY_decrypt_init(ctx.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) <= 0
        || EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) <= 0
        || EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) <= 0
        || EVP_PKEY_decrypt(ctx.get(), nullptr, &n,
                            reinterpret_cast<const unsigned char *>(cipher.constData()),
                            size_t(cipher.size()))
               <= 0)
        return {};
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n,
                         reinterpret_cast<const unsigned char *>(cipher.constData()),
                         size_t(cipher.size()))
        <= 0)
        return {};
    // The second call sets the true length: with a 2048-bit key the buffer has 256 bytes, and a
    // 32-byte secret leaves 32.
    out.truncate(qsizetype(n));
    return out;
}

QByteArray encryptWithCertificate(const QByteArray &certificateDer, const QByteArray &plain,
                                  Padding padding)
{
    // d2i_X509 moves the pointer it is given past the bytes read, so it gets a local one.
    const auto *p = reinterpret_cast<const unsigned char *>(certificateDer.constData());
    Cert cert(d2i_X509(nullptr, &p, long(certificateDer.size())));
    Pkey key(X509_get_pubkey(cert.get()));
    PkeyCtx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    EVP_PKEY_encrypt_init(ctx.get());
    if (padding == Padding::Pkcs1v15) {
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
    } else {
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING);
        // One digest serves both OAEP and MGF1, so OaepSha1 differs in both from what
        // oaepSha256Decrypt expects.
        const EVP_MD *md = padding == Padding::OaepSha1 ? EVP_sha1() : EVP_sha256();
        EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), md);
        EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), md);
    }
    size_t n = 0;
    EVP_PKEY_encrypt(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char *>(plain.constData()),
                     size_t(plain.size()));
    QByteArray out(qsizetype(n), Qt::Uninitialized);
    EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n,
                     reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()));
    out.truncate(qsizetype(n));
    return out;
}

namespace {

QByteArray aes(bool encrypt, const QByteArray &key, const QByteArray &iv, const QByteArray &in,
               bool *ok)
{
    if (ok)
        *ok = false;
    // The cipher reads exactly 32 key bytes and 16 IV bytes through bare pointers, so shorter
    // arrays would be read past their end.
    if (key.size() != 32 || iv.size() != 16)
        return {};
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // Padding adds 1 to 16 bytes, so 32 spare bytes are enough. Encrypting 20 bytes reserves 52:
    // the update writes 16, the final step 16 more, and the result is cut to 32.
    QByteArray out(in.size() + 32, Qt::Uninitialized);
    int n = 0;
    int total = 0;
    bool good = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                                  reinterpret_cast<const unsigned char *>(key.constData()),
                                  reinterpret_cast<const unsigned char *>(iv.constData()),
                                  encrypt ? 1 : 0)
                    == 1
                && EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &n,
                                    reinterpret_cast<const unsigned char *>(in.constData()),
                                    int(in.size()))
                       == 1;
    total = n;
    // When decrypting, this step checks the padding, and a wrong key normally shows up here.
    good = good
           && EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char *>(out.data()) + total, &n)
                  == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!good)
        return {};
    out.truncate(total + n);
    // Lets a caller tell a successfully decrypted empty text from a failure, as both return empty
    // bytes.
    if (ok)
        *ok = true;
    return out;
}

} // namespace

QByteArray aesDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher,
                      bool *ok)
{
    return aes(false, key, iv, cipher, ok);
}

QByteArray aesEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain)
{
    // No flag is needed: padding makes even an empty text 16 bytes long, so an empty result can
    // only mean failure.
    return aes(true, key, iv, plain, nullptr);
}

QString publicKeyId(const QByteArray &certificateDer)
{
    const auto *p = reinterpret_cast<const unsigned char *>(certificateDer.constData());
    Cert cert(d2i_X509(nullptr, &p, long(certificateDer.size())));
    if (!cert)
        return {};
    unsigned char *der = nullptr;
    // Only the public key structure is hashed, not the whole certificate, so two certificates of
    // the same key get the same id. The 32-byte hash becomes 44 Base64 characters.
    const int n = i2d_X509_PUBKEY(X509_get_X509_PUBKEY(cert.get()), &der);
    const QByteArray spki(reinterpret_cast<const char *>(der), n);
    OPENSSL_free(der);
    return QString::fromLatin1(
        QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64());
}

} // namespace TestPki
