#pragma once

#include "FirebirdServer.h"
#include "TestPaths.h"

#include <FirebirdRows.h>

#include <Attachment.h>
#include <Statement.h>
#include <TFormDatabase.h>
#include <Transaction.h>

#include <QFile>
#include <QString>
#include <QVariant>

#include <initializer_list>

#include <gtest/gtest.h>

// The firm's database shared through a Firebird server on loopback: the program's built
// database copied to the server, and the login the program is given there.
namespace shareddb {

// The firm's numbering scheme "standard" (#N/#MM/#YYYY, every counter at 1, restarting every
// month) and its issuer V1 numbering by it.
inline const char *const SchemeSql
    = "INSERT INTO NUMERACJE (ID_NUMERACJI, FORMAT, AKTUALNY_NUMER, NRFAKTURYPR, "
      "NRFAKTURYKOR, NRFAKTURYEXPO, NRFAKTURYWEW, NRFAKTURYZAL, NRNOTYKOR, NR_NK, NR_RRFUN, "
      "NR_KP, NR_ZAK, NR_PKPIR, NRZLECENIA, NR_ZBIORCZEJ, NRPARAGONU, NOWY_MIESIAC, "
      "NR_ZAGRANICZNA, NR_UNIJNA, WSP_UNIJNE_PODST, NR_KORYGUJACE_RR) VALUES ('standard', "
      "'#N/#MM/#YYYY', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1)";
inline const char *const IssuerSql
    = "INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, WIDOCZNY) VALUES ('V1', "
      "'standard', 'Warsztat', '1234563218', 1)";

// Where the database is on the server and who logs in to it.
struct Database
{
    QString server;
    QString path;
    QString login;
    QString password;

    fb::ConnectionParams params() const
    {
        return TFormDatabase::serverLoginParams(server, path, login, password);
    }

    // One statement in an attachment and a transaction of its own, as the login; a change is
    // committed. Read committed by default, so a row another workstation holds is read as
    // last committed instead of waited for.
    QVariant run(const QString &sql, const fb::TransactionOptions &options
                                     = fb::TransactionOptions::readCommitted(true)) const
    {
        return firstValueOn(params(), sql, {}, options);
    }

    // Statements run in one attachment and one transaction, committed together.
    void runAll(std::initializer_list<const char *> statements) const
    {
        fb::Attachment attachment;
        attachment.attach(params());
        fb::Transaction transaction(attachment);
        transaction.start();
        for (const char *sql : statements)
            fb::Statement(attachment, transaction, QString::fromUtf8(sql)).execute();
        transaction.commit();
        attachment.detach();
    }
};

// Copies the program's built database to the running server, readable by its owner only as
// the server wants it, and gives `login` access to it. A fatal failure when it cannot.
inline void put(FirebirdServer &server, const QString &login, const QString &password,
                Database *database)
{
    *database
        = {server.server(), server.dataFolder() + QStringLiteral("Veverad.fdb"), login, password};
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb"), database->path));
    QFile::setPermissions(database->path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(server.addLogin(login, password, database->path)) << server.error().toStdString();
}

// The firm's issuer with its numbering scheme, a customer K1 and a ware T1 (oil at 23 %), each
// in a statement of its own.
inline void addFirm(const Database &database)
{
    for (const char *sql :
         {SchemeSql, IssuerSql, "INSERT INTO KONTRAHENCI (IDENT, NIP) VALUES ('K1', '5260250274')",
          "INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, MAGAZYN, MINIMUM) VALUES "
          "('T1', 'Olej', 'l', '23', 10, 12.3, 100, 0)"})
        database.run(QString::fromUtf8(sql));
}

} // namespace shareddb
