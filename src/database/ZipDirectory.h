#pragma once

#include <QString>

#include <optional>
#include <vector>

// One entry of a zip archive as its central directory describes it.
struct ZipEntry
{
    QString name;
    quint64 uncompressedSize = 0;
    bool isDirectory = false;
    // A symbolic link or a device, pipe or socket: never something we unpack.
    bool isSpecial = false;
};

// The entries of the zip archive at the path, read from its central directory without
// unpacking anything. Empty optional when the file is not a complete zip archive (not a
// zip at all, truncated, or a directory that points outside the file); `reason` then says
// why, for the log.
std::optional<std::vector<ZipEntry>> readZipDirectory(const QString &path, QString *reason);

// True when unpacking the entry stays inside the target folder: a relative name without
// "..", without a drive letter and without a leading separator.
bool isSafeZipEntryName(const QString &name);
