#pragma once

#include <QString>

class QImage;

// File and folder operations with the program's rules for failure: each reports by its
// result, none throws, none shows a message. Safe to call from the archive worker thread.

// False when the file does not exist; otherwise whether deleting it worked.
bool deleteFileIfExists(const QString &path);

// Replaces the file by the text's UTF-8 bytes (no terminator, no line break added). The
// text goes to a temporary file that is renamed into place, so a crash never leaves half
// a file. True when the file exists afterwards.
// Creates an empty file readable and writable by its owner alone (mode 0600) when no file
// is there; an existing file is left as it is. False when none could be made.
bool createPrivateFile(const QString &path);

bool writeTextFile(const QString &path, const QString &text);

// The first 30 bytes of the file, cut at the first zero byte; empty when the file is
// missing or unreadable.
QString readShortTextFile(const QString &path);

// Up to 10 tries of copying source onto target, overwriting it; sleeps pauseMs after
// every try, the successful one included, and stops at the first success. Each try
// writes a temporary file renamed into place, so the target is never half written.
void copyFileWithRetry(const QString &source, const QString &target, int pauseMs);

// Copies source onto target (copyFileWithRetry with a 1-second pause) and then deletes
// the source; the result is that of the deletion. The target is replaced only by a
// complete copy: when the source is missing or every copy fails, both files stay as
// they were and the result is false. Moving a file onto itself changes nothing: true.
bool moveFile(const QString &source, const QString &target);

// Creates that one folder when it does not exist.
void createDirectoryIfMissing(const QString &path);

// Creates every missing level of the path ("/" separated, one trailing "/" ignored).
// With checkRoot the path must be absolute, since a path that does not start at the
// root cannot be known to land on the intended disk. True when the folder existed or
// was made; false for an empty path or when a level cannot be created.
bool createDirectoryPath(const QString &path, bool checkRoot);

// createDirectoryPath for folders of private data: every level it makes is for the owner
// alone (0700), from the moment it exists. Levels that exist are left as they are.
bool createPrivateDirectoryPath(const QString &path);

// True when the folder does not exist; otherwise removes it with everything inside and
// reports whether all of it went. Symbolic links inside are removed, not followed.
bool removeDirectoryTree(const QString &path);

// -1 when the file does not exist (or is not a regular file); otherwise its size in bytes.
qint64 fileSizeOrMinusOne(const QString &path);

// Loads a ".bmp" or ".jpg" file (by the lower-cased extension) into the image, a JPEG
// as 24-bit pixels. False for a missing file, another extension (".jpeg" included) or a
// picture that cannot be read; the last one is logged as "LoadPicture <reason>".
bool LoadPicture(const QString &path, QImage &bitmap);

// The folder for temporary files: TEMP, else TMPDIR, else /tmp; ends with "/".
QString temporaryFolder();
