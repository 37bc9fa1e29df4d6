/*
 * Tells whether a Firebird file holds this program's tables, and turns failed opens and
 * connections into Polish text for the user. The content checks list the user tables in a
 * read-only transaction, one on a private copy of the file, the other on the file itself. Failure
 * texts come from the state of the path and pieces of the engine's message, or, for a server, from
 * the error's own predicates. A small key=value note beside a missing database that moved to a
 * server feeds both the failure text and the separate notice. Nothing is remembered between calls.
 */
#include "DatabaseFileCheck.h"

#include <Attachment.h>
#include <FbError.h>
#include <Statement.h>
#include <Transaction.h>

#include <Converter.h>
#include <ExternalPrograms.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <initializer_list>

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

// Tables every generation of the invoicing schema has had since its first version; another
// program's database does not hold all of them.
const char *const kCoreTables[] = {"FAKTURY", "KONTRAHENCI", "TOWARY", "SPRZEDAWCY", "NUMERACJE"};

// Lists tables only: system relations are dropped by their flag, with a null flag counted as 0,
// and views by their stored definition. RDB$RELATION_NAME is a blank-padded CHAR, so without the
// trimming the exact comparisons in databaseKind would miss every name.
QStringList userTables(fb::Attachment &attachment)
{
    QStringList names;
    fb::TransactionOptions options;
    options.readOnly = true;
    fb::Transaction transaction(attachment, options);
    transaction.start();
    fb::Statement statement(attachment, transaction,
                            QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                           "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                           "AND RDB$VIEW_BLR IS NULL"));
    auto cursor = statement.openCursor();
    while (cursor->fetch())
        names << cursor->value(0).toString().trimmed();
    cursor->close();
    transaction.rollback();
    return names;
}

} // namespace

// Sorts an open database by its table names alone; rows and columns are not looked at. It starts
// and ends its own transaction through userTables, so the caller only has to keep the attachment
// open.
DatabaseKind databaseKind(fb::Attachment &attachment, int productCode)
{
    const QStringList tables = userTables(attachment);
    // Tested before the product code, so a newly created database without tables is Empty for
    // either product and not Foreign.
    if (tables.isEmpty())
        return DatabaseKind::Empty;
    if (productCode == 2)
        return tables.contains(QStringLiteral("ADMIN1")) ? DatabaseKind::Program
                                                         : DatabaseKind::Foreign;
    // All five core tables must be there, and extra ones do no harm: a database with FAKTURY,
    // KONTRAHENCI, TOWARY and SPRZEDAWCY but no NUMERACJE is Foreign.
    for (const char *table : kCoreTables) {
        if (!tables.contains(QLatin1String(table)))
            return DatabaseKind::Foreign;
    }
    return DatabaseKind::Program;
}

// Classifies a file without the engine ever opening it: the attachment goes to a copy, so anything
// attaching writes lands there. A folder, copy or engine failure is thrown as std::runtime_error,
// which keeps "could not tell" apart from the kinds returned. The private folder needs room for
// the whole database.
DatabaseKind databaseFileKind(const QString &path, int productCode, const QString &privateFolder)
{
    // A folder of mode 0700 of our own, so the copy of the user's data is never readable by
    // others, and is gone with the folder whatever happens.
    QTemporaryDir folder(privateFolder + QStringLiteral("/probe-XXXXXX"));
    if (!folder.isValid())
        throw std::runtime_error("no private folder for a copy: "
                                 + folder.errorString().toStdString());
    const QString copy = folder.filePath(QFileInfo(path).fileName());
    std::error_code ec;
    std::filesystem::copy_file(QFile::encodeName(path).toStdString(),
                               QFile::encodeName(copy).toStdString(), ec);
    if (ec)
        throw std::runtime_error(ec.message());
    // The copy may inherit the original's mode. The engine opens files for writing, so a copy of a
    // read-only original could otherwise be refused.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    fb::ConnectionParams params;
    params.path = copy;
    try {
        fb::Attachment attachment;
        attachment.attach(params);
        const DatabaseKind content = databaseKind(attachment, productCode);
        attachment.detach();
        return content;
    } catch (const fb::Error &e) {
        // The engine names the file it was given: the user knows the original.
        throw std::runtime_error(engineReason(e.message())
                                     .replace(copy, QFileInfo(path).absoluteFilePath())
                                     .toStdString());
    }
}

