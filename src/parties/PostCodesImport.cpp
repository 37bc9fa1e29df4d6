/*
 * Loads a CSV list of postal codes into table T, replacing what was there. The file is read and
 * checked completely before the database is opened, so an unreadable file leaves the table
 * untouched. Rejected lines are counted and do not stop the import, while a database error ends it
 * with the error text.
 */
#include "PostCodesImport.h"

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QFile>
#include <QRegularExpression>

#include <vector>

PostCodesImportResult importPostCodes(const QString &databasePath, const QString &csvPath)
{
    PostCodesImportResult result;
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = csvPath + QStringLiteral(": ") + file.errorString();
        return result;
    }
    static const QRegularExpression codePattern(QStringLiteral("^[0-9]{2}-[0-9]{3}$"));
    // A vector, not a map: one code may have several places, and each pair becomes a row of its
    // own.
    std::vector<std::pair<QString, QString>> rows;
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in front of the first code would make it fail the pattern.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The pair \r\n is tried first, so a Windows line end counts as one break, not two.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &line : lines) {
        // Blank lines, such as the empty piece after the last line break, are not counted as
        // skipped.
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype separator = line.indexOf(QLatin1Char(';'));
        const QString code = line.left(separator).trimmed();
        // Only the first semicolon separates; later ones stay part of the place.
        const QString place = separator < 0 ? QString() : line.mid(separator + 1).trimmed();
        // The place column holds 100 characters.
        if (separator < 0 || !codePattern.match(code).hasMatch() || place.isEmpty()
            || place.size() > 100) {
            ++result.skipped;
            continue;
        }
        rows.emplace_back(code, place);
    }

    try {
        fb::ConnectionParams params;
        params.path = databasePath;
        fb::Attachment attachment;
        attachment.attach(params);
        {
            fb::Transaction transaction(attachment);
            transaction.start();
            // Deleting and inserting share one transaction, so an error in any insert brings the
            // old rows back.
            fb::Statement(attachment, transaction, QStringLiteral("DELETE FROM T")).execute();
            fb::Statement insert(attachment, transaction,
                                 QStringLiteral("INSERT INTO T (C, V) VALUES (?, ?)"));
            for (const auto &[code, place] : rows) {
                insert.bind(0, code).bind(1, place);
                insert.execute();
            }
            transaction.commit();
        }
        attachment.detach();
    } catch (const std::exception &error) {
        result.error = databasePath + QStringLiteral(": ") + QString::fromUtf8(error.what());
        return result;
    }
    result.ok = true;
    // Set only after the commit; a failed import reports 0 imported, though skipped keeps its
    // count.
    result.imported = int(rows.size());
    return result;
}
