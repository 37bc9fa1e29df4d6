#include "IniFile.h"
#include "Converter.h"
#include "Windows1250.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <atomic>
#include <cmath>
#include <limits>

namespace {

QString decodeFile(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Ini files copied over from a Windows installation are in Windows-1250; reading them as
    // UTF-8 would turn every Polish letter into a replacement character, which the next write
    // would store for good.
    return decodeWindows1250(bytes).value_or(QString());
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name when the line is a section header.
std::optional<QString> sectionOf(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

// The key of a "key=value" line; comment lines and lines without "=" have none.
std::optional<QString> keyOf(const QString &line)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char(';')))
        return std::nullopt;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return t.left(eq).trimmed();
}

QString rawValueOf(const QString &line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return line.mid(eq + 1).trimmed();
}

bool isQuoted(const QString &text)
{
    return text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'));
}

QString decodeValue(const QString &raw)
{
    if (!isQuoted(raw))
        return raw;
    const QString inner = raw.mid(1, raw.size() - 2);
    QString value;
    value.reserve(inner.size());
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner.at(i);
        if (c == QLatin1Char('\\') && i + 1 < inner.size()) {
            const QChar n = inner.at(i + 1);
            if (n == QLatin1Char('\\') || n == QLatin1Char('"')) {
                value += n;
                ++i;
                continue;
            }
            if (n == QLatin1Char('n')) {
                value += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == QLatin1Char('r')) {
                value += QLatin1Char('\r');
                ++i;
                continue;
            }
        }
        value += c;
    }
    return value;
}

QString encodeValue(const QString &value)
{
    const bool needsQuotes
        = value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))
          || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()))
          || isQuoted(value);
    if (!needsQuotes)
        return value;
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out + QLatin1Char('"');
}

// Integers as the ini has always held them: decimal, or hexadecimal after
// "0x"; a sign is allowed; anything else is no number.
std::optional<int> parseIniInt(const QString &text)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.front() == QLatin1Char('-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty() || t.size() > 16)
        return std::nullopt;
    for (const QChar c : t) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hexLetter = (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                               || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!digit && !(base == 16 && hexLetter))
            return std::nullopt;
    }
    bool ok = false;
    qlonglong v = t.toLongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(v);
}

// The general number format of the program: decimal comma, up to 15
// significant digits, no trailing zeros, no thousands separator, and an
// exponent ("1E20", "1,5E-7") only for very large or very small values.
// Not through QLocale: the program's number format is fixed.
QString iniDoubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0.0)
        return QStringLiteral("0");
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        const int exponent = text.mid(e + 1).toInt();
        text = text.left(e) + QLatin1Char('E') + QString::number(exponent);
    }
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

std::optional<double> parseIniDouble(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char('.')))
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A null date is stored as an empty text, which reads back as the default.
QString iniDateText(const QDate &date)
{
    return date.isValid() ? formatDateIso(date) : QString();
}

std::atomic<IIniFile *> &current()
{
    static std::atomic<IIniFile *> iniFile{nullptr};
    return iniFile;
}

} // namespace

IniFile::IniFile(const QString &path, ILogging *logger)
    : m_path(path)
    , m_logger(logger ? logger : getLogging())
{}

IniFile::~IniFile() = default;

void IniFile::release()
{
    delete this;
}

QStringList IniFile::readLines() const
{
    QFile file(m_path);
    if (!QFileInfo::exists(m_path))
        return {};
    if (QFileInfo(m_path).isDir() || !file.open(QIODevice::ReadOnly))
        throw IniFileError(QStringLiteral("Nie można odczytać pliku ustawień %1: %2")
                               .arg(m_path, QFileInfo(m_path).isDir()
                                                ? QStringLiteral("w jego miejscu jest folder")
                                                : file.errorString())
                               .toStdString());
    QStringList lines = decodeFile(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The final line break leaves an empty string after it.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

void IniFile::writeLines(const QStringList &lines) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw IniFileError(QStringLiteral("Nie można zapisać pliku ustawień %1: %2")
                               .arg(m_path, file.errorString())
                               .toStdString());
    // The settings name the database, its server and login: for the owner's eyes only.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw IniFileError(QStringLiteral("Nie można zapisać pliku ustawień %1: %2")
                               .arg(m_path, file.errorString())
                               .toStdString());
}

