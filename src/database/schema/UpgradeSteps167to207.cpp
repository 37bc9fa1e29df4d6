// Upgrade blocks for the working versions 167 to 205; the run itself takes 206 to 207.

#include "UpgradeStepsLate.h"

#include <Converter.h>
#include <IIniFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace LateUpgrade {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Adds a column; on 2 reconnects and fills it with the value (bound). 0 fails.
bool addAndFill(UpgradeOps &ops, const char *table, const char *column, const char *type,
                const QString &value)
{
    // Three outcomes matter here: 0 means failure, 2 means the column was added just now, and
    // anything else leaves the existing values alone. The return value rests on this result; the
    // result of the fill does not enter it.
    const int result = ops.addColumn(s(table), s(column), s(type));
    if (result == 2) {
        // The UPDATE names a column that did not exist a moment ago, so the connection is renewed
        // first to make the new metadata visible to it.
        ops.reconnect();
        ops.run(QStringLiteral("UPDATE ") + s(table) + QStringLiteral(" SET ") + s(column)
                    + QStringLiteral(" = ?;"),
                {value});
    }
    return result != 0;
}

// addColumnWithDefault on every table, all of them attempted.
bool addWithDefaultToAll(UpgradeOps &ops, std::initializer_list<const char *> tables,
                         const char *column, const char *type, const QString &value)
{
    bool ok = true;
    // The call stands to the left of && on purpose: with "ok && ..." the first failure would skip
    // the remaining tables. One failed table still makes the whole result false.
    for (const char *table : tables)
        ok = ops.addColumnWithDefault(s(table), s(column), s(type), value) && ok;
    return ok;
}

// The first names split off NAZWISKO into NAME; NAZWISKO keeps the surname. Values are
// bound, so an apostrophe in a name is stored like any other character.
void splitNames(UpgradeOps &ops, const QString &table)
{
    // The rows are collected before the first UPDATE, so changing NAZWISKO in the loop does not
    // disturb the reading.
    const auto rows = ops.select(QStringLiteral("SELECT IDENT, NAZWISKO FROM ") + table
                                 + QStringLiteral(" WHERE NAZWISKO IS NOT NULL;"));
    if (!rows)
        return;
    for (const QVariantList &row : *rows) {
        const QString fullName = row.value(1).toString();
        if (fullName.isEmpty())
            continue;
        const auto [firstNames, surname] = splitPersonName(fullName);
        // Both columns change in one statement, so a row cannot end up with the first names stored
        // in NAME and still present in NAZWISKO. IDENT picks the row, as several people may share
        // a name.
        ops.run(QStringLiteral("UPDATE ") + table
                    + QStringLiteral(" SET NAME = ?, NAZWISKO = ? WHERE IDENT = ?;"),
                {firstNames, surname, row.value(0)});
    }
}

// The eleven document tables that get the same header columns. Blocks 179 and 188 both walk this
// list, so a table added or removed here changes both, and a table named here has to exist by the
// time version 179 is reached.
const std::initializer_list<const char *> kHeaderTables = {
    "FAKTURY",          "FAKTURY_KORYG", "FAKTURY_ZAGR", "INVOICE_ADVANCE",
    "ZBIORCZE",         "FAKTURY_EXPO",  "FAKTURY_KORYG_RR", "FAKTURY_PROFORMA",
    "FAKTURY_ZAL",      "ZAKUPOWE",      "ZLECENIA"};

bool block170(UpgradeOps &ops)
{
    if (!addAndFill(ops, "FAKTURY_ZAL", "UWAGI", "VARCHAR(500)", QString()))
        return false;
    const int split = ops.addColumn(QStringLiteral("FAKTURY_ZAL"), QStringLiteral("SPLIT_PAYMENT"),
                                    QStringLiteral("SMALLINT"));
    if (split == 0)
        return false;
    // The conversion belongs to the moment the column appears. When SPLIT_PAYMENT was there
    // already, the ITYP values are left as they are.
    if (split == 2) {
        ops.reconnect();
        // The flag has to be set before ITYP is rewritten. A row with ITYP 10 first gets
        // SPLIT_PAYMENT 1 and then ITYP 0; in the opposite order no row would still hold 10 and
        // the flag would be lost.
        ops.run(QStringLiteral("UPDATE FAKTURY_ZAL SET SPLIT_PAYMENT = 1 WHERE ITYP = ?;"), {10});
        ops.run(QStringLiteral("UPDATE FAKTURY_ZAL SET ITYP = ? WHERE ITYP = ?;"), {0, 10});
    }
    return addAndFill(ops, "FAKTURY_ZAL", "NR_GLOWNY", "VARCHAR(25)", QString());
}

