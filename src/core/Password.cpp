/*
 * Keeps the start-up password as a salted hash in one file and checks entries against it.
 * PasswordSet::accept tests the entry, hashes it with a fresh salt and hands one line of text to
 * writeSecretFile; PasswordValidate::accept reads that line back through parseStoredHash, repeats
 * the hash with the stored salt and count, and compares. Writer and parser must therefore agree on
 * the form of the line. The pause after a wrong entry is one value shared by the whole process.
 */
#include "Password.h"

#include "Files.h"
#include "ILogging.h"
#include "MessageCatalogue.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Counted in UTF-16 units by text.size(), both ends included. PasswordSet::getPrompt spells the
// same range out in its text, so the two change together.
constexpr int kMinLength = 7;
constexpr int kMaxLength = 30;

// Entry numbers of the message catalogue, passed to showNumberedMessage; they have to match the
// entries there.
constexpr int kMessageWrongLength = 7;
constexpr int kMessageOnlyLetters = 8;
constexpr int kMessageCannotStore = 9;
constexpr int kMessageWrongPassword = 10;
constexpr int kMessageCannotRemove = 11;

// The stored form: "pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash in base64.
constexpr char kScheme[] = "pbkdf2-sha256";
// Used for new hashes only. Checking takes the count from the file, so a change here leaves files
// already written usable.
constexpr int kIterations = 200000;
constexpr int kSaltBytes = 16;
// Changing this makes parseStoredHash refuse the files already written, as it demands exactly this
// length.
constexpr int kHashBytes = 32;
// The count read back from a file is bounded, so a damaged file cannot stall the start.
constexpr int kMaxIterations = 10000000;
// A hash line is about a hundred bytes; anything much longer is not ours.
constexpr qint64 kMaxFileBytes = 512;

// Hands out a reference, so that setPasswordRetryDelay can assign to the same value that
// waitBeforeNextTry reads.
int &retryDelayMs()
{
    static int delay = 1000;
    return delay;
}

bool isAsciiLetter(QChar ch)
{
    // Compares code units directly because QChar::isLetter would also take letters such as U+0142,
    // which lies outside both ranges here.
    const char16_t c = ch.unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Derives kHashBytes bytes from the UTF-8 form of the password. The same password, salt and count
// give the same bytes, which is what the check relies on. Empty when OpenSSL reports a failure.
std::optional<QByteArray> pbkdf2(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray bytes = password.toUtf8();
    QByteArray hash(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(hash.size()),
                          reinterpret_cast<unsigned char *>(hash.data()))
        != 1)
        return std::nullopt;
    return hash;
}

// The three variable parts of the line, decoded. The count of 0 is a mere starting value:
// parseStoredHash lets nothing below 1 out.
struct StoredHash
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<StoredHash> parseStoredHash(const QByteArray &content)
{
    // Base64 has no dollar sign, so a sound line splits into exactly four parts. With a salt of 16
    // bytes and a hash of 32 it has 13 + 1 + 6 + 1 + 24 + 1 + 44 = 90 characters.
    const QList<QByteArray> parts = content.trimmed().split('$');
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    bool ok = false;
    StoredHash stored;
    stored.iterations = parts[1].toInt(&ok);
    if (!ok || stored.iterations < 1 || stored.iterations > kMaxIterations)
        return std::nullopt;
    const auto salt
        = QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
    const auto hash
        = QByteArray::fromBase64Encoding(parts[3], QByteArray::AbortOnBase64DecodingErrors);
    // The salt may have any length from 8 bytes up, but the hash must have exactly kHashBytes,
    // because the comparison in PasswordValidate::accept reads that many bytes without a further
    // test.
    if (!salt || !hash || salt.decoded.size() < 8 || hash.decoded.size() != kHashBytes)
        return std::nullopt;
    stored.salt = salt.decoded;
    stored.hash = hash.decoded;
    return stored;
}

