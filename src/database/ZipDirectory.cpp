/*
 * Lists the entries of a zip archive from its central directory and judges entry names, without
 * unpacking any data. readZipDirectory lets locateDirectory find the directory from the end of the
 * file, reads it into memory as one block and walks its entries in order. The number readers check
 * no bounds, so the length is tested before they are used. A failure ends the whole reading, and
 * no partial list is returned. isSafeZipEntryName is not called by the reader: applying it is left
 * to the caller.
 */
#include "ZipDirectory.h"

#include <QFile>
#include <QStringList>

namespace {

constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint32 kZip64Locator = 0x07064b50;
constexpr quint32 kZip64EndOfDirectory = 0x06064b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr int kEndOfDirectorySize = 22;
constexpr int kEntryHeaderSize = 46;
constexpr qint64 kMaxCommentSize = 0xFFFF;
constexpr quint16 kZip64ExtraId = 0x0001;
constexpr quint16 kUtf8NameFlag = 0x0800;
constexpr int kHostUnix = 3;
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixRegular = 0100000;
constexpr quint32 kUnixDirectory = 0040000;

// Zip numbers are stored low byte first: the bytes 0x34 0x12 give 0x1234. The step through quint8
// keeps a byte of 0x80 or more from being widened as a negative char.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at])) | quint16(quint16(quint8(b[at + 1])) << 8);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

quint64 u64(const QByteArray &b, qsizetype at)
{
    return quint64(u32(b, at)) | (quint64(u32(b, at + 4)) << 32);
}

// Returns false in every case, so a bool function can set the text and leave in one statement. A
// null reason drops the text.
bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

struct Directory
{
    quint64 entries = 0;
    quint64 offset = 0;
    quint64 size = 0;
};

bool locateDirectory(QFile &file, Directory &dir, QString *reason)
{
    const qint64 fileSize = file.size();
    if (fileSize < kEndOfDirectorySize)
        return fail(reason, QStringLiteral("too short for a zip archive"));
    // The end record has 22 bytes plus a comment of at most 65535, so the last 65557 bytes hold it
    // however large the file is.
    const qint64 tailSize = qMin(fileSize, kEndOfDirectorySize + kMaxCommentSize);
    if (!file.seek(fileSize - tailSize))
        return fail(reason, file.errorString());
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return fail(reason, file.errorString());

    // The end record is the last one whose comment length reaches exactly to the end.
    qsizetype at = -1;
    // Starts at the last place where a whole record fits. The signature may also turn up inside
    // the comment, so the length is tested too: in a 100-byte file without a comment i starts at
    // 78, and 78 + 22 + 0 = 100 is accepted.
    for (qsizetype i = tail.size() - kEndOfDirectorySize; i >= 0; --i) {
        if (u32(tail, i) == kEndOfDirectory
            && i + kEndOfDirectorySize + u16(tail, i + 20) == tail.size()) {
            at = i;
            break;
        }
    }
    if (at < 0)
        return fail(reason, QStringLiteral("no end of central directory"));

    dir.entries = u16(tail, at + 10);
    dir.size = u32(tail, at + 12);
    dir.offset = u32(tail, at + 16);

    const qint64 endPos = fileSize - tailSize + at;
    // A field filled with ones means its number did not fit. One such field is enough to take all
    // three numbers from the zip64 record.
    if (dir.entries == 0xFFFF || dir.size == 0xFFFFFFFF || dir.offset == 0xFFFFFFFF) {
        // Zip64: the real numbers are in the zip64 end record that the locator names.
        if (endPos < 20 || !file.seek(endPos - 20))
            return fail(reason, QStringLiteral("zip64 locator missing"));
        const QByteArray locator = file.read(20);
        if (locator.size() != 20 || u32(locator, 0) != kZip64Locator)
            return fail(reason, QStringLiteral("zip64 locator missing"));
        const quint64 recordPos = u64(locator, 8);
        if (recordPos + 56 > quint64(endPos) || !file.seek(qint64(recordPos)))
            return fail(reason, QStringLiteral("zip64 end record outside the file"));
        const QByteArray record = file.read(56);
        if (record.size() != 56 || u32(record, 0) != kZip64EndOfDirectory)
            return fail(reason, QStringLiteral("zip64 end record missing"));
        dir.entries = u64(record, 32);
        dir.size = u64(record, 40);
        dir.offset = u64(record, 48);
    }
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (dir.offset > quint64(endPos) || dir.size > quint64(endPos) - dir.offset)
        return fail(reason, QStringLiteral("central directory outside the file (truncated?)"));
    return true;
}

} // namespace

