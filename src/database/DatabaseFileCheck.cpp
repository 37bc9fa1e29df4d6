#include "DatabaseFileCheck.h"

#include <Attachment.h>
#include <FbError.h>
#include <Statement.h>
#include <Transaction.h>

#include <QFileInfo>

#include <exception>

bool isProgramDatabase(const QString &path, int productCode, QString *reason)
{
    auto refuse = [reason](const QString &text) {
        if (reason)
            *reason = text;
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink())
        return refuse(QStringLiteral("not a regular file"));
    try {
        fb::ConnectionParams params;
        params.path = info.absoluteFilePath();
        fb::Attachment attachment;
        attachment.attach(params);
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
            statement.bind(0, productCode == 2 ? QStringLiteral("ADMIN1")
                                               : QStringLiteral("VERSION"));
            auto cursor = statement.openCursor();
            found = cursor->fetch() && cursor->value(0).toLongLong() > 0;
            cursor->close();
            transaction.rollback();
        }
        attachment.detach();
        if (!found)
            return refuse(QStringLiteral("no schema version table: not this program's database"));
        return true;
    } catch (const fb::Error &e) {
        return refuse(e.message());
    } catch (const std::exception &e) {
        return refuse(QString::fromLocal8Bit(e.what()));
    }
}