// Replaces the file by the content through a temporary file of mode 0600 in the same
// folder, renamed into place: the secret is never readable by others, not even for a
// moment, and a crash never leaves half a file. An empty text on success, else the reason.
QString writeSecretFile(const QString &path, const QByteArray &content)
{
    // mkstemp overwrites the six X characters in this buffer with the name it chose, so the buffer
    // must be writable and is the name to use from here on.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data()); // creates the file with mode 0600
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const char *data = content.constData();
    qsizetype left = content.size();
    QString reason;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; a call
    // interrupted by a signal is simply repeated.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            reason = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
        data += written;
        left -= written;
    }
    // The data must reach the disk before the rename, or a power loss could leave the final name
    // on an empty file. The first failure is the one reported, yet the descriptor is closed in
    // either case.
    if (reason.isEmpty() && ::fsync(fd) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (::close(fd) != 0 && reason.isEmpty())
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (reason.isEmpty()
        && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    // After any failure the temporary file goes away, and the file under the final name is still
    // the earlier one.
    if (!reason.isEmpty())
        ::unlink(temporary.constData());
    return reason;
}

// Keeps windows painted during the pause but lets no key or click through, so the
// next try really comes only after it.
void waitBeforeNextTry()
{
    const int delay = retryDelayMs();
    if (delay <= 0)
        return;
    // Without an application object or outside its thread there are no windows to keep painted, so
    // a plain sleep will do.
    if (!QCoreApplication::instance() || QThread::currentThread() != qApp->thread()) {
        QThread::msleep(delay);
        return;
    }
    QElapsedTimer elapsed;
    elapsed.start();
    QEventLoop loop;
    QTimer::singleShot(delay, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop can end early, for instance when the application quits. If it ends after 300 of
    // 1000 ms, the remaining 700 are slept.
    if (elapsed.elapsed() < delay)
        QThread::msleep(delay - elapsed.elapsed());
}

} // namespace

APassword::APassword(const QString &passwordFilePath, ILogging *logger)
    : m_passwordFilePath(passwordFilePath)
    , m_logger(logger)
{}

// The object must come from new, as in createPassword, and must not be touched after this call.
void APassword::release()
{
    delete this;
}

QString APassword::getCaption() const
{
    return QStringLiteral("Hasło");
}

int APassword::getMaxLength() const
{
    return kMaxLength;
}

bool APassword::isPasswordMode() const
{
    return true;
}

bool APassword::isSet() const
{
    return QFileInfo::exists(m_passwordFilePath);
}

// Success is judged by the file being gone, so removing a password that was never set also returns
// true.
bool APassword::remove()
{
    deleteFileIfExists(m_passwordFilePath);
    if (QFileInfo::exists(m_passwordFilePath)) {
        showNumberedMessage(kMessageCannotRemove);
        return false;
    }
    return true;
}

QString PasswordSet::getPrompt() const
{
    return QStringLiteral("Wprowadź hasło (7 do 30 znaków):");
}

bool PasswordSet::accept(const QString &text)
{
    // Length first: a short entry with Polish letters is told about its length.
    if (text.size() < kMinLength || text.size() > kMaxLength) {
        showNumberedMessage(kMessageWrongLength);
        return false;
    }
    for (QChar ch : text) {
        if (!isAsciiLetter(ch)) {
            showNumberedMessage(kMessageOnlyLetters);
            return false;
        }
    }

    // The buffer holds arbitrary bytes until RAND_bytes fills it. If that fails, no hash is made
    // from it and the empty `hash` leads to the same error path as a failed derivation.
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    std::optional<QByteArray> hash;
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), int(salt.size())) == 1)
        hash = pbkdf2(text, salt, kIterations);
    if (!hash) {
        if (logger())
            logger()->error(QStringLiteral("PasswordSet::accept the password hash cannot be made"));
        showNumberedMessage(kMessageCannotStore);
        return false;
    }
    const QByteArray content = QByteArray(kScheme) + '$' + QByteArray::number(kIterations) + '$'
                               + salt.toBase64() + '$' + hash->toBase64();
    const QString reason = writeSecretFile(passwordFilePath(), content);
    if (!reason.isEmpty() && logger())
        logger()->error(QStringLiteral("PasswordSet::accept ") + reason);
    if (!reason.isEmpty() || !QFileInfo::exists(passwordFilePath())) {
        showNumberedMessage(kMessageCannotStore);
        return false;
    }
    return true;
}