std::optional<std::vector<ZipEntry>> readZipDirectory(const QString &path, QString *reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(reason, file.errorString());
        return std::nullopt;
    }
    Directory dir;
    if (!locateDirectory(file, dir, reason))
        return std::nullopt;
    if (!file.seek(qint64(dir.offset))) {
        fail(reason, file.errorString());
        return std::nullopt;
    }
    const QByteArray data = file.read(qint64(dir.size));
    if (quint64(data.size()) != dir.size) {
        fail(reason, QStringLiteral("central directory cut short"));
        return std::nullopt;
    }

    std::vector<ZipEntry> entries;
    qsizetype at = 0;
    for (quint64 n = 0; n < dir.entries; ++n) {
        // The entry count comes from the file, so every round checks again that a whole header is
        // left. A count that is too high ends here and not beyond the buffer.
        if (at + kEntryHeaderSize > data.size() || u32(data, at) != kDirectoryEntry) {
            fail(reason, QStringLiteral("damaged central directory entry"));
            return std::nullopt;
        }
        const int host = u16(data, at + 4) >> 8;
        const quint16 flags = u16(data, at + 8);
        quint64 size = u32(data, at + 24);
        const quint16 nameLength = u16(data, at + 28);
        const quint16 extraLength = u16(data, at + 30);
        const quint16 commentLength = u16(data, at + 32);
        const quint32 external = u32(data, at + 38);
        const qsizetype nameAt = at + kEntryHeaderSize;
        const qsizetype next = nameAt + nameLength + extraLength + commentLength;
        if (next > data.size()) {
            fail(reason, QStringLiteral("damaged central directory entry"));
            return std::nullopt;
        }
        const QByteArray rawName = data.mid(nameAt, nameLength);

        if (size == 0xFFFFFFFF) {
            // The zip64 extra field carries the real size first.
            qsizetype e = nameAt + nameLength;
            const qsizetype extraEnd = e + extraLength;
            // An extra field is a 2-byte id, a 2-byte length and that many bytes, so other ids are
            // stepped over by 4 + length. When no fitting field is found the size stays
            // 0xFFFFFFFF.
            while (e + 4 <= extraEnd) {
                const quint16 id = u16(data, e);
                const quint16 length = u16(data, e + 2);
                if (id == kZip64ExtraId && length >= 8 && e + 4 + 8 <= extraEnd) {
                    size = u64(data, e + 4);
                    break;
                }
                e += 4 + length;
            }
        }

        ZipEntry entry;
        // Without the UTF-8 flag the name is in the archiver's code page; the characters
        // that matter for the checks ("/", "\", ".", ":") are ASCII either way.
        entry.name = (flags & kUtf8NameFlag) ? QString::fromUtf8(rawName)
                                             : QString::fromLatin1(rawName);
        // The replacement name is refused by isSafeZipEntryName for its leading separator. The
        // entry stays in the list and counts as a directory.
        if (rawName.contains('\0'))
            entry.name = QStringLiteral("/");
        entry.uncompressedSize = size;
        entry.isDirectory = entry.name.endsWith('/');
        if (host == kHostUnix) {
            // The upper 16 bits hold the Unix mode: 0100644 masked with 0170000 gives 0100000, a
            // regular file. A mode without type bits leaves the entry as its name described it.
            const quint32 mode = (external >> 16) & kUnixTypeMask;
            if (mode == kUnixDirectory)
                entry.isDirectory = true;
            else if (mode != 0 && mode != kUnixRegular)
                entry.isSpecial = true;
        }
        entries.push_back(entry);
        at = next;
    }
    return entries;
}

bool isSafeZipEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\'))
        return false;
    // "C:..." would name a drive to an archiver on Windows; nobody needs a colon here.
    if (name.contains(':'))
        return false;
    // Both separators split the name, so "a\..\b" gives the parts a, .. and b and is refused,
    // while "a..b" is one part and passes.
    const QStringList parts = QString(name).replace('\\', '/').split('/');
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}