std::optional<QString> IniFile::readValue(const QString &section, const QString &key) const
{
    const QStringList lines = readLines();
    bool inSection = false;
    for (const QString &line : lines) {
        if (const auto name = sectionOf(line)) {
            // The first section of the name holds the values.
            if (inSection)
                return std::nullopt;
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        const auto k = keyOf(line);
        if (k && sameName(*k, key))
            return decodeValue(rawValueOf(line));
    }
    return std::nullopt;
}

void IniFile::logReadError(const char *operation, const QString &section, const QString &key,
                           const std::exception &e) const
{
    m_logger->error(QLatin1String(operation) + QStringLiteral(" block: ") + section
                    + QStringLiteral(" record: ") + key + QString::fromUtf8(e.what()));
}

QString IniFile::getString(const QString &section, const QString &key, const QString &defaultValue)
{
    try {
        return readValue(section, key).value_or(defaultValue);
    } catch (const std::exception &e) {
        logReadError("IniFile::getString", section, key, e);
        return defaultValue;
    }
}

int IniFile::getInt(const QString &section, const QString &key, int defaultValue)
{
    try {
        const auto text = readValue(section, key);
        if (!text)
            return defaultValue;
        return parseIniInt(*text).value_or(defaultValue);
    } catch (const std::exception &e) {
        logReadError("IniFile::getInt", section, key, e);
        return defaultValue;
    }
}

bool IniFile::getBool(const QString &section, const QString &key, bool defaultValue)
{
    try {
        const auto text = readValue(section, key);
        if (!text)
            return defaultValue;
        const auto number = parseIniInt(*text);
        return number ? *number != 0 : defaultValue;
    } catch (const std::exception &e) {
        logReadError("IniFile::getBool", section, key, e);
        return defaultValue;
    }
}

QDate IniFile::getDate(const QString &section, const QString &key, const QDate &defaultValue)
{
    const QString text = getString(section, key, QString());
    if (text.size() <= 9)
        return defaultValue;
    // Only the digit positions of "yyyy-MM-dd" count; the separators and
    // anything after the day are not looked at.
    bool okYear = false, okMonth = false, okDay = false;
    const int year = text.mid(0, 4).toInt(&okYear, 10);
    const int month = text.mid(5, 2).toInt(&okMonth, 10);
    const int day = text.mid(8, 2).toInt(&okDay, 10);
    QString problem;
    if (!okYear || !okMonth || !okDay)
        problem = QStringLiteral("is not a valid number");
    else if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        problem = QStringLiteral("is not a valid date");
    if (problem.isEmpty())
        return QDate(year, month, day);
    m_logger->error(QStringLiteral("IniFile::getDate block: ") + section
                    + QStringLiteral(" record: ") + key + QStringLiteral(" invalid date: ") + text
                    + QLatin1Char(' ') + problem);
    return defaultValue;
}

double IniFile::getDouble(const QString &section, const QString &key, double defaultValue)
{
    try {
        const auto text = readValue(section, key);
        if (!text)
            return defaultValue;
        return parseIniDouble(*text).value_or(defaultValue);
    } catch (const std::exception &e) {
        logReadError("IniFile::getDouble", section, key, e);
        return defaultValue;
    }
}

void IniFile::setString(const QString &section, const QString &key, const QString &value)
{
    QStringList lines = readLines();
    const QString entry = key + QLatin1Char('=') + encodeValue(value);

    qsizetype sectionLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines.at(i));
        if (name && sameName(*name, section)) {
            sectionLine = i;
            break;
        }
    }
    if (sectionLine < 0) {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(entry);
        writeLines(lines);
        return;
    }

    // A new key goes after the last entry of the section, before the blank
    // lines that separate it from the next one.
    qsizetype insertAt = sectionLine + 1;
    for (qsizetype i = sectionLine + 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (sectionOf(line))
            break;
        const auto k = keyOf(line);
        if (k && sameName(*k, key)) {
            lines[i] = entry;
            writeLines(lines);
            return;
        }
        if (!line.trimmed().isEmpty())
            insertAt = i + 1;
    }
    lines.insert(insertAt, entry);
    writeLines(lines);
}

void IniFile::removeValue(const QString &section, const QString &key)
{
    QStringList lines = readLines();
    bool inSection = false;
    bool removed = false;
    for (qsizetype i = 0; i < lines.size();) {
        if (const auto name = sectionOf(lines.at(i))) {
            inSection = sameName(*name, section);
            ++i;
            continue;
        }
        const auto k = inSection ? keyOf(lines.at(i)) : std::nullopt;
        if (k && sameName(*k, key)) {
            lines.removeAt(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed)
        writeLines(lines);
}

void IniFile::setInt(const QString &section, const QString &key, int value)
{
    setString(section, key, QString::number(value));
}

void IniFile::setBool(const QString &section, const QString &key, bool value)
{
    setString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::setDate(const QString &section, const QString &key, const QDate &value)
{
    try {
        setString(section, key, iniDateText(value));
    } catch (const std::exception &e) {
        logReadError("IniFile::setDate", section, key, e);
    }
}

void IniFile::setDouble(const QString &section, const QString &key, double value)
{
    setString(section, key, iniDoubleText(value));
}

bool IniFile::valueExists(const QString &section, const QString &key)
{
    return readValue(section, key).has_value();
}

ReleasePtr<IIniFile> createIniFile(const QString &path, ILogging *logger)
{
    return ReleasePtr<IIniFile>(new IniFile(path, logger));
}

IIniFile *currentIniFile()
{
    return current().load();
}

void setCurrentIniFile(IIniFile *iniFile)
{
    current().store(iniFile);
}
