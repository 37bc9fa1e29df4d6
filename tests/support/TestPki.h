#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Keys and certificates made by the tests themselves: a certificate authority that the
// client trusts through its CA-file setting, server certificates it issues, and self-signed
// certificates that stand for KSeF's public-key certificates.
namespace TestPki {

struct Credential
{
    QByteArray certificatePem;
    QByteArray privateKeyPem;
};

// A fresh RSA key in PEM (PKCS#8).
QByteArray rsaKeyPem(int bits = 2048);
// A certificate authority valid from an hour ago for a year.
Credential certificateAuthority();
// A server certificate issued by the authority for the names (an IP address or a DNS name
// each; the first is also the common name).
Credential serverCertificate(const Credential &authority, const QStringList &names);
// A self-signed certificate in DER of the key, valid between the two moments.
QByteArray selfSignedDer(const QByteArray &privateKeyPem, const QDateTime &validFrom,
                         const QDateTime &validTo, const QString &commonName);

// RSA decryption of a cipher with a PEM key: OAEP with SHA-256/MGF1-SHA-256 only (what KSeF
// accepts); empty when the cipher was made any other way.
QByteArray oaepSha256Decrypt(const QByteArray &privateKeyPem, const QByteArray &cipher);
// The wrong kinds the fake refuses, for tests of its strictness.
enum class Padding { OaepSha256, OaepSha1, Pkcs1v15 };
QByteArray encryptWithCertificate(const QByteArray &certificateDer, const QByteArray &plain,
                                  Padding padding);
// AES-256-CBC/PKCS#7 decryption; empty on a wrong key or padding.
QByteArray aesDecrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &cipher,
                      bool *ok);
// AES-256-CBC/PKCS#7 encryption.
QByteArray aesEncrypt(const QByteArray &key, const QByteArray &iv, const QByteArray &plain);
// Base64 SHA-256 of SubjectPublicKeyInfo of a DER certificate.
QString publicKeyId(const QByteArray &certificateDer);

} // namespace TestPki
