/*
 * Runs the ksef_client_cli program as a separate process in a temporary folder and checks its exit
 * codes, the files it leaves and their permissions. The fixture first writes a public-key file
 * built on the private key of the test vectors, so the tests can decrypt what the program
 * encrypts. Two further tests call KsefCrypto directly and compare verification links and KSeF
 * numbers with tables of vectors. Across the command tests, 0 means success, 1 a refused input and
 * 2 a wrong command line.
 */
#include "TestPaths.h"

#include <FakeKsefServer.h>
#include <TempDataFolder.h>

#include <KsefCrypto.h>
#include <KsefSessionClient.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString vector(const QString &name)
{
    return QStringLiteral(GARVANTO_TEST_FIXTURE_DIR "/ksef/test-vectors/") + name;
}

// A file that cannot be opened reads as empty, so a missing output shows up as a failed
// comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folder when needed. The assertion leaves only this function, so the calling test
// carries on after a failure.
void writeAll(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The helper program as the client runs it: an argument list, input, exit code.
int run(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(GARVANTO_PROGRAM_DIR "/ksef_client_cli"), arguments);
    p.write(input);
    // Gives the program the end of its input; one that reads to the end would otherwise keep
    // waiting.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    // −1 stands for a crash and cannot be mistaken for the exit codes 0, 1 and 2 that the tests
    // expect.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int mode(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Keeps the permission bits and drops the file type, so the result can be compared with 0600.
    return int(st.st_mode & 07777);
}

QString decodeQr(const QString &path)
{
    QProcess zbar;
    zbar.start("zbarimg", {"--quiet", "--raw", "-Sbinary", path});
    zbar.waitForFinished(30000);
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    // The tool ends its output with a line break that is not part of the code. Only one is cut
    // off.
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

// A working folder whose public-key file lists the test key of the vectors for both usages.
class KsefCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        work = folder.filePath("KSeF/API/");
        // Both folders end in a slash because file names are simply appended to them.
        data = folder.path() + '/';
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The certificate is made anew for each test, valid from yesterday for 30 days, but always
        // over the same private key of the vectors.
        der = TestPki::selfSignedDer(readAll(vector("session-encryption/test-rsa-private.pem")),
                                     now.addDays(-1), now.addDays(30), "vectors");
        QJsonArray list;
        for (const char *usage : {"KsefTokenEncryption", "SymmetricKeyEncryption"}) {
            // An expired entry first: the program must pick by validity, not by position.
            const QByteArray old = TestPki::selfSignedDer(TestPki::rsaKeyPem(1024), now.addDays(-60),
                                                          now.addDays(-30), "expired");
            // This entry has a different key, so a program that picked it would produce ciphers
            // that the test key cannot open.
            list.append(QJsonObject{{"certificate", QString::fromLatin1(old.toBase64())},
                                    {"validFrom", now.addDays(-60).toString(Qt::ISODate)},
                                    {"validTo", now.addDays(-30).toString(Qt::ISODate)},
                                    {"usage", QJsonArray{usage}}});
            list.append(QJsonObject{{"certificate", QString::fromLatin1(der.toBase64())},
                                    {"publicKeyId", TestPki::publicKeyId(der)},
                                    {"validFrom", now.addDays(-1).toString(Qt::ISODate)},
                                    {"validTo", now.addDays(30).toString(Qt::ISODate)},
                                    {"usage", QJsonArray{usage}}});
        }
        writeAll(work + "public_keys_test.json", QJsonDocument(list).toJson());
    }

    QByteArray privateKey() const { return readAll(vector("session-encryption/test-rsa-private.pem")); }

    TempDataFolder folder;
    QString work;
    QString data;
    QByteArray der;
};

TEST_F(KsefCli, EncryptTokenTakesTheTokenFromItsInput)
{
    const QByteArray expected = readAll(vector("session-encryption/token-with-timestamp.txt")).trimmed();
    // The vector's own cipher opens with the test key: our OAEP is KSeF's.
    EXPECT_EQ(KsefCrypto::rsaOaepDecrypt(privateKey(),
                                         readAll(vector("session-encryption/token-with-timestamp.oaep-sha256.bin")),
                                         nullptr),
              expected);
    // The token arrives on standard input with a line end, and the timestamp as an argument. The
    // line end must not get into the encrypted text.
    ASSERT_EQ(run({"encrypt-token", "--timestamp", "1767225600000", "--session_type", "test",
                   "--app_name", "GarvantoZelto", "--working_folder", work},
                  "TEST-KSEF-TOKEN-NOT-REAL\n"),
              0);
    const QByteArray cipher = QByteArray::fromBase64(readAll(work + "encrypted_token.txt"));
    // OAEP padding is random, so two ciphers of the same text differ. The result is therefore
    // decrypted and not compared with the vector's bytes.
    EXPECT_EQ(TestPki::oaepSha256Decrypt(privateKey(), cipher), expected);
    EXPECT_EQ(mode(work + "encrypted_token.txt"), 0600);
}

