#include "ViewEquality.h"

#include "ReferenceViewTexts.h"
#include "ViewsDatabase.h"

#include <FbError.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

QSet<QString> referenceNames()
{
    QSet<QString> names;
    for (const ReferenceView &view : referenceViews())
        names.insert(QString::fromLatin1(view.name));
    return names;
}

// The statement with every view name turned into its reference name; table and column
// names stay.
QString referenceStatement(const char *statement, const QSet<QString> &names)
{
    static const QRegularExpression viewName(QStringLiteral("\\bV_[A-Z0-9_]+\\b"));
    QString text = QString::fromUtf8(statement);
    QString result;
    qsizetype last = 0;
    auto it = viewName.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += text.mid(last, m.capturedStart() - last);
        result += names.contains(m.captured()) ? referenceName(m.captured()) : m.captured();
        last = m.capturedEnd();
    }
    return result + text.mid(last);
}

QString cell(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("<null>");
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray().toHex());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

QStringList sortedRows(ViewsDatabase &db, const QString &relation)
{
    QStringList rows;
    for (const QVariantList &row : db.rows(QStringLiteral("SELECT * FROM ") + relation)) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << cell(value);
        rows << cells.join(QStringLiteral(" | "));
    }
    rows.sort();
    return rows;
}

// Name, type, subtype, length, scale, precision and character set of each column, in order.
QStringList columnTypes(ViewsDatabase &db, const QString &relation)
{
    QStringList types;
    for (const QVariantList &row : db.rows(
             QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
                            "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), F.RDB$FIELD_LENGTH, "
                            "COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$FIELD_PRECISION, 0), "
                            "COALESCE(F.RDB$CHARACTER_SET_ID, 0), "
                            "COALESCE(F.RDB$CHARACTER_LENGTH, 0) "
                            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                            "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"),
             {relation})) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << cell(value);
        types << cells.join(QLatin1Char(' '));
    }
    return types;
}

} // namespace

QString referenceName(const QString &viewName)
{
    return QStringLiteral("W_") + viewName.mid(2);
}

void createReferenceViews(ViewsDatabase &db)
{
    // All in one transaction, as the view cycle does: one commit instead of 45.
    const QSet<QString> names = referenceNames();
    QString message;
    for (const ReferenceView &view : referenceViews())
        ASSERT_TRUE(db.execute(referenceStatement(view.statement, names), message))
            << view.name << ": " << message.toStdString();
    ASSERT_TRUE(db.reconnect(message)) << message.toStdString();
}

void expectSameAsReferenceViews(ViewsDatabase &db)
{
    for (const ReferenceView &view : referenceViews()) {
        const QString name = QString::fromLatin1(view.name);
        EXPECT_EQ(columnTypes(db, name).join(QStringLiteral(", ")).toStdString(),
                  columnTypes(db, referenceName(name)).join(QStringLiteral(", ")).toStdString())
            << view.name;
        const QStringList current = sortedRows(db, name);
        QStringList reference;
        try {
            reference = sortedRows(db, referenceName(name));
        } catch (const fb::Error &e) {
            // The earlier text of the item views failed the whole read on a rate text that
            // is not a number; the current one reads it (checked by its own test).
            if (!e.message().contains(QStringLiteral("conversion error")))
                throw;
            continue;
        }
        if (current == reference)
            continue;
        QStringList onlyCurrent;
        QStringList onlyReference;
        std::set_difference(current.begin(), current.end(), reference.begin(), reference.end(),
                            std::back_inserter(onlyCurrent));
        std::set_difference(reference.begin(), reference.end(), current.begin(), current.end(),
                            std::back_inserter(onlyReference));
        ADD_FAILURE() << view.name << ": " << current.size() << " rows, the earlier text "
                      << reference.size() << "\n  only now: "
                      << onlyCurrent.mid(0, 3).join(QStringLiteral("\n    ")).toStdString()
                      << "\n  only before: "
                      << onlyReference.mid(0, 3).join(QStringLiteral("\n    ")).toStdString();
    }
}
