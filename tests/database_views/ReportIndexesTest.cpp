#include "TestPaths.h"

#include <TempDataFolder.h>
#include <RecordingLog.h>

#include <Attachment.h>
#include <AttachmentUpgradeContext.h>
#include <ILogging.h>
#include <ReportIndexes.h>
#include <Transaction.h>

#include <gtest/gtest.h>

#include <QFile>

#include <memory>

namespace {

// A database file in a throwaway folder with an upgrade context over it: a copy of the
// built template, or a new database with the given statements run.
class IndexDatabase
{
public:
    explicit IndexDatabase(const QStringList &definitions = {})
    {
        m_params.path = m_folder.filePath(QStringLiteral("ix.fdb"));
        if (definitions.isEmpty()) {
            QFile::copy(QStringLiteral(GARVANTO_PROGRAM_DIR "/db/Veverad.fdb"), m_params.path);
            QFile::setPermissions(m_params.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            m_attachment.attach(m_params);
        } else {
            m_attachment.create(m_params);
        }
        // The context reattaches with the parameters it is given, so it comes once the path
        // is known.
        m_context = std::make_unique<AttachmentUpgradeContext>(m_attachment, &log, m_params);
        QString message;
        m_context->open(message);
        for (const QString &sql : definitions)
            m_context->useDynamic(sql, true, true);
    }

    AttachmentUpgradeContext &context() { return *m_context; }

    // Table and column of each segment of the user indexes whose name is one of the report
    // indexes.
    QStringList reportIndexesFound()
    {
        QList<QStringList> rows;
        m_context->selectRows(
            QStringLiteral("SELECT TRIM(I.RDB$INDEX_NAME) || ' ' || TRIM(I.RDB$RELATION_NAME) "
                           "|| '.' || TRIM(S.RDB$FIELD_NAME) FROM RDB$INDICES I "
                           "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                           "WHERE I.RDB$INDEX_NAME STARTING WITH 'IX_'"),
            {}, rows);
        QStringList found;
        for (const QStringList &row : rows)
            found << row.value(0);
        found.sort();
        return found;
    }

    int userIndexCount()
    {
        QList<QStringList> rows;
        m_context->selectRows(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES "
                                             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                              {}, rows);
        return rows.value(0).value(0).toInt();
    }

    RecordingLog log;

private:
    TempDataFolder m_folder;
    fb::ConnectionParams m_params;
    fb::Attachment m_attachment;
    std::unique_ptr<AttachmentUpgradeContext> m_context;
};

QStringList expectedIndexes()
{
    QStringList names;
    for (const ReportIndex &ix : reportIndexes()) {
        for (const QString &column : ix.columns)
            names << ix.name + QLatin1Char(' ') + ix.table + QLatin1Char('.') + column;
    }
    names.sort();
    return names;
}

TEST(ReportIndexes, TheUpgradedTemplateHasEveryReportIndex)
{
    IndexDatabase db;
    EXPECT_EQ(db.reportIndexesFound(), expectedIndexes());
}

TEST(ReportIndexes, MissingIndexesAreMadeAndASecondRunChangesNothing)
{
    IndexDatabase db;
    const int full = db.userIndexCount();
    for (const char *name : {"IX_FAKTURY_DATA_WYST", "IX_FAKTURY_KORYG_NR_FAKTURY"})
        ASSERT_TRUE(db.context().useDynamic(QStringLiteral("DROP INDEX ") + QLatin1String(name),
                                            true, true));
    ASSERT_EQ(db.userIndexCount(), full - 2);

    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(ensureReportIndexes(db.context())) << run;
        EXPECT_EQ(db.userIndexCount(), full) << run;
        EXPECT_EQ(db.reportIndexesFound(), expectedIndexes()) << run;
    }
    EXPECT_TRUE(db.log.errors.isEmpty()) << db.log.errors.join(QLatin1Char('\n')).toStdString();
}

// The server uses an index over an expression only for the very expression a view computes:
// one an older version made over another expression is made again, a current one is kept
// as it is (not made again at every upgrade, which would read the whole table each time).
TEST(ReportIndexes, AnExpressionIndexOverAnotherExpressionIsMadeAgainAndACurrentOneKept)
{
    IndexDatabase db;
    const auto stored = [&db](const ExpressionIndex &ix) {
        QList<QStringList> rows;
        db.context().selectRows(QStringLiteral("SELECT RDB$INDEX_ID, RDB$EXPRESSION_SOURCE "
                                               "FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?"),
                                {ix.name}, rows);
        return rows.value(0);
    };
    for (const ExpressionIndex &ix : expressionIndexes()) {
        SCOPED_TRACE(ix.name.toStdString());
        const QStringList made = stored(ix);
        ASSERT_EQ(made.size(), 2);
        EXPECT_EQ(made.value(1).simplified(),
                  QStringLiteral("(") + ix.expression.simplified() + QStringLiteral(")"));
        EXPECT_TRUE(ensureReportIndexes(db.context()));
        EXPECT_EQ(stored(ix), made);

        ASSERT_TRUE(db.context().useDynamic(QStringLiteral("DROP INDEX ") + ix.name, true, true));
        ASSERT_TRUE(db.context().useDynamic(QStringLiteral("CREATE INDEX ") + ix.name
                                                + QStringLiteral(" ON ") + ix.table
                                                + QStringLiteral(" COMPUTED BY (") + ix.column
                                                + QStringLiteral(")"),
                                            true, true));
        EXPECT_TRUE(ensureReportIndexes(db.context()));
        EXPECT_EQ(stored(ix).value(1).simplified(),
                  QStringLiteral("(") + ix.expression.simplified() + QStringLiteral(")"));
    }
    EXPECT_TRUE(db.log.errors.isEmpty()) << db.log.errors.join(QLatin1Char('\n')).toStdString();
}

TEST(ReportIndexes, TablesAndColumnsTheDatabaseLacksArePassedOver)
{
    // An old database: FAKTURY without its issue date, KP without its invoice column, no
    // advance or correction tables at all.
    IndexDatabase db({QStringLiteral("CREATE TABLE FAKTURY (NR_FAKTURY VARCHAR(25))"),
                      QStringLiteral("CREATE TABLE KP (ID VARCHAR(30))"),
                      QStringLiteral("CREATE TABLE ZAKUPOWE (NR_FAKTURY VARCHAR(25), "
                                     "DATA_WYST DATE)")});
    EXPECT_TRUE(ensureReportIndexes(db.context()));
    EXPECT_EQ(db.reportIndexesFound(),
              QStringList{QStringLiteral("IX_ZAKUPOWE_DATA_WYST ZAKUPOWE.DATA_WYST")});
    EXPECT_TRUE(db.log.errors.isEmpty()) << db.log.errors.join(QLatin1Char('\n')).toStdString();
}

TEST(ReportIndexes, AnIndexTheServerRefusesIsAFailureAndTheOthersAreStillMade)
{
    // A text blob cannot be indexed.
    IndexDatabase db({QStringLiteral("CREATE TABLE KP (ID VARCHAR(30), FAKTURA BLOB SUB_TYPE 1)"),
                      QStringLiteral("CREATE TABLE ZAKUPOWE (NR_FAKTURY VARCHAR(25), "
                                     "DATA_WYST DATE)")});
    EXPECT_FALSE(ensureReportIndexes(db.context()));
    EXPECT_EQ(db.log.errors.size(), 1);
    EXPECT_EQ(db.reportIndexesFound(),
              QStringList{QStringLiteral("IX_ZAKUPOWE_DATA_WYST ZAKUPOWE.DATA_WYST")});
}

} // namespace