TEST_F(KsefCli, GenerateSessionKeyKeepsThePlainKeyForItsOwnerOnly)
{
    ASSERT_EQ(run({"generate-session-key", "--session_type", "test", "--app_name", "GarvantoZelto",
                   "--working_folder", work}),
              0);
    const QJsonObject o = QJsonDocument::fromJson(readAll(work + "session_key.json")).object();
    // Unwraps the key from the JSON file, so that it can be compared with the plain copy: 32 bytes
    // of key followed by 16 of initialization vector, 48 in all.
    const QByteArray key = TestPki::oaepSha256Decrypt(
        privateKey(), QByteArray::fromBase64(o.value("encryptedSymmetricKey").toString().toLatin1()));
    const QByteArray iv = QByteArray::fromBase64(o.value("initializationVector").toString().toLatin1());
    ASSERT_EQ(key.size(), 32);
    ASSERT_EQ(iv.size(), 16);
    EXPECT_EQ(readAll(work + "session_key.plain"), key + iv);
    // A constant works here although the certificate changes with each run, because the identifier
    // has to depend on the key alone.
    EXPECT_EQ(o.value("publicKeyId").toString(), "cpdFANzgO4E403a6WAdlVw/jihLrg6fV/V98ChQhC9c=");
    EXPECT_EQ(mode(work + "session_key.plain"), 0600);
}

TEST_F(KsefCli, EncryptInvoiceWritesTheSendRequestOfTheVectors)
{
    EXPECT_EQ(KsefCrypto::rsaOaepDecrypt(privateKey(), readAll(vector("session-encryption/aes-key.oaep-sha256.bin")),
                                         nullptr),
              readAll(vector("session-encryption/aes-key.bin")));
    const QString reference = "20250625-SO-2C3E6C8000-B675CF5D68-07";
    // Plants a session key in the layout of session_key.plain, key first and then the vector. With
    // both fixed, the encrypted invoice is the same on each run and can be compared with the
    // stored request.
    writeAll(KsefSessionClient::sessionKeyPath(work, reference),
             readAll(vector("session-encryption/aes-key.bin")) + readAll(vector("session-encryption/aes-iv.bin")));
    writeAll(data + "invoice.xml", readAll(vector("session-encryption/plain-invoice.xml")));
    ASSERT_EQ(run({"encrypt-invoice", "--invoice_filename", "invoice.xml", "--session_reference",
                   reference, "--app_name", "GarvantoZelto", "--working_folder", work,
                   "--data_folder", data}),
              0);
    // Compared as parsed objects, so the order of the fields and the white space do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(readAll(work + "encrypted_invoice.json")).object(),
              QJsonDocument::fromJson(readAll(vector("session-encryption/send-invoice-request.json"))).object());

    // A session without its key writes nothing, and the old output is not left behind
    // for the client to send: the client removes it before each run.
    QFile::remove(work + "encrypted_invoice.json");
    // The reference ends in 08, while the key was stored for the one ending in 07.
    EXPECT_EQ(run({"encrypt-invoice", "--invoice_filename", "invoice.xml", "--session_reference",
                   "20250625-SO-2C3E6C8000-B675CF5D68-08", "--app_name", "GarvantoZelto",
                   "--working_folder", work, "--data_folder", data}),
              1);
    EXPECT_FALSE(QFileInfo::exists(work + "encrypted_invoice.json"));
}

struct RefusalCase
{
    const char *name;
    QByteArray content;
};

class KsefCliRefusal : public KsefCli, public ::testing::WithParamInterface<RefusalCase>
{};

// KSeF refuses both; the program refuses them before anything is sent.
TEST_P(KsefCliRefusal, EncryptInvoiceRefuses)
{
    const QString reference = "20250625-SO-2C3E6C8000-B675CF5D68-07";
    // 48 bytes are a key and an initialization vector of the right lengths, so the refusal can
    // only come from the invoice's content.
    writeAll(KsefSessionClient::sessionKeyPath(work, reference), QByteArray(48, 'k'));
    writeAll(data + "invoice.xml", GetParam().content);
    EXPECT_EQ(run({"encrypt-invoice", "--invoice_filename", "invoice.xml", "--session_reference",
                   reference, "--app_name", "GarvantoZelto", "--working_folder", work,
                   "--data_folder", data}),
              1);
    EXPECT_FALSE(QFileInfo::exists(work + "encrypted_invoice.json"));
}

// The first file is one byte over the limit of 1,000,000. The second is tiny and is refused for
// its three leading bytes alone.
INSTANTIATE_TEST_SUITE_P(Files, KsefCliRefusal,
                         ::testing::Values(RefusalCase{"OverOneMillionBytes", QByteArray(1000001, 'x')},
                                           RefusalCase{"ByteOrderMark", QByteArray("\xEF\xBB\xBF<x/>")}),
                         [](const auto &param) { return std::string(param.param.name); });