// Identifies a database by absolute path and creation stamp, read straight from the header without
// attaching. Another database put at the same path gets a different stamp if it was created at
// another moment. An empty result means the file could not be read or does not start like a
// database.
QString databaseFileStamp(const QString &path)
{
    // The header page starts with the page header (type 1 at byte 0), the page size (bytes
    // 16-17) and the on-disk structure's version with the engine's flag 0x8000 (18-19);
    // the creation date and time are the eight bytes from byte 44.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // 52 bytes is the least that covers the last field used: eight bytes starting at 44. A shorter
    // file is turned away before any index into the header.
    const QByteArray head = file.read(52);
    if (head.size() < 52 || head.at(0) != 1)
        return QString();
    // Reads a little-endian 16-bit value: bytes 00 20 give 0x2000, which is 8192. The quint8 casts
    // matter because char may be signed, and a byte from 0x80 up would otherwise spread its sign
    // over the high bits.
    const auto word = [&head](int at) {
        return quint16(quint8(head.at(at)) | quint16(quint8(head.at(at + 1))) << 8);
    };
    const quint16 pageSize = word(16);
    // A page size must be a power of two of at least 1024. 8192 & 8191 is 0 and passes, while 5000
    // & 4999 is not 0 and is refused.
    if (pageSize < 1024 || (pageSize & (pageSize - 1)) != 0 || (word(18) & 0x8000) == 0)
        return QString();
    return QFileInfo(path).absoluteFilePath() + QLatin1Char('|')
           + QString::fromLatin1(head.mid(44, 8).toHex());
}

// Joins the engine's multi-line message into one line, without the dashes that lead its
// continuation lines: "a", "-b", "-c" become "a; b; c". Lines that hold only blanks or dashes
// vanish, so no empty parts appear between the separators.
QString engineReason(const QString &message)
{
    QStringList parts;
    for (QString line : message.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed();
        while (line.startsWith(QLatin1Char('-')))
            line.remove(0, 1);
        if (!line.isEmpty())
            parts << line;
    }
    return parts.join(QStringLiteral("; "));
}

// Opens the file itself, not a copy, and wants both the schema version table and the tables
// databaseKind looks for. Engine errors come back as a refusal with their text, not as an
// exception. The reason may be null and is left untouched on success, so callers should read it
// only after false.
bool isProgramDatabase(const QString &path, int productCode, QString *reason)
{
    auto refuse = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    const QFileInfo info(path);
    // isFile() follows links, so a link to a regular file would pass it; the second test is what
    // refuses links.
    if (!info.isFile() || info.isSymLink())
        return refuse(QStringLiteral("not a regular file"));
    try {
        fb::ConnectionParams params;
        params.path = info.absoluteFilePath();
        fb::Attachment attachment;
        attachment.attach(params);
        // The inner block ends the cursor, statement and transaction before databaseKind starts
        // its own transaction and before the attachment is detached.
        bool found = false;
        {
            fb::TransactionOptions options;
            options.readOnly = true;
            fb::Transaction transaction(attachment, options);
            transaction.start();
            fb::Statement statement(attachment, transaction,
                                    QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS "
                                                   "WHERE RDB$RELATION_NAME = ? "
                                                   "AND RDB$VIEW_BLR IS NULL"));
            // No TRIM is needed here, unlike in userTables: SQL comparison ignores the blanks that
            // pad the stored name.
            statement.bind(0,
                           productCode == 2 ? QStringLiteral("ADMIN1") : QStringLiteral("VERSION"));
            auto cursor = statement.openCursor();
            found = cursor->fetch() && cursor->value(0).toLongLong() > 0;
            cursor->close();
            transaction.rollback();
        }
        const DatabaseKind content = databaseKind(attachment, productCode);
        // Detached before the verdict, so the file is free again when the caller gets it:
        // backupAndRestore renames the restored file over the working database after this check.
        attachment.detach();
        if (!found)
            return refuse(QStringLiteral("no schema version table: not this program's database"));
        if (content != DatabaseKind::Program)
            return refuse(QStringLiteral("no core tables: not this program's database"));
        return true;
    } catch (const fb::Error &e) {
        return refuse(e.message());
    } catch (const std::exception &e) {
        return refuse(QString::fromLocal8Bit(e.what()));
    }
}

