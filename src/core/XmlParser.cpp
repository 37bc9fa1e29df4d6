/*
 * Converts a list of records to and from a flat XML file. Reading parses the whole file into a DOM
 * tree before it appends the first record, so a syntax error adds none. A file that cannot be
 * opened and one that cannot be parsed share one exit, which closes the file, logs the failure and
 * renames the file aside. Writing streams into a QSaveFile, which replaces the old file only on
 * commit. Both directions keep one line break rule for names: a line feed in the file, CR LF in
 * memory.
 */
#include "XmlParser.h"
#include "ILogging.h"
#include "Weakmethods.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace XmlParser {

namespace {

void logError(const char *operation, const QString &path, const QString &message)
{
    getLogging()->error(QLatin1String(operation) + QStringLiteral(" File: ") + path + message);
}

// A damaged file is kept for the user: renamed to a name that no later save
// reuses, so the next save writes a fresh file beside it.
void renameAside(const QString &path)
{
    const QDateTime now = currentLocalDateTime();
    // Zero-padded local time, to the second: 9:07:03 ends the stamp with "090703".
    const QString stamp = QString::asprintf("%04d%02d%02d-%02d%02d%02d", now.date().year(),
                                            now.date().month(), now.date().day(), now.time().hour(),
                                            now.time().minute(), now.time().second());
    QString target = path + QLatin1Char('.') + stamp + QStringLiteral(".bad");
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QLatin1Char('.') + stamp + QLatin1Char('-') + QString::number(n)
                 + QStringLiteral(".bad");
    QFile::rename(path, target);
}

} // namespace

bool loadFromFile(const QString &path, RecordList &records)
{
    if (!QFileInfo::exists(path))
        return false;
    // Cleared only after the existence check. From here on the caller's old entries are gone, even
    // when opening or parsing fails.
    records.clear();

    QFile file(path);
    QString failure;
    // A directory passes the existence check above, so it is caught here and takes the same
    // failure path as a file that cannot be opened.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("Cannot open the file: ") + file.errorString();
    } else {
        QDomDocument document;
        QString message;
        int line = 0;
        int column = 0;
        if (!document.setContent(&file, &message, &line, &column)) {
            failure = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
        } else {
            const QDomElement root = document.documentElement();
            // Well-formed XML with another root counts as success, so the file is neither logged
            // nor renamed.
            if (root.tagName() != QLatin1String("XML"))
                return true;
            // Each child element of the root makes one record, whatever its tag. Fields that are
            // absent keep the defaults of the struct: empty texts and false.
            for (QDomElement item = root.firstChildElement(); !item.isNull();
                 item = item.nextSiblingElement()) {
                record r;
                for (QDomElement field = item.firstChildElement(); !field.isNull();
                     field = field.nextSiblingElement()) {
                    const QString tag = field.tagName();
                    if (tag == QLatin1String("Type")) {
                        r.type = field.text();
                    } else if (tag == QLatin1String("Name")) {
                        // XML reading turns every line break into a line feed;
                        // the program's texts break lines with CR LF.
                        QString name = field.text();
                        // Folding CR LF to a line feed first keeps the next step from turning an
                        // existing CR LF into CR CR LF.
                        name.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                        name.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
                        r.name = name;
                    } else if (tag == QLatin1String("Value")) {
                        // Only the exact text "1" is true; "true" or " 1" reads as false.
                        r.value = field.text() == QLatin1String("1");
                    }
                }
                records.append(r);
            }
            return true;
        }
    }
    // Closed before the rename, because Windows can refuse to rename a file that is still open.
    file.close();
    logError("loadFromFile", path, failure);
    renameAside(path);
    return false;
}

bool saveToFile(const QString &path, const RecordList &records)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        logError("saveToFile", path, file.errorString());
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("XML"));
    for (const record &r : records) {
        xml.writeStartElement(QStringLiteral("Record"));
        xml.writeTextElement(QStringLiteral("Type"), r.type);
        // Written with plain line feeds; the reader brings the CR LF back.
        QString name = r.name;
        name.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        xml.writeTextElement(QStringLiteral("Name"), name);
        xml.writeTextElement(QStringLiteral("Value"),
                             r.value ? QStringLiteral("1") : QStringLiteral("0"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The stream error is tested first, so commit() never puts a half-written document in place.
    // When the function returns without a commit, the QSaveFile destructor discards the temporary
    // file.
    if (xml.hasError() || !file.commit()) {
        logError("saveToFile", path,
                 xml.hasError() ? QStringLiteral("Cannot write the XML") : file.errorString());
        return false;
    }
    return true;
}

} // namespace XmlParser
