#include "SafetyFixture.h"

#include <ExternalTools.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

// Bitwise CRC-32 as zip uses it. The subtraction turns the lowest bit into a mask of all ones or
// all zeros, so the polynomial is applied only when that bit is set. Empty data gives 0.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        // Where char is signed, a byte such as 0x80 would otherwise be sign-extended and flip the
        // upper 24 bits too.
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

// Zip numbers are little-endian: 0x04034b50 comes out as the bytes 50 4B 03 04, the "PK" mark of
// an entry.
void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

void withDatabase(const QString &path, const std::function<void(fb::Attachment &,
                                                                 fb::Transaction &)> &work)
{
    fb::ConnectionParams params;
    params.path = path;
    withConnection(params, work);
}

} // namespace

// Runs the work in one transaction and commits it. The inner block ends the transaction's life
// before the detach. If the work throws, neither the commit nor the detach below is reached.
void withConnection(const fb::ConnectionParams &params,
                    const std::function<void(fb::Attachment &, fb::Transaction &)> &work)
{
    fb::Attachment attachment;
    attachment.attach(params);
    {
        fb::Transaction tx(attachment);
        tx.start();
        work(attachment, tx);
        // The work may have committed or rolled back by itself.
        if (tx.isActive())
            tx.commit();
    }
    attachment.detach();
}

SafetyTest::SafetyTest()
    : oldTemp(qgetenv("TEMP"))
{
    QDir().mkpath(folder.filePath(QStringLiteral("tmp")));
    // Set before the configuration is created, so whatever reads TEMP from here on gets the test's
    // own folder.
    qputenv("TEMP", folder.filePath(QStringLiteral("tmp")).toUtf8());
    configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                        folder.filePath(QStringLiteral("program/garvanto")));
    ini = createIniFile(configuration->getIniPath(), getLogging());
    workingPath = configuration->getDatabasePath();
    createProgramDatabase(workingPath, {QStringLiteral("Alfa"), QStringLiteral("Beta")});
}

SafetyTest::~SafetyTest()
{
    // A tool replaced several times in one test is listed, and reset, as many times.
    for (const QString &tool : replacedTools)
        setExternalToolPath(tool, QString());
    qputenv("TEMP", oldTemp);
}

void SafetyTest::createProgramDatabase(const QString &path, const QStringList &names)
{
    fb::ConnectionParams params;
    params.path = path;
    fb::Attachment attachment;
    attachment.create(params);
    {
        fb::Transaction ddl(attachment);
        ddl.start();
        attachment.executeImmediate(ddl, QStringLiteral("CREATE TABLE VERSION (VERSION INTEGER)"));
        attachment.executeImmediate(
            ddl, QStringLiteral("CREATE TABLE KONTRAHENCI (NR INTEGER, NAZWA VARCHAR(100))"));
        // The other core tables every working database has; they tell it from another
        // program's file.
        for (const char *table : {"FAKTURY", "TOWARY", "SPRZEDAWCY", "NUMERACJE"})
            attachment.executeImmediate(
                ddl, QStringLiteral("CREATE TABLE %1 (ID INTEGER)").arg(QLatin1String(table)));
        // Firebird needs the new tables committed before statements in another transaction can use
        // them, hence a second transaction for the rows.
        ddl.commit();
        fb::Transaction tx(attachment);
        tx.start();
        attachment.executeImmediate(tx,
                                    QStringLiteral("INSERT INTO VERSION (VERSION) VALUES (207)"));
        for (int i = 0; i < names.size(); ++i) {
            fb::Statement insert(attachment, tx,
                                 QStringLiteral("INSERT INTO KONTRAHENCI (NR, NAZWA) VALUES (?, ?)"));
            // Parameters count from 0 but NR from 1: Alfa gets 1 and Beta 2, which is the order
            // customers() returns.
            insert.bind(0, i + 1).bind(1, names.at(i));
            insert.execute();
        }
        tx.commit();
    }
    attachment.detach();
}

// A valid database with none of the tables createProgramDatabase() makes, so it stands for another
// program's file.
void SafetyTest::createForeignDatabase(const QString &path)
{
    fb::ConnectionParams params;
    params.path = path;
    fb::Attachment attachment;
    attachment.create(params);
    {
        fb::Transaction ddl(attachment);
        ddl.start();
        attachment.executeImmediate(ddl, QStringLiteral("CREATE TABLE RECIPES (NAME VARCHAR(40))"));
        ddl.commit();
    }
    attachment.detach();
}

QStringList SafetyTest::customers(const QString &path)
{
    QStringList names;
    withDatabase(path, [&](fb::Attachment &db, fb::Transaction &tx) {
        fb::Statement select(db, tx, QStringLiteral("SELECT NAZWA FROM KONTRAHENCI ORDER BY NR"));
        auto cursor = select.openCursor();
        while (cursor->fetch())
            names << cursor->value(0).toString();
    });
    return names;
}

void SafetyTest::addCustomer(const QString &path, const QString &name)
{
    withDatabase(path, [&](fb::Attachment &db, fb::Transaction &tx) {
        // MAX without grouping yields one row even for an empty table, so a row is inserted there
        // too, with NR 1; after Alfa and Beta it gets 3.
        fb::Statement insert(db, tx,
                             QStringLiteral("INSERT INTO KONTRAHENCI (NR, NAZWA) "
                                            "SELECT COALESCE(MAX(NR), 0) + 1, ? FROM KONTRAHENCI"));
        insert.bind(0, name);
        insert.execute();
    });
}

// A file that can't be opened gives an empty array, while an empty file still gives a 32-byte
// digest.
QByteArray SafetyTest::fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// The body is shell text; its exit status becomes the tool's. The script needs the execute
// permission to be started by its path.
QString SafetyTest::fakeTool(const QString &name, const QString &body)
{
    const QString path = folder.writeFile(QStringLiteral("tools/") + name,
                                          ("#!/bin/sh\n" + body + "\n").toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setExternalToolPath(name, path);
    replacedTools << name;
    return path;
}

// Writes each entry to the archive and its record to a separate directory, which is appended after
// the last entry. For a name in symlinks, the data is the link's target.
QString SafetyTest::writeZip(const QString &fileName,
                             const QList<QPair<QString, QByteArray>> &entries,
                             const QStringList &symlinks)
{
    QByteArray out;
    QByteArray directory;
    for (const auto &[name, data] : entries) {
        const QByteArray rawName = name.toUtf8();
        // Taken before the header is written: after a first entry with a 5-byte name and 3 bytes
        // of data, the second starts at 30 + 5 + 3 = 38.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        put32(out, 0x04034b50);
        put16(out, 10);
        put16(out, 0);
        put16(out, 0); // stored
        put16(out, 0);
        // The DOS date 1 January 1980; zero would mean month 0 and day 0.
        put16(out, 0x21);
        put32(out, crc);
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        put16(out, quint16(rawName.size()));
        put16(out, 0);
        out += rawName;
        out += data;

        const bool link = symlinks.contains(name);
        put32(directory, 0x02014b50);
        put16(directory, quint16((3 << 8) | 30)); // made on Unix
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0x21);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, quint32(data.size()));
        put16(directory, quint16(rawName.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        // The upper half holds the Unix mode, symbolic link or regular file, which readers heed
        // because the record says it was made on Unix.
        put32(directory, (link ? 0120777u : 0100644u) << 16);
        put32(directory, offset);
        directory += rawName;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return folder.writeFile(fileName, out);
}