// Picks the first cause that fits, so the order of the tests is part of the result. The state of
// the path is generally asked first, because it holds whatever the engine said; the engine's words
// then separate the cases the file system cannot show.
QString databaseFailureReason(const QString &path, const QString &engineText)
{
    const QFileInfo info(path);
    // Lowered once, so every piece searched for below must be written in lower case or it will
    // never match.
    const QString text = engineText.toLower();
    auto says = [&text](std::initializer_list<const char *> pieces) {
        for (const char *piece : pieces) {
            if (text.contains(QLatin1String(piece)))
                return true;
        }
        return false;
    };
    // Added only where another database or an archive is the way out. A file that is locked or
    // lacks access rights may be intact, so those texts do not send the user to a restore.
    const QString restore = QStringLiteral(
        "; proszę wskazać właściwą bazę danych lub odtworzyć ją z archiwum (zakładka Ustawienia)");
    if (info.isDir())
        return QStringLiteral("w miejscu pliku bazy danych jest folder") + restore;
    // Moved to the server: the data is there, and a database restored here would be a second,
    // split copy of it.
    if (const std::optional<MovedDatabaseNote> note = movedDatabaseNote(path))
        return QStringLiteral("plik bazy danych nie istnieje, ponieważ baza została przeniesiona "
                              "na serwer bazy danych: ")
               + movedDatabasePlace(*note)
               + QStringLiteral("; proszę połączyć się z nią przez serwer (BAZA DANYCH \u2192 "
                                "Połączenie z bazą danych, z hasłem podanym przy udostępnianiu)");
    // Must stay ahead of the damage test below: an engine message for a missing file can contain
    // both "I/O error" and "No such file", and the broader piece would report it as damaged.
    if (!info.exists() || says({"no such file", "file not found"}))
        return QStringLiteral("plik bazy danych nie istnieje") + restore;
    // The engine opens its files for reading and writing: a file or folder that does not
    // allow both is refused whatever it holds.
    if (!info.isReadable() || !info.isWritable() || says({"no permission", "permission denied"}))
        return QStringLiteral("brak prawa odczytu lub zapisu pliku bazy danych dla bieżącego "
                              "użytkownika; proszę nadać mu te prawa (np. chmod u+rw) do pliku "
                              "i folderu, w którym leży");
    if (info.size() == 0)
        return QStringLiteral("plik bazy danych jest pusty (0 bajtów)") + restore;
    // Also ahead of the damage test, since a message such as I/O error during "lock" operation
    // contains "i/o error" too.
    if (says({"opened by another", "already opened", "\"lock\" operation", "lock time-out",
              "lock conflict", "in use"}))
        return QStringLiteral("plik bazy danych jest otwarty przez inny proces (inną kopię "
                              "programu, serwer Firebird lub program do kopii zapasowych); proszę "
                              "go zamknąć i uruchomić program ponownie");
    if (says({"unsupported on-disk structure"}))
        return QStringLiteral("plik jest bazą danych innej wersji serwera Firebird lub innego "
                              "programu")
               + restore;
    if (says({"is not a valid database", "not a valid database"}))
        return QStringLiteral("plik nie jest bazą danych Firebird") + restore;
    // The broadest set of pieces, so it comes after every more specific cause; a new specific case
    // belongs above it.
    if (says({"size is less than expected", "unexpected end", "truncat", "corrupt", "wrong page",
              "page type", "checksum", "database file appears", "i/o error", "read error",
              "bad checksum", "invalid page"}))
        return QStringLiteral("plik bazy danych jest uszkodzony lub obcięty; proszę odtworzyć "
                              "bazę z archiwum lub uruchomić naprawę bazy danych (zakładka "
                              "Ustawienia)");
    // Reached with no engine text when the path itself showed nothing wrong: an empty text matches
    // none of the pieces.
    if (engineText.isEmpty())
        return QStringLiteral("silnik bazy danych nie może otworzyć pliku");
    return QStringLiteral("silnik bazy danych nie może otworzyć pliku: ") + engineText;
}