// Code 2 is for command lines that cannot be run at all: no command, an option without its value,
// an invoice name that leads out of the data folder, an unknown command. Code 1 is left for inputs
// refused during the work.
TEST_F(KsefCli, AWrongCommandLineEndsWithCodeTwo)
{
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({"encrypt-token", "--timestamp"}), 2);
    EXPECT_EQ(run({"encrypt-invoice", "--invoice_filename", "../x.xml", "--session_reference",
                   "20250625-SO-2C3E6C8000-B675CF5D68-07", "--working_folder", work, "--data_folder", data}),
              2);
    EXPECT_EQ(run({"unknown"}), 2);
}

struct KodRow
{
    QString source;
    QString hashBase64;
    QString nip;
    QDate issueDate;
    QString link;
};

QList<KodRow> kodRows()
{
    QList<KodRow> rows;
    const QList<QByteArray> lines = readAll(vector("qr-kod1-vectors.tsv")).split('\n');
    // Starts after the heading line. Rows with fewer than eight columns, such as the empty one
    // after the last line break, are skipped.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = QString::fromUtf8(lines.at(i)).split('\t');
        if (f.size() < 8)
            continue;
        rows.append({f.at(0), f.at(3), f.at(5), QDate::fromString(f.at(6), Qt::ISODate), f.at(7).trimmed()});
    }
    return rows;
}

TEST(KsefCrypto, VerificationLinksOfTheVectors)
{
    const QList<KodRow> rows = kodRows();
    // Also guards the calls of first() below: a vector file that could not be read would give an
    // empty list.
    ASSERT_GE(rows.size(), 29);
    for (const KodRow &row : rows)
        EXPECT_EQ(KsefCrypto::verificationLink("https://qr-test.ksef.mf.gov.pl", row.nip,
                                               row.issueDate, row.hashBase64),
                  row.link)
            << row.source.toStdString();
    // A NIP of nine digits yields no link.
    EXPECT_EQ(KsefCrypto::verificationLink("https://qr-test.ksef.mf.gov.pl", "123456789",
                                           QDate(2026, 1, 5), rows.first().hashBase64),
              "");
    // The NIP has ten digits here, but the hash is cut short: the 32 bytes of a SHA-256 take 44
    // characters in Base64, not 43.
    EXPECT_EQ(KsefCrypto::verificationLink("https://qr-test.ksef.mf.gov.pl", "1234567890",
                                           QDate(2026, 1, 5), rows.first().hashBase64.left(43)),
              "");
}

TEST(KsefCrypto, KsefNumbersOfTheVectorsAndTheirChecksum)
{
    const QList<QByteArray> lines = readAll(vector("ksef-number-crc8.tsv")).split('\n');
    int checked = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = QString::fromUtf8(lines.at(i)).split('\t');
        if (f.size() < 3)
            continue;
        EXPECT_TRUE(KsefCrypto::isKsefNumber(f.at(0))) << f.at(0).toStdString();
        EXPECT_EQ(KsefCrypto::ksefNumberCrc(f.at(1)), f.at(2));
        QString wrong = f.at(0);
        // Changes the last character to one that surely differs, 0 to 1 and anything else to 0, so
        // the checksum no longer fits the rest.
        wrong[wrong.size() - 1] = wrong.endsWith('0') ? '1' : '0';
        EXPECT_FALSE(KsefCrypto::isKsefNumber(wrong));
        ++checked;
    }
    // Without the exact count, an unreadable vector file would let the loop pass with nothing
    // checked.
    EXPECT_EQ(checked, 3);
    EXPECT_FALSE(KsefCrypto::isKsefNumber("5265877635-20250826-0100001af629-AF"));
    EXPECT_FALSE(KsefCrypto::isKsefNumber(""));
}

TEST_F(KsefCli, SaveKsefQrCodeDrawsTheLinkOfTheVectors)
{
    // The picture is read back with an outside program; where that is missing, the test is skipped
    // and does not fail.
    if (QProcess::execute("zbarimg", {"--version"}) != 0)
        GTEST_SKIP() << "zbarimg is not installed";
    const QList<KodRow> rows = kodRows();
    for (int i : {0, 1, 2, 3, 10}) {
        const KodRow &row = rows.at(i);
        // The command takes the date as day-month-year, while the vectors hold it in ISO form.
        ASSERT_EQ(run({"save-ksef-qr-code", "--invoice_hash", row.hashBase64, "--nip", row.nip,
                       "--date_of_issue", row.issueDate.toString("dd-MM-yyyy"), "--session_type",
                       "test", "--app_name", "GarvantoZelto", "--data_folder", data}),
                  0);
        EXPECT_EQ(decodeQr(data + "qr_code_ksef.png"), row.link) << row.source.toStdString();
    }
    // A hash that is none leaves no picture, not the previous invoice's.
    EXPECT_EQ(run({"save-ksef-qr-code", "--invoice_hash", "xyz", "--nip", "1234567890",
                   "--date_of_issue", "05-01-2026", "--session_type", "test", "--app_name",
                   "GarvantoZelto", "--data_folder", data}),
              1);
    // The loop above has left a picture in this place, so the refused run has to remove it itself.
    EXPECT_FALSE(QFileInfo::exists(data + "qr_code_ksef.png"));
}

} // namespace