bool block172(UpgradeOps &ops)
{
    if (!ops.addColumnWithDefault(QStringLiteral("SPRZEDAWCY"), QStringLiteral("TYPE_OF_COMPANY"),
                                  QStringLiteral("SMALLINT"), QStringLiteral("0")))
        return false;
    const int name = ops.addColumn(QStringLiteral("SPRZEDAWCY"), QStringLiteral("NAME"),
                                   QStringLiteral("VARCHAR(50)"));
    // Names are split only when NAME was added in this run. On a second split NAZWISKO would hold
    // just the surname, and the first names already stored in NAME would be overwritten.
    if (name == 2) {
        ops.reconnect();
        splitNames(ops, QStringLiteral("SPRZEDAWCY"));
    }
    return name != 0;
}

bool block177(UpgradeOps &ops)
{
    if (!addAndFill(ops, "FAKTURY_KORYG", "NR_KSEF_FA_KORYGOWANEJ", "VARCHAR(40)", QString()))
        return false;
    const int recipient = ops.addColumn(QStringLiteral("FAKTURY_KORYG"), QStringLiteral("ID_ODBIORCY"),
                                        QStringLiteral("VARCHAR(100)"));
    if (recipient == 0)
        return false;
    if (recipient == 2) {
        ops.reconnect();
        // A correction takes the recipient of the invoice it corrects, matched by NR_FAKTURY.
        // Where FAKTURY has no such number the subquery gives NULL, so the row stays open for the
        // next statement.
        ops.run(QStringLiteral(
            "UPDATE FAKTURY_KORYG FK SET FK.ID_ODBIORCY = (SELECT F.ID_ODBIORCY FROM FAKTURY F "
            "WHERE F.NR_FAKTURY = FK.NR_FAKTURY) WHERE FK.ID_ODBIORCY IS NULL"));
        // Second source for what the first statement left NULL: corrections of kind ZAL_KSEF look
        // up their invoice in FAKTURY_ZAL. It has to come second, because its IS NULL test is what
        // protects the recipients already found in FAKTURY.
        ops.run(QStringLiteral(
            "UPDATE FAKTURY_KORYG FK SET FK.ID_ODBIORCY = (SELECT F.ID_ODBIORCY FROM FAKTURY_ZAL F "
            "WHERE F.NR_FAKTURY = FK.NR_FAKTURY) WHERE FK.ID_ODBIORCY IS NULL AND "
            "FK.RODZAJ_KOR = 'ZAL_KSEF'"));
    }
    if (!ops.addColumnWithDefault(QStringLiteral("KONTRAHENCI"), QStringLiteral("TYPE_OF_COMPANY"),
                                  QStringLiteral("SMALLINT"), QStringLiteral("0")))
        return false;
    const int name = ops.addColumn(QStringLiteral("KONTRAHENCI"), QStringLiteral("NAME"),
                                   QStringLiteral("VARCHAR(50)"));
    if (name == 0)
        return false;
    if (name == 2) {
        ops.reconnect();
        splitNames(ops, QStringLiteral("KONTRAHENCI"));
    }
    // Reached on every successful path, also when neither column was new, so the next block starts
    // on a fresh connection that sees the changed columns.
    ops.reconnect();
    return true;
}

bool block178(UpgradeOps &ops)
{
    // The trigger is requested for a table found in place as well as for a new one, but not when
    // creating the table failed. Blocks 180 and 181 insert pictures without naming an ID and then
    // look them up by ID, so they depend on it.
    const bool ok = (ops.tableExists(QStringLiteral("IMAGES"))
                     || createSchemaTable(ops, QStringLiteral("IMAGES")))
                    && addIdentityTrigger(ops, QStringLiteral("IMAGES"), QStringLiteral("ID"));
    if (ok)
        ops.reconnect();
    return ok;
}

bool block179(UpgradeOps &ops)
{
    // The picture columns start at 0, which the following blocks read as "no picture linked", the
    // same as NULL. All four groups are attempted even after a failure, and the version moves on
    // only when each succeeded.
    bool ok = addWithDefaultToAll(ops, kHeaderTables, "COMMENT_IMG", "BIGINT", QStringLiteral("0"));
    ok = addWithDefaultToAll(ops, {"SPRZEDAWCY"}, "BACKGROUND_IMG", "BIGINT", QStringLiteral("0")) && ok;
    ok = addWithDefaultToAll(ops, {"SPRZEDAWCY"}, "LOGO_IMG", "BIGINT", QStringLiteral("0")) && ok;
    ok = addWithDefaultToAll(ops, {"SPRZEDAWCY"}, "SIGNATURE_IMG", "BIGINT", QStringLiteral("0")) && ok;
    if (ok)
        ops.reconnect();
    return ok;
}

