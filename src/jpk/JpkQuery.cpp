/*
 * Prepares a statement on the working database, steps a cursor over its result and converts column
 * values by name. The constructor and rerun both go through open, which binds the values and
 * replaces the cursor; next must then return true before a getter reads the row. The getters reach
 * the cursor through value, which looks up and remembers column positions.
 */
#include "JpkQuery.h"

#include <Attachment.h>
#include <Statement.h>
#include <StartupError.h>
#include <TFormDatabase.h>
#include <Transaction.h>

#include <cmath>
#include <stdexcept>

JpkQuery::JpkQuery(const QString &sql, const QVariantList &parameters)
    : m_sql(sql)
{
    TFormDatabase *module = dataModule();
    if (!module || !isDatabaseReady())
        throw std::runtime_error("the database is not open >> SQL: " + sql.toStdString());
    try {
        // The transaction is started only when it is not yet active, and nothing in this class
        // commits it or rolls it back.
        fb::Transaction &transaction = module->transaction(0);
        if (!transaction.isActive())
            transaction.start();
        m_statement = std::make_unique<fb::Statement>(module->connection(0), transaction, sql);
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string(e.what()) + " >> SQL: " + sql.toStdString());
    }
    // Stands outside the try block because open adds the SQL to its own errors; inside, the text
    // would appear twice.
    open(parameters);
}

JpkQuery::~JpkQuery() = default;

void JpkQuery::open(const QVariantList &parameters)
{
    try {
        // The old cursor goes first, so a failed bind or open leaves none and next returns false.
        m_cursor.reset();
        for (int i = 0; i < parameters.size(); ++i)
            m_statement->bind(i, parameters.at(i));
        m_cursor = m_statement->openCursor();
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string(e.what()) + " >> SQL: " + m_sql.toStdString());
    }
}

void JpkQuery::rerun(const QVariantList &parameters)
{
    open(parameters);
}

bool JpkQuery::next()
{
    return m_cursor && m_cursor->fetch();
}

QVariant JpkQuery::value(const char *column) const
{
    const QByteArray key(column);
    auto it = m_columns.constFind(key);
    // Positions stay valid across rerun because the statement is the same. A missing column is
    // remembered with its negative index, so later reads of it throw too.
    if (it == m_columns.constEnd())
        it = m_columns.insert(key, m_cursor->indexOf(QString::fromLatin1(column)));
    if (it.value() < 0)
        throw std::runtime_error(std::string("no column ") + column);
    return m_cursor->value(it.value());
}

bool JpkQuery::isNull(const char *column) const
{
    return value(column).isNull();
}

QString JpkQuery::getString(const char *column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

int JpkQuery::getInt(const char *column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return 0;
    // lround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3, while the text "2.5"
    // fails toInt and gives 0.
    if (v.typeId() == QMetaType::Double)
        return int(std::lround(v.toDouble()));
    bool ok = false;
    const int result = v.typeId() == QMetaType::QString ? v.toString().trimmed().toInt(&ok)
                                                         : v.toInt(&ok);
    return ok ? result : 0;
}

double JpkQuery::getDouble(const char *column) const
{
    const QVariant v = value(column);
    bool ok = false;
    const double result = v.toDouble(&ok);
    return ok ? result : 0.0;
}

QDate JpkQuery::getDate(const char *column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Cutting to ten characters drops a time part: "2024-03-05 10:30" is read as 5 March 2024.
    return QDate::fromString(v.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}