QString movedDatabasePlace(const MovedDatabaseNote &note)
{
    QString place = QStringLiteral("host \u201E") + note.server
                    + QStringLiteral("\u201D, plik \u201E") + note.database
                    + QStringLiteral("\u201D");
    if (!note.user.isEmpty())
        place += QStringLiteral(", użytkownik \u201E") + note.user + QStringLiteral("\u201D");
    return place;
}

// Chooses the text from the error's predicates, not from words in its message, and the first true
// one wins. What none of them covers ends with the engine's own message, put on one line by
// engineReason.
QString serverFailureReason(const fb::Error &error, const fb::ConnectionParams &params)
{
    QString host = params.server;
    QString port = QStringLiteral("3050");
    // The server may carry a port after a slash: "biuro/3051" gives host "biuro" and port "3051",
    // while plain "biuro" keeps 3050, Firebird's default.
    if (const qsizetype slash = host.lastIndexOf(QLatin1Char('/')); slash >= 0) {
        port = host.mid(slash + 1);
        host = host.left(slash);
    }
    // The stated return type forces a finished QString. Where Qt's string builder is enabled, a
    // deduced type would be an unevaluated sum that could refer to parts already gone.
    const auto quoted = [](const QString &text) -> QString {
        return QStringLiteral("\u201E") + text + QStringLiteral("\u201D");
    };
    const QString where = QStringLiteral(" na komputerze ") + quoted(host);
    if (error.isLoginRefused())
        return QStringLiteral("serwer bazy danych") + where
               + QStringLiteral(" nie przyjął użytkownika ") + quoted(params.user)
               + QStringLiteral(" z podanym hasłem; proszę wpisać login i hasło nadane przy "
                                "udostępnianiu bazy (BAZA DANYCH \u2192 Połączenie z bazą danych)");
    if (error.isServerUnreachable())
        return QStringLiteral("serwer Firebird") + where
               + QStringLiteral(" nie odpowiada na porcie ") + port
               + QStringLiteral(": nie jest uruchomiony albo port jest zamknięty (zapora sieciowa)")
               + firebirdServerAdvice();
    if (error.isFileMissing())
        return QStringLiteral("serwer") + where + QStringLiteral(" nie znalazł pliku bazy danych ")
               + quoted(params.path)
               + QStringLiteral("; ścieżka musi być taka, jaką plik ma na komputerze z bazą");
    if (error.isFileAccessDenied())
        return QStringLiteral("serwer") + where
               + QStringLiteral(" nie ma prawa odczytu i zapisu pliku ") + quoted(params.path)
               + QStringLiteral("; właścicielem pliku musi być użytkownik firebird");
    if (error.isNotADatabase())
        return QStringLiteral("plik ") + quoted(params.path) + where
               + QStringLiteral(" nie jest bazą danych Firebird");
    if (error.isPermissionDenied())
        return QStringLiteral("użytkownik ") + quoted(params.user)
               + QStringLiteral(" nie ma praw do tej bazy danych; proszę nadać mu je, uruchamiając "
                                "ponownie skrypt udostępniania bazy na komputerze z bazą");
    if (error.isConnectionLost())
        return QStringLiteral("połączenie z serwerem bazy danych") + where
               + QStringLiteral(" zostało przerwane");
    return QStringLiteral("serwer bazy danych") + where + QStringLiteral(" odmówił połączenia: ")
           + engineReason(error.message());
}

// Attaches and detaches at once, so no connection is left open. An empty result means success. The
// engine's text is written only on failure, but loginRefused is reset first, so it is valid either
// way; both pointers may be null.
QString tryConnection(const fb::ConnectionParams &params, QString *engineText, bool *loginRefused)
{
    if (loginRefused)
        *loginRefused = false;
    try {
        fb::Attachment attachment;
        attachment.attach(params);
        attachment.detach();
        return QString();
    } catch (const fb::Error &e) {
        if (engineText)
            *engineText = e.message();
        if (loginRefused)
            *loginRefused = e.isLoginRefused();
        return serverFailureReason(e, params);
    }
}