qint64 highestPictureId(UpgradeOps &ops)
{
    // An empty IMAGES gives 0, so a later "ID > 0" covers every picture inserted since. Callers
    // take this value before inserting and use it as the mark between older pictures and their
    // own.
    const auto rows = ops.select(QStringLiteral("select first 1 id from images order by id desc;"));
    if (!rows || rows->size() != 1)
        return 0;
    return rows->front().value(0).toLongLong();
}

// Removes the pictures this run inserted above `above`, and resets every issuer link that
// pointed at one of them, so no issuer is left linked to a missing picture.
void removePicturesAbove(UpgradeOps &ops, qint64 above)
{
    // With above = 40, a link to picture 42 goes back to 0 while a link to 38 stays. An issuer
    // reset to 0 counts as unlinked again, so a repeated block picks it up once more.
    for (const char *link : {"LOGO_IMG", "SIGNATURE_IMG", "BACKGROUND_IMG"})
        ops.run(QStringLiteral("UPDATE SPRZEDAWCY SET ") + s(link) + QStringLiteral(" = 0 WHERE ")
                    + s(link) + QStringLiteral(" > ?;"),
                {above});
    ops.run(QStringLiteral("DELETE FROM IMAGES WHERE ID > ?;"), {above});
}

// The logo or signature part of block 180: one INSERT … SELECT copies every unlinked
// blob into IMAGES, then the issuers are linked to the new rows by their IDENT (bound).
bool movePictures(UpgradeOps &ops, const char *blob, const char *link, int type,
                  const char *oldName, const char *suffix, qint64 above)
{
    const QString b = s(blob);
    const QString l = s(link);
    // The text ends in "WIDOCZNY=" so that each half of the UNION below can append its own value,
    // 0 or 1. The link test leaves out issuers that already have a picture, which keeps a repeated
    // run from copying theirs twice.
    const QString where = QStringLiteral(" FROM SPRZEDAWCY WHERE ") + b
                          + QStringLiteral(" IS NOT NULL AND (") + l + QStringLiteral(" IS NULL OR ")
                          + l + QStringLiteral("=0) AND WIDOCZNY=");
    const QString typeText = QString::number(type);
    // Issuers with WIDOCZNY 0 give pictures marked DELETED 1 under the fixed old name. Those with
    // 1 give DELETED 0 and a name made of at most 20 characters of IDENT plus the suffix: IDENT
    // "ABC" with "_LOGO" becomes "ABC_LOGO". IDENT also goes into DESC, which is the only way back
    // from a picture to its issuer, and it keeps the UNION from merging rows of different issuers.
    const QString insert =
        QStringLiteral("INSERT INTO IMAGES (NAME, DELETED, TYPE, IMAGE, DESC) SELECT '")
        + s(oldName) + QStringLiteral("', 1, ") + typeText + QStringLiteral(", ") + b
        + QStringLiteral(", IDENT") + where + QStringLiteral("0 UNION SELECT '' || substring(IDENT from 1 for 20) || '")
        + s(suffix) + QStringLiteral("', 0, ") + typeText + QStringLiteral(", ") + b
        + QStringLiteral(", IDENT") + where + QStringLiteral("1;");
    if (!ops.run(insert))
        return false;
    // Only rows above the mark are read, so pictures from earlier work are not linked again. DESC
    // holds the IDENT that the INSERT put there.
    const auto rows = ops.select(QStringLiteral("SELECT ID, DESC FROM IMAGES WHERE ID > ? ORDER BY ID;"),
                                 {above});
    if (!rows)
        return false;
    bool ok = true;
    for (const QVariantList &row : *rows) {
        // The picture's ID goes into the link of the issuer named in DESC, provided that link is
        // still NULL or 0. A failure does not stop the loop, but it makes the result false, and
        // the caller then takes back all pictures of the run.
        ok = ops.run(QStringLiteral("UPDATE SPRZEDAWCY SET ") + l
                         + QStringLiteral(" = ? WHERE IDENT = ? AND (") + l + QStringLiteral(" IS NULL OR ")
                         + l + QStringLiteral(" = 0);"),
                     {row.value(0), row.value(1)})
             && ok;
    }
    return ok;
}

