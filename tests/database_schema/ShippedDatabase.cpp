/*
 * Gives the schema tests two views of a table that can be compared: the columns a database reports
 * in its RDB$ system tables, and the columns a CREATE TABLE text declares. Both end as
 * ColumnDescription lists, and a match depends on columns() and canonicalType() spelling a type
 * identically. Queries and execute() share the one transaction started in the constructor, so
 * isOpen() has to be true before any of them is called.
 */
#include "ShippedDatabase.h"
#include "TestPaths.h"

#include <FbError.h>
#include <Statement.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

ShippedDatabase::ShippedDatabase(const QString &relativePath)
{
    const QString source = QDir::isAbsolutePath(relativePath)
                               ? relativePath
                               : QStringLiteral(GARVANTO_PROGRAM_DIR "/") + relativePath;
    m_params.path = m_folder.filePath(QStringLiteral("copy.fdb"));
    // QFile::copy gives false when the source is absent; the object then stays unattached with its
    // transaction unstarted, which callers learn through isOpen().
    if (!QFile::copy(source, m_params.path))
        return;
    m_attachment.attach(m_params);
    m_transaction.start();
}

ShippedDatabase::~ShippedDatabase()
{
    // After a failed copy the transaction was never started. Members are destroyed in reverse
    // order, so transaction and attachment end before the folder with the file goes.
    if (m_transaction.isActive())
        m_transaction.rollback();
}

QStringList ShippedDatabase::userTables()
{
    // System names are blank-padded, hence TRIM. A view has its BLR filled and is left out.
    return values(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                 "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                 "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
}

// Lists columns in table position order. The table name must be in its stored case, and an unknown
// table gives an empty list, not an error.
std::vector<ColumnDescription> ShippedDatabase::columns(const QString &table)
{
    fb::Statement statement(
        m_attachment, m_transaction,
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                       "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$FIELD_PRECISION, 0), "
                       "COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
                       "COALESCE(RF.RDB$NULL_FLAG, 0) "
                       "FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"));
    statement.bind(0, table);
    auto cursor = statement.openCursor();
    std::vector<ColumnDescription> result;
    while (cursor->fetch()) {
        const int fieldType = cursor->value(1).toInt();
        const int subType = cursor->value(2).toInt();
        const int precision = cursor->value(3).toInt();
        const int scale = cursor->value(4).toInt();
        const int length = cursor->value(5).toInt();
        QString type;
        const bool exact = fieldType == 7 || fieldType == 8 || fieldType == 16;
        // NUMERIC and DECIMAL live in integer types with a scale: type 16, subtype 1, precision
        // 18, scale -4 becomes NUMERIC(18,4). The subtype test also catches NUMERIC(9,0), whose
        // scale is 0.
        if (exact && (scale < 0 || subType == 1 || subType == 2)) {
            type = QStringLiteral("%1(%2,%3)")
                       .arg(subType == 2 ? QStringLiteral("DECIMAL") : QStringLiteral("NUMERIC"))
                       .arg(precision)
                       .arg(-scale);
        } else {
            switch (fieldType) {
            case 7: type = QStringLiteral("SMALLINT"); break;
            case 8: type = QStringLiteral("INTEGER"); break;
            case 16: type = QStringLiteral("BIGINT"); break;
            case 10: type = QStringLiteral("FLOAT"); break;
            case 27: type = QStringLiteral("DOUBLE PRECISION"); break;
            case 12: type = QStringLiteral("DATE"); break;
            case 13: type = QStringLiteral("TIME"); break;
            case 35: type = QStringLiteral("TIMESTAMP"); break;
            case 23: type = QStringLiteral("BOOLEAN"); break;
            case 14: type = QStringLiteral("CHAR(%1)").arg(length); break;
            case 37: type = QStringLiteral("VARCHAR(%1)").arg(length); break;
            case 261: type = QStringLiteral("BLOB SUB_TYPE %1").arg(subType); break;
            default: type = QStringLiteral("TYPE%1").arg(fieldType); break;
            }
        }
        result.push_back({cursor->value(0).toString(), type, cursor->value(6).toInt() != 0});
    }
    return result;
}

bool ShippedDatabase::hasColumn(const QString &table, const QString &column)
{
    for (const ColumnDescription &description : columns(table)) {
        if (description.name.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString ShippedDatabase::execute(const QString &sql)
{
    try {
        m_attachment.executeImmediate(m_transaction, sql);
        // Firebird does much of a schema change at commit, so the commit belongs inside the try.
        // The retaining forms keep the transaction active for the next call, and a failure undoes
        // just this statement.
        m_transaction.commitRetaining();
    } catch (const fb::Error &error) {
        m_transaction.rollbackRetaining();
        return error.message();
    }
    return QString();
}

QStringList ShippedDatabase::values(const QString &sql)
{
    fb::Statement statement(m_attachment, m_transaction, sql);
    auto cursor = statement.openCursor();
    QStringList result;
    while (cursor->fetch())
        result << cursor->value(0).toString();
    return result;
}

QString canonicalType(const QString &declared)
{
    QString type = declared.toUpper().simplified();
    // Drops blanks around parentheses and commas: "Numeric( 18 , 4 )", in upper case by now,
    // becomes "NUMERIC(18,4)".
    type.replace(QRegularExpression(QStringLiteral("\\s*([(),])\\s*")), QStringLiteral("\\1"));
    if (type == QLatin1String("INT"))
        return QStringLiteral("INTEGER");
    if (type == QLatin1String("BLOB"))
        return QStringLiteral("BLOB SUB_TYPE 0");
    return type;
}

DeclaredTable parseCreateTable(const QString &statement)
{
    DeclaredTable table;
    // The greedy (.*) runs to the last closing parenthesis, so those of the types stay inside; the
    // dot must match line breaks too. Other statements yield a table with an empty name.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = shape.match(statement);
    if (!match.hasMatch())
        return table;
    table.name = match.captured(1).toUpper();

    // Split the column list at the commas outside parentheses.
    QStringList items;
    QString current;
    int depth = 0;
    for (const QChar c : match.captured(2)) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // In "A NUMERIC(18,4), B INTEGER" the first comma is at depth 1 and stays; the second, at
        // depth 0, ends the item.
        if (c == QLatin1Char(',') && depth == 0) {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    items << current;

    static const QRegularExpression notNull(QStringLiteral("\\s+NOT\\s+NULL\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    for (QString item : items) {
        item = item.simplified();
        if (item.startsWith(QLatin1String("CONSTRAINT"), Qt::CaseInsensitive))
            continue;
        ColumnDescription column;
        const qsizetype blank = item.indexOf(QLatin1Char(' '));
        column.name = item.left(blank).toUpper();
        QString type = item.mid(blank + 1);
        // NOT NULL must be cut off before canonicalType(), or the type would not equal the one
        // columns() builds.
        if (type.contains(notNull)) {
            column.notNull = true;
            type.remove(notNull);
        }
        column.type = canonicalType(type);
        table.columns.push_back(column);
    }
    return table;
}
