/*
 * Keeps the register's address and the choice of environment in the ini store, and the user key in
 * a file of its own. isTestEnvironment() steers both serviceAddress() and userKey(), so address
 * and key change together. Without an ini store the production service is used and
 * setTestEnvironment() does nothing.
 */
#include "GusSettings.h"

#include <IIniFile.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kSection = QStringLiteral("GUS");
const QString kKeyFileName = QStringLiteral("gus.key");

// The key goes to a temporary file created with mode 0600 beside the target and is
// renamed into place: it is never readable by others, not even for a moment, and a
// crash never leaves half a key.
QString writeOwnerOnlyFile(const QString &path, const QByteArray &content)
{
    // mkstemp() replaces the six X characters in place, so the buffer must be writable and holds
    // the real name afterwards. Being in the target's folder keeps the rename within one file
    // system.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const char *data = content.constData();
    qsizetype left = content.size();
    QString reason;
    // write() may accept only part of the data: with 36 bytes to go and 20 written, the pointer
    // moves by 20 and 16 remain. An interrupted call is repeated.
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
    // Flushed before the rename, so the final name does not come to point at content that is not
    // yet on disk.
    if (reason.isEmpty() && ::fsync(fd) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    // The descriptor is closed even after an error, but the first reason is the one reported.
    if (::close(fd) != 0 && reason.isEmpty())
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (reason.isEmpty()
        && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    // After a failure only the temporary file goes; a key stored earlier stays in place.
    if (!reason.isEmpty())
        ::unlink(temporary.constData());
    return reason;
}

} // namespace

const QString GusSettings::ProductionAddress
    = QStringLiteral("https://wyszukiwarkaregon.stat.gov.pl");
const QString GusSettings::TestAddress
    = QStringLiteral("https://wyszukiwarkaregontest.stat.gov.pl");
const QString GusSettings::TestUserKey = QStringLiteral("abcde12345abcde12345");

GusSettings::GusSettings(IIniFile *iniFile, const QString &dataFolder)
    : m_iniFile(iniFile)
    , m_dataFolder(dataFolder)
{}

bool GusSettings::isTestEnvironment() const
{
    return m_iniFile && m_iniFile->getBool(kSection, QStringLiteral("TestEnvironment"), false);
}

void GusSettings::setTestEnvironment(bool on)
{
    if (m_iniFile)
        m_iniFile->setBool(kSection, QStringLiteral("TestEnvironment"), on);
}

QString GusSettings::serviceAddress() const
{
    if (!m_iniFile)
        return ProductionAddress;
    if (isTestEnvironment())
        return m_iniFile->getString(kSection, QStringLiteral("TestServiceAddress"), TestAddress)
            .trimmed();
    return m_iniFile->getString(kSection, QStringLiteral("ServiceAddress"), ProductionAddress)
        .trimmed();
}

QString GusSettings::userKey() const
{
    // Returns before the file is touched, so a stored production key survives a spell in the test
    // environment.
    if (isTestEnvironment())
        return TestUserKey;
    QFile file(keyFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // A key is a short token; anything longer is not a key file of ours.
    return QString::fromUtf8(file.read(4096)).trimmed();
}

QString GusSettings::setUserKey(const QString &key)
{
    const QString path = keyFilePath();
    const QString trimmed = key.trimmed();
    // Removing a key that was never stored counts as success.
    if (trimmed.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            return QStringLiteral("cannot remove %1").arg(path);
        return QString();
    }
    // The result is not needed: if the folder is still missing, creating the temporary file fails
    // and supplies the reason.
    QDir().mkpath(m_dataFolder);
    const QString reason = writeOwnerOnlyFile(path, trimmed.toUtf8());
    return reason.isEmpty() ? QString() : path + QStringLiteral(": ") + reason;
}

QString GusSettings::keyFilePath() const
{
    // "data" and "data/" both give "data/gus.key"; an empty folder gives the bare file name,
    // relative to the working directory.
    QString folder = m_dataFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + kKeyFileName;
}