bool block180(UpgradeOps &ops)
{
    bool ok = true;
    // The mark for the whole block: every picture this block inserts gets a higher ID, so both
    // failure paths can undo back to this point.
    const qint64 m1 = highestPictureId(ops);
    // The old blob columns are asked for by name: a SELECT run as a statement never
    // succeeds, and the pictures would stay behind to be dropped with their columns.
    if (ops.columnExists(QStringLiteral("SPRZEDAWCY"), QStringLiteral("LOGO"))) {
        ok = movePictures(ops, "LOGO", "LOGO_IMG", 1, "OLD_LOGO", "_LOGO", m1);
        if (!ok)
            removePicturesAbove(ops, m1);
    }
    // The signatures are tried only after the logos went through. A database without the PODPIS
    // column has nothing to move and passes as a success.
    if (ok && ops.columnExists(QStringLiteral("SPRZEDAWCY"), QStringLiteral("PODPIS"))) {
        // A new mark is needed, or the logos just inserted would be read back as signatures. If m1
        // is 10 and three logos took 11 to 13, m2 is 13 and the signatures start above it.
        const qint64 m2 = highestPictureId(ops);
        ok = movePictures(ops, "PODPIS", "SIGNATURE_IMG", 2, "OLD_SIGNATURE", "_SIG", m2);
        // The undo goes back to m1 and not m2, so the logos copied a moment ago are removed too
        // and a later attempt starts the block from its beginning.
        if (!ok)
            removePicturesAbove(ops, m1);
    }
    if (ok)
        ops.reconnect();
    return ok;
}

// Pictures above this size (bytes) do not stay in IMAGES as backgrounds; the clean-up of
// the next block sets them aside.
constexpr qint64 kBackgroundLimit = 8 * 1024 * 1024;

// The background bitmaps of the issuers move from files in the data folder into IMAGES. A
// file that cannot be read, or that holds nothing, is left where it is and logged: the
// issuer simply has no background, and the upgrade goes on. An oversized picture is stored
// like the others; the clean-up of oversized pictures that follows moves it into the side
// table and resets the link, so it is kept, not lost, and never blocks the upgrade.
bool block181(UpgradeOps &ops)
{
    // Remembered before the first insert, so that a failing statement further down can take back
    // every background added by this block.
    const qint64 m = highestPictureId(ops);
    const auto rows = ops.select(QStringLiteral(
        "select IDENT, WIDOCZNY from sprzedawcy WHERE (BACKGROUND_IMG IS NULL OR BACKGROUND_IMG=0);"));
    if (!rows)
        return false;
    const QDir folder(ops.dataFolder());
    bool ok = true;
    for (const QVariantList &row : *rows) {
        const QString ident = row.value(0).toString();
        // The file name is built from the issuer's IDENT: "ABC" is looked up as bg_ABC.bmp in the
        // data folder. The file is only read here, so it is still in place if the block has to be
        // repeated.
        QFile file(folder.filePath(QStringLiteral("bg_") + ident + QStringLiteral(".bmp")));
        if (!file.exists())
            continue;
        if (!file.open(QIODevice::ReadOnly)) {
            ops.logError(QStringLiteral("background picture left in place, cannot be read: ")
                         + file.fileName() + QStringLiteral(" (") + file.errorString()
                         + QStringLiteral(")"));
            continue;
        }
        const QByteArray picture = file.readAll();
        // readAll returns whatever it managed to read and does not report an error itself. Without
        // this check a picture cut short by a read error would be stored as if it were complete.
        if (file.error() != QFileDevice::NoError) {
            ops.logError(QStringLiteral("background picture left in place, cannot be read: ")
                         + file.fileName() + QStringLiteral(" (") + file.errorString()
                         + QStringLiteral(")"));
            continue;
        }
        if (picture.isEmpty()) {
            ops.logError(QStringLiteral("background picture left in place, the file is empty: ")
                         + file.fileName());
            continue;
        }
        // This only writes a log line; the picture is still inserted below. Exactly 8 MiB (8388608
        // bytes) is not over the limit, which agrees with the ">" that block 183 applies to
        // pictures of type 4.
        if (picture.size() > kBackgroundLimit)
            ops.logError(QStringLiteral("background picture over 8 MiB, set aside: ")
                         + file.fileName());
        // A hidden issuer (WIDOCZNY 0, and also NULL, which converts to 0) gets its picture marked
        // as deleted; block 182 may later remove such a picture once no issuer links to it.
        const int deleted = row.value(1).toInt() == 0 ? 1 : 0;
        // The new row's ID is read back rather than counted, so a numbering that differs
        // from "highest plus one" cannot link an issuer to another picture.
        if (!ops.run(QStringLiteral("INSERT INTO IMAGES (NAME, DELETED, TYPE, IMAGE, DESC) "
                                    "VALUES ('OLD_BACKGROUND', ?, 4, ?, ?);"),
                     {deleted, picture, ident})) {
            // A refused statement ends the block, unlike a file problem, which only skips one
            // issuer.
            ok = false;
            break;
        }
        const QVariant id = highestPictureId(ops);
        ok = ops.run(QStringLiteral("UPDATE SPRZEDAWCY SET BACKGROUND_IMG = ? WHERE IDENT = ?;"),
                     {id, ident});
        if (!ok)
            break;
    }
    if (ok) {
        ops.reconnect();
        return true;
    }
    // Reached only after a failed statement. Backgrounds already stored for earlier issuers go as
    // well and their links return to 0, so the query at the top finds those issuers again on the
    // next attempt.
    removePicturesAbove(ops, m);
    return false;
}

