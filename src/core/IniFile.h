#pragma once

#include "IIniFile.h"
#include "ILogging.h"
#include "ReleaseDeleter.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Raised by the writes of IniFile (and valueExists) when the file cannot be
// read or written; the reads turn it into a logged line and the default.
class IniFileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A plain UTF-8 ini file: "[section]" lines followed by "key=value" lines.
// Nothing is cached: every call reads the file, and every write rewrites it
// through a temporary file that is renamed into place, so a crash never leaves
// half a file and a second store over the same file sees the change at once.
// Section and key names match without regard to letter case. A value is
// stored as it is (commas, equals signs and backslashes included); only a
// value with a line break, blanks at either end or enclosing double quotes
// is written in double quotes with \\, \", \n and \r escapes, so it reads
// back unchanged.
class IniFile : public IIniFile
{
public:
    IniFile(const QString &path, ILogging *logger);

    void release() override;
    QString getString(const QString &section, const QString &key,
                      const QString &defaultValue) override;
    int getInt(const QString &section, const QString &key, int defaultValue) override;
    bool getBool(const QString &section, const QString &key, bool defaultValue) override;
    QDate getDate(const QString &section, const QString &key, const QDate &defaultValue) override;
    double getDouble(const QString &section, const QString &key, double defaultValue) override;
    void setString(const QString &section, const QString &key, const QString &value) override;
    void setInt(const QString &section, const QString &key, int value) override;
    void setBool(const QString &section, const QString &key, bool value) override;
    void setDate(const QString &section, const QString &key, const QDate &value) override;
    void setDouble(const QString &section, const QString &key, double value) override;
    bool valueExists(const QString &section, const QString &key) override;
    void removeValue(const QString &section, const QString &key) override;
    ~IniFile() override;

    QString path() const { return m_path; }

private:
    QStringList readLines() const;
    void writeLines(const QStringList &lines) const;
    std::optional<QString> readValue(const QString &section, const QString &key) const;
    void logReadError(const char *operation, const QString &section, const QString &key,
                      const std::exception &e) const;

    QString m_path;
    ILogging *m_logger;
};

// A store over the path; the file need not exist (the first write creates it).
// A null logger means the program's logger.
ReleasePtr<IIniFile> createIniFile(const QString &path, ILogging *logger);

// The program's main ini store (not owned by the caller); null until the
// application object has installed it.
IIniFile *currentIniFile();
void setCurrentIniFile(IIniFile *iniFile);