QString PasswordValidate::getPrompt() const
{
    return QStringLiteral("Wprowadź hasło:");
}

// Three outcomes: a matching hash accepts; a file that exists but gives no hash is reported as
// damaged, without the pause; a mismatch, a failed derivation or a missing file ends in the pause
// and the wrong-password message.
bool PasswordValidate::accept(const QString &text)
{
    QFile file(passwordFilePath());
    std::optional<StoredHash> stored;
    if (file.open(QIODevice::ReadOnly))
        stored = parseStoredHash(file.read(kMaxFileBytes));
    if (stored) {
        const std::optional<QByteArray> hash = pbkdf2(text, stored->salt, stored->iterations);
        // CRYPTO_memcmp takes the same time wherever the first difference lies, so the duration
        // does not tell how much of the hash matched.
        if (hash && CRYPTO_memcmp(hash->constData(), stored->hash.constData(), kHashBytes) == 0)
            return true;
    } else if (file.exists()) {
        // A file we cannot read as a hash accepts nothing: telling the user the password
        // is wrong would have them guess for ever.
        const QString damage = passwordFileDamage(passwordFilePath());
        // passwordFileDamage reads the file anew and may find nothing if it has changed meanwhile;
        // the error text of the first attempt then stands in.
        reportDamagedPasswordFile(passwordFilePath(),
                                  damage.isEmpty() ? file.errorString() : damage, logger());
        return false;
    }
    waitBeforeNextTry();
    showNumberedMessage(kMessageWrongPassword);
    return false;
}

// The object keeps the bare logger pointer, so a logger that is passed must outlive it; null turns
// logging off.
ReleasePtr<IPassword> createPassword(int kind, const QString &passwordFilePath, ILogging *logger)
{
    switch (kind) {
    case PasswordKindSet:
        return ReleasePtr<IPassword>(new PasswordSet(passwordFilePath, logger));
    case PasswordKindValidate:
        return ReleasePtr<IPassword>(new PasswordValidate(passwordFilePath, logger));
    default:
        return nullptr;
    }
}

// Zero or a negative value switches the pause off, since waitBeforeNextTry then returns at once.
int setPasswordRetryDelay(int milliseconds)
{
    const int previous = retryDelayMs();
    retryDelayMs() = milliseconds;
    return previous;
}

QString passwordFileDamage(const QString &passwordFilePath)
{
    // exists() follows links, so a link to a missing target looks absent; the isSymLink test keeps
    // it from passing as no file, and isFile then reports it.
    const QFileInfo info(passwordFilePath);
    if (!info.exists() && !info.isSymLink())
        return QString();
    if (!info.isFile())
        return QStringLiteral("to nie jest zwykły plik");
    QFile file(passwordFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("nie można go odczytać (") + file.errorString() + QLatin1Char(')');
    if (!parseStoredHash(file.read(kMaxFileBytes)))
        return QStringLiteral("jego treść nie jest zapisem hasła tego programu");
    return QString();
}

// `damage` is placed after a dash in the user's text, so it has to read as a continuation, as the
// fragments from passwordFileDamage do. Without a logger the box is still shown.
void reportDamagedPasswordFile(const QString &passwordFilePath, const QString &damage,
                               ILogging *logger)
{
    if (logger)
        logger->error(QStringLiteral("PasswordValidate the password file ") + passwordFilePath
                      + QStringLiteral(" is damaged: ") + damage);
    showMessageBox(mtError,
                   QStringLiteral("Plik hasła startowego jest uszkodzony, więc hasła nie można "
                                  "sprawdzić.\nPlik: \u201E")
                       + passwordFilePath + QStringLiteral("\u201D \u2014 ") + damage
                       + QStringLiteral("\nAby uruchomić program, usuń ten plik (program "
                                        "uruchomi się wtedy bez hasła), a następnie ustaw "
                                        "hasło na nowo w zakładce Ustawienia."));
}