QString issuerDeletion()
{
    // Builds one DELETE with a NOT EXISTS test for each of nine tables. A hidden issuer goes only
    // if no row in any of them names it in ID_SPRZEDAWCY or ID_SPRZEDAWCY2. Another table that
    // refers to issuers has to be added to this list, or its rows would not hold their issuer
    // back.
    QString sql = QStringLiteral("DELETE from sprzedawcy where widoczny = 0");
    for (const char *table : {"FAKTURY", "ZLECENIA", "FAKTURY_PROFORMA", "FAKTURY_EXPO", "FAKTURY_ZAL",
                              "ZAKUPOWE", "ZBIORCZE", "FAKTURY_ZAGR", "KSIEGA"}) {
        const QString t = s(table);
        sql += QStringLiteral(" AND NOT EXISTS (SELECT FIRST 1 1 FROM ") + t + QStringLiteral(" WHERE ") + t
               + QStringLiteral(".ID_SPRZEDAWCY=sprzedawcy.IDENT OR ") + t
               + QStringLiteral(".ID_SPRZEDAWCY2=sprzedawcy.IDENT)");
    }
    return sql + QStringLiteral(";");
}

bool rowExists(UpgradeOps &ops, const QString &sql)
{
    // A query that fails counts as "no row". Block 182 relies on that: asking for a column that is
    // already gone makes the SELECT fail, and the drop is skipped instead of being reported as an
    // error.
    const auto rows = ops.select(sql);
    return rows && !rows->empty();
}

bool block182(UpgradeOps &ops)
{
    bool ok = true;
    // Dropping the column destroys the stored blobs, so it has to come after block 180 has copied
    // them into IMAGES. The version order ensures this, since 180 is left only when the copying
    // succeeded.
    if (rowExists(ops, QStringLiteral("select first 1 LOGO from sprzedawcy;")))
        ok = ops.run(QStringLiteral("ALTER TABLE SPRZEDAWCY DROP LOGO;")) && ok;
    if (rowExists(ops, QStringLiteral("select first 1 PODPIS from sprzedawcy;"))) {
        ok = ops.run(QStringLiteral("ALTER TABLE SPRZEDAWCY DROP PODPIS;")) && ok;
        // Issuers go before pictures: the next statement keeps each picture that a remaining
        // issuer links to, so pictures of issuers deleted here become removable only afterwards.
        ok = ops.run(issuerDeletion()) && ok;
        // Limited to types 1, 2 and 4, the logos, signatures and backgrounds that blocks 180 and
        // 181 inserted, and to rows marked deleted. Pictures of other types stay, whatever their
        // links.
        ok = ops.run(QStringLiteral(
                 "DELETE from images where deleted=1 AND TYPE IN (1,2,4) AND NOT EXISTS "
                 "(SELECT FIRST 1 1 FROM SPRZEDAWCY WHERE SPRZEDAWCY.BACKGROUND_IMG=images.id "
                 "OR SPRZEDAWCY.LOGO_IMG=images.id OR SPRZEDAWCY.SIGNATURE_IMG=images.id);"))
             && ok;
    }
    if (ok)
        ops.reconnect();
    return ok;
}

// Types 4 and 15 may hold up to 8 MiB, the others up to 4 MiB: a 5 MiB picture is oversized as
// type 1 but not as type 4. The check for oversized rows, the copy and the removal all use this
// one condition, so they agree on which rows are meant. A NULL image has no length and does not
// match.
const char *const kOversize =
    "((TYPE NOT IN (4, 15) AND octet_length(image)>(4*1024*1024)) "
    "OR (TYPE IN (4, 15) AND octet_length(image)>(8*1024*1024)))";

