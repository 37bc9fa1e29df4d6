/*
 * Describes where the program's data lies, counts the documents stored in a database, and finds
 * which documents of one database are absent from another. The description is built from the live
 * data module or, without a usable connection, from the settings. The count and the comparison
 * open their own connections from the parameters they are given, so the module's connection takes
 * no part. Both walk one fixed list of tables and ask the system tables first what exists, so a
 * database lacking some of them can still be read. Their failures come back as an empty optional
 * with a text in the optional reason.
 */
#include "DataPlace.h"

#include "DataAccess.h"
#include "DatabaseFileCheck.h"
#include "ServerMaintenance.h"
#include "TFormDatabase.h"

#include <Attachment.h>
#include <Converter.h>
#include <FbError.h>
#include <Statement.h>
#include <StartupError.h>
#include <Transaction.h>

#include <QCollator>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace {

// Every table a document the user issued or entered is stored in, with the column of the
// document's number (its key) and of its issue date.
struct DocumentTable
{
    const char *table;
    const char *number;
    const char *issueDate;
};
// A table left out of this list is neither counted nor compared. The names go unquoted into SQL
// and are also looked up, with case respected, among the names the system tables return, so they
// must stay in upper case.
constexpr DocumentTable kDocumentTables[] = {
    {"FAKTURY", "NR_FAKTURY", "DATA_WYST"},
    {"ZLECENIA", "NR_FAKTURY", "DATA_WYST"},
    {"ZBIORCZE", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_PROFORMA", "NR_FAKTURY", "DATA_WYST"},
    {"ZAKUPOWE", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_KORYG", "NR_F_KORYG", "DATA_WYST"},
    {"INVOICE_ADVANCE", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_ZAL", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_EXPO", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_NOTY", "NR_NOTY", "DATA_WYST"},
    {"KP", "ID", "DATA"},
    {"FAKTURY_ZAGR", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_KORYG_RR", "NR_F_KORYG", "DATA_WYST"},
};

// Polish quotation marks for text shown to the user; this is not quoting for SQL.
QString quoted(const QString &text)
{
    return QStringLiteral("\u201E") + text + QStringLiteral("\u201D");
}

// The fixed words are translated whole, with the names put into them afterwards.
QString placeOf(const QString &server, const QString &path)
{
    if (server.isEmpty() || server == QLatin1String("localhost"))
        return translateText(QStringLiteral("dane lokalne, plik %1")).arg(quoted(path));
    // Both values go in through one arg call, so a "%2" inside the server name is not mistaken for
    // the place of the path.
    return translateText(QStringLiteral("serwer %1, plik %2")).arg(quoted(server), quoted(path));
}

// The user tables of the database and their columns, each as "TABLE" and "TABLE.COLUMN".
QSet<QString> tablesAndColumns(fb::Attachment &attachment, fb::Transaction &transaction)
{
    QSet<QString> names;
    // System names are padded with spaces, hence the TRIM; a relation with RDB$VIEW_BLR set is a
    // view and is left out.
    fb::Statement select(attachment, transaction,
                         QStringLiteral("SELECT TRIM(R.RDB$RELATION_NAME), TRIM(F.RDB$FIELD_NAME) "
                                        "FROM RDB$RELATIONS R JOIN RDB$RELATION_FIELDS F ON "
                                        "F.RDB$RELATION_NAME = R.RDB$RELATION_NAME WHERE "
                                        "R.RDB$SYSTEM_FLAG = 0 AND R.RDB$VIEW_BLR IS NULL"));
    auto cursor = select.openCursor();
    while (cursor->fetch()) {
        const QString table = cursor->value(0).toString().trimmed();
        // The table name is added again with each of its columns and the set absorbs the repeats:
        // KP with ID and DATA gives "KP", "KP.ID" and "KP.DATA".
        names << table << table + QLatin1Char('.') + cursor->value(1).toString().trimmed();
    }
    return names;
}

// Must build the same "TABLE.COLUMN" form as tablesAndColumns, or the lookups in names find
// nothing.
QString column(const DocumentTable &table, const char *name)
{
    return QString::fromLatin1(table.table) + QLatin1Char('.') + QString::fromLatin1(name);
}

// One side of the comparison: its own connection and read-only snapshot, and what it holds.
struct ComparedDatabase
{
    // If a step throws, the destructor below does not run; the members built so far are destroyed
    // instead, the transaction before the attachment.
    explicit ComparedDatabase(const fb::ConnectionParams &params)
    {
        attachment.attach(params);
        fb::TransactionOptions options;
        options.readOnly = true;
        transaction = std::make_unique<fb::Transaction>(attachment, options);
        transaction->start();
        names = tablesAndColumns(attachment, *transaction);
    }
    ~ComparedDatabase()
    {
        // Nothing was written: whatever ends the reading leaves the database as it was.
        try {
            if (transaction)
                transaction->rollback();
            // The transaction works on the attachment, so it goes before the detach. An exception
            // must not leave a destructor, so failures end here.
            transaction.reset();
            attachment.detach();
        } catch (const std::exception &) {
        }
    }
    fb::Attachment attachment;
    std::unique_ptr<fb::Transaction> transaction;
    QSet<QString> names;
};

QString failureOf(const std::exception &e)
{
    // The pointer form of the cast gives null for other exceptions, which then fall back to their
    // plain what() text.
    if (const auto *error = dynamic_cast<const fb::Error *>(&e))
        return engineReason(error->message());
    return QString::fromLocal8Bit(e.what());
}

} // namespace

QString dataPlaceText()
{
    TFormDatabase *module = dataModule();
    // The module is tested first because the branch uses it. A connection whose database is not
    // ready also gets the text below.
    if (module && DataAccessI::isConnected() && isDatabaseReady()) {
        const fb::ConnectionParams params = module->mainParams();
        return translateText(QStringLiteral("Baza danych: %1"))
            .arg(placeOf(params.server, params.path));
    }
    // No data: the place the settings name, and why it cannot be used.
    QString text = translateText(QStringLiteral("Baza danych: brak połączenia (ustawiono: %1)"))
                       .arg(placeOf(DataAccessI::getServerName(), DataAccessI::getDatabasePath()));
    if (const QString cause = startupErrorCause(); !cause.isEmpty())
        text += QStringLiteral(" \u2014 ") + cause;
    text += QLatin1Char(' ')
            + translateText(QStringLiteral("Po usunięciu przyczyny: BAZA DANYCH \u2192 "
                                           "\u201EPołącz\u201D albo ponowne uruchomienie "
                                           "programu."));
    return text;
}

// Returns the sum of the rows in the listed tables. Zero means they are empty or absent, while an
// empty optional means the reading failed; a partial sum is never returned.
std::optional<int> storedDocumentCount(const fb::ConnectionParams &params, QString *reason)
{
    try {
        fb::Attachment attachment;
        attachment.attach(params);
        int count = 0;
        {
            // This block ends the transaction before the attachment is detached.
            fb::Transaction transaction(attachment);
            transaction.start();
            QStringList present;
            {
                fb::Statement tables(attachment, transaction,
                                     QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM "
                                                    "RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                                    "AND RDB$VIEW_BLR IS NULL"));
                auto cursor = tables.openCursor();
                while (cursor->fetch())
                    present << cursor->value(0).toString().trimmed();
                cursor->close();
            }
            // The names come from the fixed list above, never from the user.
            for (const DocumentTable &table : kDocumentTables) {
                const QString name = QString::fromLatin1(table.table);
                if (!present.contains(name))
                    continue;
                fb::Statement select(attachment, transaction,
                                     QStringLiteral("SELECT COUNT(*) FROM ") + name);
                auto cursor = select.openCursor();
                if (cursor->fetch())
                    count += cursor->value(0).toInt();
                cursor->close();
            }
            transaction.commit();
        }
        attachment.detach();
        return count;
    } catch (const fb::Error &e) {
        if (reason)
            *reason = e.message();
    } catch (const std::exception &e) {
        if (reason)
            *reason = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

// A document counts as present when its number is found in the same table of the archive; its date
// and contents are not compared. The result holds the number of missing documents and the latest
// of them.
std::optional<MissingDocuments> documentsNotInArchive(const fb::ConnectionParams &current,
                                                      const fb::ConnectionParams &archived,
                                                      QString *reason)
{
    auto refuse = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return std::nullopt;
    };
    // Declared outside the try blocks so that each failed opening gets its own message and both
    // databases stay open through the comparison.
    std::unique_ptr<ComparedDatabase> mine;
    std::unique_ptr<ComparedDatabase> archive;
    try {
        mine = std::make_unique<ComparedDatabase>(current);
    } catch (const std::exception &e) {
        return refuse(QStringLiteral("nie można odczytać bieżącej bazy danych: ") + failureOf(e));
    }
    try {
        archive = std::make_unique<ComparedDatabase>(archived);
    } catch (const std::exception &e) {
        return refuse(QStringLiteral("nie można otworzyć bazy danych z archiwum: ")
                      + failureOf(e));
    }
    // Numbers of one date are ordered as people read them: 10/03 comes after 9/03.
    QCollator collator{QLocale(QLocale::Polish, QLocale::Poland)};
    collator.setNumericMode(true);
    MissingDocuments missing;
    // Tells the catch at the end which database was being read, so it has to be switched before
    // each change of side.
    bool inArchive = true;
    try {
        // The names come from the fixed list above, never from the user.
        for (const DocumentTable &table : kDocumentTables) {
            const QString name = QString::fromLatin1(table.table);
            const QString number = QString::fromLatin1(table.number);
            if (!mine->names.contains(column(table, table.number)))
                continue;
            // The typed NULL keeps the SELECT at two columns when there is no date column; the
            // date then reads as invalid.
            const QString date = mine->names.contains(column(table, table.issueDate))
                                     ? QString::fromLatin1(table.issueDate)
                                     : QStringLiteral("CAST(NULL AS DATE)");
            // A kind the archive has no table of: every document of it came later.
            std::optional<fb::Statement> probe;
            inArchive = true;
            if (archive->names.contains(name)) {
                // Without the number column nothing can be looked up, so the whole comparison is
                // refused rather than reporting every document of the table as missing.
                if (!archive->names.contains(column(table, table.number)))
                    return refuse(QStringLiteral("baza danych z archiwum nie ma kolumny %1 w "
                                                 "tabeli %2 (starsza wersja bazy)")
                                      .arg(number, name));
                // Built once per table and run again for each number; FIRST 1 stops at the first
                // match, as only existence matters.
                probe.emplace(archive->attachment, *archive->transaction,
                              QStringLiteral("SELECT FIRST 1 1 FROM ") + name
                                  + QStringLiteral(" WHERE ") + number + QStringLiteral(" = ?"));
            }
            inArchive = false;
            fb::Statement documents(mine->attachment, *mine->transaction,
                                    QStringLiteral("SELECT ") + number + QStringLiteral(", ")
                                        + date + QStringLiteral(" FROM ") + name);
            auto rows = documents.openCursor();
            while (rows->fetch()) {
                // A row without a number cannot be looked up and is not counted as missing.
                if (rows->isNull(0))
                    continue;
                const QString documentNumber = rows->value(0).toString();
                if (probe) {
                    probe->bind(0, documentNumber);
                    inArchive = true;
                    auto found = probe->openCursor();
                    const bool there = found->fetch();
                    if (there)
                        found->close();
                    inArchive = false;
                    if (there)
                        continue;
                }
                const QDate issued = rows->value(1).toDate();
                ++missing.count;
                // The first missing document is always taken, then a later date wins and the
                // number decides only within one date. After 12/03 of 14 March, 3/04 of 2 April
                // replaces it although 3 is less than 12. An invalid date sorts before every valid
                // one, so an undated document never displaces a dated one.
                const bool later = missing.count == 1 || issued > missing.lastDate
                                   || (issued == missing.lastDate
                                       && collator.compare(documentNumber, missing.lastNumber)
                                              > 0);
                if (later) {
                    missing.lastNumber = documentNumber.trimmed();
                    missing.lastDate = issued;
                }
            }
        }
    } catch (const std::exception &e) {
        return refuse((inArchive ? QStringLiteral("nie można odczytać bazy danych z archiwum: ")
                                 : QStringLiteral("nie można odczytać bieżącej bazy danych: "))
                      + failureOf(e));
    }
    // With a count of 0 nothing was missing, and the last number and date were not set here.
    return missing;
}
