#include "NumberingPeriods.h"

#include "SchemaEdit.h"
#include "UpgradeContext.h"

#include <QStringList>

#include <exception>
#include <functional>

namespace NumberingPeriods {

namespace {

QString table()
{
    return QString::fromLatin1(Table);
}

struct NumberedTable
{
    const char *name;
    const char *numberColumn;
    const char *dateColumn;
};

// Every table whose documents a scheme numbers.
constexpr NumberedTable NumberedTables[] = {
    {"FAKTURY", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_PROFORMA", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_EXPO", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_ZAL", "NR_FAKTURY", "DATA_WYST"},
    {"INVOICE_ADVANCE", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_ZAGR", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_KORYG", "NR_F_KORYG", "DATA_WYST"},
    {"FAKTURY_KORYG_RR", "NR_F_KORYG", "DATA_WYST"},
    {"ZAKUPOWE", "NR_FAKTURY", "DATA_WYST"},
    {"ZLECENIA", "NR_FAKTURY", "DATA_WYST"},
    {"FAKTURY_NOTY", "NR_NOTY", "DATA_WYST"},
    {"NOTYKSG", "NR_NK", "DATA_WY"},
    {"KP", "ID", "DATA"},
    {"KSIEGA", "NR_KSIEGA", "DATA_WYST"},
};

// At most 31 characters, as the server keeps a trigger's name.
QString triggerName(const QString &numbered)
{
    return QStringLiteral("NUM_OKRES_") + numbered;
}

bool existsIn(IUpgradeContext &db, const QString &sql, const QString &name)
{
    QList<QStringList> rows;
    return db.selectRows(sql, {name}, rows) && rows.value(0).value(0).toInt() > 0;
}

bool indexExists(IUpgradeContext &db, const QString &name)
{
    return existsIn(db,
                    QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"),
                    name);
}

bool triggerExists(IUpgradeContext &db, const QString &name)
{
    return existsIn(db,
                    QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?"),
                    name);
}

// Runs a definition; another workstation starting at the same moment may have made the
// object first, which the check afterwards tells.
bool define(IUpgradeContext &db, const QString &sql, const std::function<bool()> &present)
{
    if (present())
        return true;
    if (db.useDynamic(sql, true, false))
        return true;
    db.rollback();
    return present();
}

} // namespace

bool ensure(IUpgradeContext &db)
{
    try {
        if (!define(db,
                    QStringLiteral("CREATE TABLE ") + table()
                        + QStringLiteral(" (ID_NUMERACJI VARCHAR(30) NOT NULL, LICZNIK "
                                         "VARCHAR(63) NOT NULL, MIESIAC DATE NOT NULL, "
                                         "NAJWYZSZY INTEGER NOT NULL);"),
                    [&] { return tableExists(db, table()); }))
            return false;
        // A unique index rather than a key: a repair that replays the upgrade drops every key
        // and puts back only those its steps know, and an index stays.
        const QString key = QStringLiteral("NUMERACJE_OKRESY_KLUCZ");
        if (!define(db,
                    QStringLiteral("CREATE UNIQUE INDEX ") + key + QStringLiteral(" ON ") + table()
                        + QStringLiteral(" (ID_NUMERACJI, LICZNIK, MIESIAC);"),
                    [&] { return indexExists(db, key); }))
            return false;
        // The triggers take a month's rows away by its day alone.
        const QString months = QStringLiteral("NUMERACJE_OKRESY_MIESIAC");
        if (!define(db,
                    QStringLiteral("CREATE INDEX ") + months + QStringLiteral(" ON ") + table()
                        + QStringLiteral(" (MIESIAC);"),
                    [&] { return indexExists(db, months); }))
            return false;
        bool ok = true;
        for (const NumberedTable &numbered : NumberedTables) {
            const QString name = QString::fromLatin1(numbered.name);
            const QString number = QString::fromLatin1(numbered.numberColumn);
            const QString date = QString::fromLatin1(numbered.dateColumn);
            if (!tableExists(db, name) || !columnExists(db, name, number)
                || !columnExists(db, name, date))
                continue;
            const QString trigger = triggerName(name);
            // Every scheme's rows of the month go: the trigger does not know which scheme
            // numbered the document, and a month read again costs one read of that month.
            const QString sql
                = QStringLiteral("CREATE TRIGGER ") + trigger + QStringLiteral(" FOR ") + name
                  + QStringLiteral(" ACTIVE AFTER UPDATE OR DELETE POSITION 20 AS BEGIN IF "
                                   "(OLD.")
                  + date + QStringLiteral(" IS NOT NULL AND (DELETING OR OLD.") + date
                  + QStringLiteral(" IS DISTINCT FROM NEW.") + date + QStringLiteral(" OR OLD.")
                  + number + QStringLiteral(" IS DISTINCT FROM NEW.") + number
                  + QStringLiteral(")) THEN DELETE FROM ") + table()
                  + QStringLiteral(" WHERE MIESIAC = DATEADD(1 - EXTRACT(DAY FROM CAST(OLD.")
                  + date + QStringLiteral(" AS DATE)) DAY TO CAST(OLD.") + date
                  + QStringLiteral(" AS DATE)); END");
            ok = define(db, sql, [&] { return triggerExists(db, trigger); }) && ok;
            // A month is read from its documents by their date (once a period, and again
            // after a deletion): without an index the server reads every document ever stored.
            const QString byDate = QStringLiteral("IX_") + name + QLatin1Char('_') + date;
            ok = define(db,
                        QStringLiteral("CREATE INDEX ") + byDate + QStringLiteral(" ON ") + name
                            + QStringLiteral(" (") + date + QStringLiteral(");"),
                        [&] { return indexExists(db, byDate); })
                 && ok;
        }
        return ok;
    } catch (const std::exception &) {
        // A reconnect that failed: the next start tries again.
        return false;
    }
}

} // namespace NumberingPeriods