// Oversized pictures leave IMAGES but are kept: they are copied into a side table first
// (a copy made by an earlier, interrupted run is not made again) and removed from IMAGES
// only when the copy succeeded.
bool setOversizedPicturesAside(UpgradeOps &ops)
{
    const QString aside = s(OversizedImagesTable);
    if (!ops.tableExists(aside)
        && !ops.run(QStringLiteral("CREATE TABLE ") + aside
                        + QStringLiteral(" (ID BIGINT, NAME VARCHAR(30), DELETED SMALLINT, TYPE INT, "
                                         "DESC VARCHAR(1000), IMAGE BLOB SUB_TYPE 0);"),
                    {}, true))
        return false;
    if (!ops.run(QStringLiteral("INSERT INTO ") + aside
                 + QStringLiteral(" (ID, NAME, DELETED, TYPE, DESC, IMAGE) SELECT I.ID, I.NAME, I.DELETED, "
                                  "I.TYPE, I.DESC, I.IMAGE FROM IMAGES I WHERE ")
                 + s(kOversize)
                 + QStringLiteral(" AND NOT EXISTS (SELECT FIRST 1 1 FROM ") + aside
                 + QStringLiteral(" A WHERE A.ID = I.ID);")))
        return false;
    // The EXISTS test repeats the check for every row: a picture whose ID is not in the side table
    // stays in IMAGES, even if it is too large.
    return ops.run(QStringLiteral("DELETE FROM IMAGES WHERE ") + s(kOversize)
                   + QStringLiteral(" AND EXISTS (SELECT FIRST 1 1 FROM ") + aside
                   + QStringLiteral(" A WHERE A.ID = IMAGES.ID);"));
}

bool block183(UpgradeOps &ops)
{
    bool ok = true;
    // The links are cleared while the oversized pictures are still in IMAGES, because the EXISTS
    // test needs their size. Once they were moved, it would find nothing and the links would point
    // at missing rows. The limits have to match kOversize: 8 for backgrounds (type 4), 4 for logos
    // and signatures.
    for (const auto &[link, limit] : {std::pair{"BACKGROUND_IMG", "8"}, std::pair{"LOGO_IMG", "4"},
                                      std::pair{"SIGNATURE_IMG", "4"}}) {
        const QString l = s(link);
        ok = ops.run(QStringLiteral("update sprzedawcy set ") + l + QStringLiteral(" = 0 WHERE SPRZEDAWCY.")
                         + l + QStringLiteral(" > 0 AND EXISTS (SELECT FIRST 1 ID FROM IMAGES WHERE "
                                              "IMAGES.ID = SPRZEDAWCY.")
                         + l + QStringLiteral(" AND octet_length(IMAGES.IMAGE) > (") + s(limit)
                         + QStringLiteral("*1024*1024))"))
             && ok;
    }
    if (rowExists(ops, QStringLiteral("SELECT first 1 ID from images where ") + s(kOversize)
                           + QStringLiteral(";"))) {
        // Both the rebuild request and the replacement mark are made whether or not the move
        // succeeds; its result decides only whether the version advances. Without oversized
        // pictures neither is made.
        ops.requestRebuild();
        ok = setOversizedPicturesAside(ops) && ok;
        ops.markImagesReplaced();
    }
    if (ok)
        ops.reconnect();
    return ok;
}

bool block185(UpgradeOps &ops)
{
    bool ok = true;
    // Only product code 1 gets the vehicle history table. For other products the block changes no
    // table and just lets the version advance.
    if (ops.productCode() == 1) {
        ok = ops.tableExists(QStringLiteral("VEHICLE_HISTORY")) || createVehicleHistoryTable(ops);
        if (ok) {
            ok = addIdentityTrigger(ops, QStringLiteral("VEHICLE_HISTORY"), QStringLiteral("ID"));
            // The new table and its trigger have to be visible before the constraints are rebuilt,
            // hence a reconnect here in addition to the one at the end.
            ops.reconnect();
            // This clears the constraints of the whole database and not just those of the new
            // table, so both calls that follow are needed to put them back. Their outcome does not
            // enter ok; that still holds the result of the trigger.
            ops.dropAllConstraints();
            addKeyConstraints(ops);
            addVehicleConstraints(ops);
        }
    }
    if (ok)
        ops.reconnect();
    return ok;
}

bool block187(UpgradeOps &ops)
{
    // The second column is tried only when the first succeeded. If that one fails, a repeat finds
    // MTEMAT6 present and leaves its text alone, including any change made to it meanwhile.
    return addAndFill(ops, "SPRZEDAWCY", "MTEMAT6", "VARCHAR(100)", QStringLiteral("Karta gwarancyjna"))
           && addAndFill(ops, "SPRZEDAWCY", "MTRESC6", "VARCHAR(1000)",
                         QStringLiteral("W załączniku przesyłam kartę gwarancyjną."));
}