QString movedDatabaseNotePath(const QString &path)
{
    return path + QStringLiteral(".na-serwerze");
}

// Reads "key = value" lines, with keys in any letter case; unknown keys are ignored and a repeated
// key keeps its last value. A file that is missing or cannot be opened gives an empty note, so
// callers test the fields.
MovedDatabaseNote readMovedDatabaseNote(const QString &path)
{
    MovedDatabaseNote note;
    QFile file(movedDatabaseNotePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return note;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype at = line.indexOf(QLatin1Char('='));
        // Skips lines with no "=" (-1) or nothing before it (0). Only the first "=" splits, so
        // "User = a=b" gives the value "a=b".
        if (at <= 0)
            continue;
        const QString key = line.left(at).trimmed();
        const QString value = line.mid(at + 1).trimmed();
        if (key.compare(QLatin1String("Server"), Qt::CaseInsensitive) == 0)
            note.server = value;
        else if (key.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0)
            note.database = value;
        else if (key.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0)
            note.user = value;
    }
    return note;
}

std::optional<MovedDatabaseNote> movedDatabaseNote(const QString &path)
{
    // A file present at the path outranks the note, so a leftover note has no effect once a
    // database is back in place.
    if (path.isEmpty() || QFileInfo::exists(path))
        return std::nullopt;
    MovedDatabaseNote note = readMovedDatabaseNote(path);
    // A note without the database's path does not say where to connect, so it counts as none.
    if (note.database.isEmpty())
        return std::nullopt;
    return note;
}

// Unlike movedDatabaseNote, this also answers when only the renamed original is found and the note
// is missing or incomplete. An empty text means there is no sign of a move.
QString movedDatabaseNotice(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || file.exists())
        return QString();
    // The newest original kept aside: the names end in the date and time of the move.
    QStringList asides = file.dir().entryList({file.fileName() + QStringLiteral(".przeniesiona-*")},
                                              QDir::Files, QDir::Name);
    const QString aside = asides.isEmpty() ? QString() : file.dir().filePath(asides.last());
    const MovedDatabaseNote note = readMovedDatabaseNote(path);
    if (aside.isEmpty() && note.database.isEmpty())
        return QString();
    QString text = translateText(QStringLiteral(
        "Baza danych tego komputera została przeniesiona na serwer bazy danych skryptem "
        "udostępniania; program nie tworzy w jej miejscu nowej, pustej bazy."));
    // With only the renamed original to go by, the place is left out, and the closing sentence
    // asks for all the data instead of just the password.
    if (!note.database.isEmpty()) {
        text += QStringLiteral("\n") + translateText(QStringLiteral("Host:")) + QLatin1Char(' ')
                + note.server + QStringLiteral("\n") + translateText(QStringLiteral("Baza danych:"))
                + QLatin1Char(' ') + note.database;
        if (!note.user.isEmpty())
            text += QStringLiteral("\n") + translateText(QStringLiteral("Użytkownik:"))
                    + QLatin1Char(' ') + note.user;
    }
    if (!aside.isEmpty())
        text += QStringLiteral("\n")
                + translateText(QStringLiteral("Oryginalny plik zachowano jako:"))
                + QLatin1Char(' ') + aside;
    // The window that opens next is filled from the note: only the password is left to type.
    text += QStringLiteral("\n")
            + translateText(
                note.database.isEmpty()
                    ? QStringLiteral("Proszę wpisać te dane i hasło podane przy udostępnianiu "
                                     "w oknie \u201EPołączenie z bazą danych\u201D, które otworzy "
                                     "się teraz.")
                    : QStringLiteral("Okno \u201EPołączenie z bazą danych\u201D, które otworzy się "
                                     "teraz, ma już te dane; proszę wpisać w nim hasło podane przy "
                                     "udostępnianiu."));
    return text;
}