bool block189(UpgradeOps &ops)
{
    const int result = ops.addColumn(QStringLiteral("SPRZEDAWCY"), QStringLiteral("ID_BANK_SEC"),
                                     QStringLiteral("VARCHAR(20)"));
    if (result == 0)
        return false;
    if (result == 2) {
        ops.reconnect();
        // Here the copy counts: if it fails, the block fails, unlike addAndFill, which ignores the
        // result of its fill. Each issuer starts with the bank it has in ID_BANK_ZAG.
        return ops.run(QStringLiteral("UPDATE SPRZEDAWCY SET ID_BANK_SEC = ID_BANK_ZAG;"));
    }
    return true;
}

bool block198(UpgradeOps &ops)
{
    // The stored setting is translated to its new wording, "Automatycznie" to "Tryb łączony" and
    // "Ręcznie" to "Tryb osobny". Any other text, also a missing entry, is left alone. The new
    // wordings match neither test, so running this twice changes nothing more, and the change
    // stays even if the column below cannot be added.
    if (IIniFile *ini = ops.iniFile()) {
        const QString section = QStringLiteral("Main");
        const QString key = QStringLiteral("cbbGenerateEinvoices");
        const QString value = ini->getString(section, key, QString());
        if (value == QStringLiteral("Automatycznie"))
            ini->setString(section, key, QStringLiteral("Tryb łączony"));
        else if (value == QStringLiteral("Ręcznie"))
            ini->setString(section, key, QStringLiteral("Tryb osobny"));
    }
    const bool ok = ops.addColumnWithDefault(QStringLiteral("SPRZEDAWCY"),
                                             QStringLiteral("INCLUDE_VAT_PL_PREFIX"),
                                             QStringLiteral("SMALLINT"), QStringLiteral("0"));
    if (ok)
        ops.reconnect();
    return ok;
}

bool block201(UpgradeOps &ops)
{
    bool ok = addWithDefaultToAll(ops, {"WYST_POZYCJE", "WYST_POZYCJE_KORYG", "WYST_POZYCJE_ZAL"},
                                  "Brutto_jedn", "NUMERIC(18, 4)", QStringLiteral("0"));
    // This and the next statement run even after an earlier failure, since the call stands before
    // "&& ok". All three kinds of change have to succeed before the version moves to 202.
    ok = ops.alterColumnType(QStringLiteral("POZYCJE"), QStringLiteral("VAT"), QStringLiteral("VARCHAR(5)"))
         && ok;
    ok = ops.run(QStringLiteral("ALTER TABLE invoice_advance_items ALTER VAT TYPE VARCHAR(5);"), {}, true)
         && ok;
    if (ok)
        ops.reconnect();
    return ok;
}

// The e-mail text sent with an invoice that went to KSeF.
QString ksefMailText()
{
    return QStringLiteral("Wystawiliśmy nową fakturę i przesłaliśmy ją do systemu KSeF.\r\n"
                          "https://ksef.podatki.gov.pl/web/login\r\n"
                          "Na Portalu Klienta znajdziesz podgląd tej faktury.\r\n"
                          "Właściwy dokument można pobrać z systemu KSeF.");
}

// A block that adds with initial values on every table named and reconnects on success.
Block collect(int from, int to, int target, std::function<bool(UpgradeOps &)> adds)
{
    // adds is captured by value because the block is kept long after this call returns. The
    // reconnect follows only a full success; adds itself has to attempt all its columns and
    // combine their results.
    return {from, to, target, [adds](UpgradeOps &o) {
                const bool ok = adds(o);
                if (ok)
                    o.reconnect();
                return ok;
            }};
}

std::vector<Block> makeBlocks()
{
    // Each entry gives the first and last version it accepts, then the version it leads to. The
    // ranges cover 167 to 205 without gap or overlap, and each target but the last lies in the
    // range of the next entry. A database at 168 goes to 170, then 176, then 177. The entries must
    // stay in ascending order, as the steps are tested in a single pass.
    std::vector<Block> b;
    b.push_back({167, 169, 170, [](UpgradeOps &o) {
                     return addAndFill(o, "SPRZEDAWCY", "MTEMAT5", "VARCHAR(100)", QStringLiteral("Nota odsetkowa"))
                            && addAndFill(o, "SPRZEDAWCY", "MTRESC5", "VARCHAR(1000)",
                                          QStringLiteral("W załączniku przesyłam notę odsetkową."));
                 }});
    // The target skips to 176, which is still inside the range of the next entry, so block172 runs
    // for these databases as well.
    b.push_back({170, 171, 176, block170});
    b.push_back({172, 176, 177, block172});
    b.push_back({177, 177, 178, block177});
    b.push_back({178, 178, 179, block178});
    b.push_back({179, 179, 180, block179});
    b.push_back({180, 180, 181, block180});
    b.push_back({181, 181, 182, block181});
    b.push_back({182, 182, 183, block182});
    b.push_back({183, 183, 184, block183});
    b.push_back(collect(184, 184, 185, [](UpgradeOps &o) {
        return addWithDefaultToAll(o, {"FAKTURY_KORYG", "FAKTURY_KORYG_RR"}, "SUB_TYPE_OF_CORRECTION",
                                   "SMALLINT", QStringLiteral("2"));
    }));
    b.push_back({185, 186, 187, block185});
    b.push_back({187, 187, 188, block187});
    b.push_back(collect(188, 188, 189, [](UpgradeOps &o) {
        return addWithDefaultToAll(o, kHeaderTables, "ADD_QR_CODE_PAYMENT", "SMALLINT", QStringLiteral("0"));
    }));
    b.push_back({189, 189, 190, block189});
    b.push_back(collect(190, 190, 191, [](UpgradeOps &o) {
        bool ok = true;
        for (const char *c : {"KSEF_REFERENCE_NUMBER", "STATUS_KSEF", "NUMER_KSEF"})
            ok = addWithDefaultToAll(o, {"FAKTURY"}, c, "VARCHAR(50)", QString()) && ok;
        return ok;
    }));
    b.push_back(collect(191, 191, 192, [](UpgradeOps &o) {
        bool ok = true;
        for (const char *t : {"FAKTURY_KORYG", "FAKTURY_ZAL"})
            for (const char *c : {"KSEF_REFERENCE_NUMBER", "STATUS_KSEF", "NUMER_KSEF"})
                ok = o.addColumnWithDefault(s(t), s(c), QStringLiteral("VARCHAR(50)"), QString()) && ok;
        return ok;
    }));
    b.push_back({192, 192, 193, [](UpgradeOps &o) {
                     const int result = o.addColumn(QStringLiteral("KONTRAHENCI"), QStringLiteral("SHOW_COMMENTS"),
                                                    QStringLiteral("SMALLINT"));
                     // The 0 is written only when the column is new, so a repeat does not reset
                     // choices already stored. The result of that write does not count.
                     if (result == 2)
                         o.setColumnValue(QStringLiteral("KONTRAHENCI"), QStringLiteral("SHOW_COMMENTS"),
                                          QStringLiteral("0"));
                     return result != 0;
                 }});
    b.push_back(collect(193, 193, 194, [](UpgradeOps &o) {
        bool ok = true;
        for (const char *t : {"FAKTURY", "FAKTURY_KORYG", "FAKTURY_ZAL"})
            for (const char *c : {"KSEF_SESSION_ID", "KSEF_INVOICE_HASH"})
                ok = o.addColumnWithDefault(s(t), s(c), QStringLiteral("VARCHAR(50)"), QString()) && ok;
        return ok;
    }));
    b.push_back(collect(194, 197, 198, [](UpgradeOps &o) {
        // Stored in a variable first, so that JST is attempted even when ID_WEW failed; the two
        // results are joined afterwards.
        const bool idWew = addWithDefaultToAll(o, {"KONTRAHENCI"}, "ID_WEW", "VARCHAR(50)", QString());
        return addWithDefaultToAll(o, {"KONTRAHENCI"}, "JST", "SMALLINT", QStringLiteral("0")) && idWew;
    }));
    b.push_back({198, 199, 200, block198});
    b.push_back({200, 200, 201, [](UpgradeOps &o) {
                     // The result is dropped and the block reports success, so the version goes to
                     // 201 even if the type of TOWARY.VAT could not be changed.
                     o.alterColumnType(QStringLiteral("TOWARY"), QStringLiteral("VAT"), QStringLiteral("VARCHAR(5)"));
                     return true;
                 }});
    b.push_back({201, 201, 202, block201});
    b.push_back(collect(202, 204, 205, [](UpgradeOps &o) {
        const bool subject = addWithDefaultToAll(o, {"SPRZEDAWCY"}, "MTEMAT7", "VARCHAR(100)",
                                                 QStringLiteral("Faktura w KSeF"));
        return addWithDefaultToAll(o, {"SPRZEDAWCY"}, "MTRESC7", "VARCHAR(1000)", ksefMailText()) && subject;
    }));
    b.push_back(collect(205, 205, 206, [](UpgradeOps &o) {
        return addWithDefaultToAll(o, {"KONTRAHENCI"}, "GV", "SMALLINT", QStringLiteral("0"));
    }));
    return b;
}

} // namespace

const std::vector<Block> &blocks167to205()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls get the same list.
    static const std::vector<Block> blocks = makeBlocks();
    return blocks;
}

} // namespace LateUpgrade
