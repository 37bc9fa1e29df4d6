#include "DataPlace.h"

#include "DataAccess.h"
#include "ServerMaintenance.h"
#include "TFormDatabase.h"

#include <Attachment.h>
#include <FbError.h>
#include <Statement.h>
#include <StartupError.h>
#include <Transaction.h>

#include <QStringList>

namespace {

// Every table a document the user issued or entered is stored in.
constexpr const char *kDocumentTables[] = {"FAKTURY",          "ZLECENIA",    "ZBIORCZE",
                                           "FAKTURY_PROFORMA", "ZAKUPOWE",    "FAKTURY_KORYG",
                                           "INVOICE_ADVANCE",  "FAKTURY_ZAL", "FAKTURY_EXPO",
                                           "FAKTURY_NOTY",     "KP",          "FAKTURY_ZAGR",
                                           "FAKTURY_KORYG_RR"};

QString quoted(const QString &text)
{
    return QStringLiteral("\u201E") + text + QStringLiteral("\u201D");
}

QString placeOf(const QString &server, const QString &path)
{
    if (server.isEmpty() || server == QLatin1String("localhost"))
        return QStringLiteral("dane lokalne, plik ") + quoted(path);
    return QStringLiteral("serwer ") + quoted(server) + QStringLiteral(", plik ") + quoted(path);
}

} // namespace

QString dataPlaceText()
{
    const QString head = QStringLiteral("Baza danych: ");
    TFormDatabase *module = dataModule();
    if (module && DataAccessI::isConnected() && isDatabaseReady()) {
        const fb::ConnectionParams params = module->mainParams();
        return head + placeOf(params.server, params.path);
    }
    // No data: the place the settings name, and why it cannot be used.
    QString text = head + QStringLiteral("brak połączenia (ustawiono: ")
                   + placeOf(DataAccessI::getServerName(), DataAccessI::getDatabasePath())
                   + QStringLiteral(")");
    if (const QString cause = startupErrorCause(); !cause.isEmpty())
        text += QStringLiteral(" \u2014 ") + cause;
    text += QStringLiteral(" Po usunięciu przyczyny: BAZA DANYCH \u2192 \u201EPołącz\u201D albo "
                           "ponowne uruchomienie programu.");
    return text;
}

std::optional<int> storedDocumentCount(const fb::ConnectionParams &params, QString *reason)
{
    try {
        fb::Attachment attachment;
        attachment.attach(params);
        int count = 0;
        {
            fb::Transaction transaction(attachment);
            transaction.start();
            QStringList present;
            {
                fb::Statement tables(attachment, transaction,
                                     QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM "
                                                    "RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                                    "AND RDB$VIEW_BLR IS NULL"));
                auto cursor = tables.openCursor();
                while (cursor->fetch())
                    present << cursor->value(0).toString().trimmed();
                cursor->close();
            }
            // The names come from the fixed list above, never from the user.
            for (const char *table : kDocumentTables) {
                const QString name = QString::fromLatin1(table);
                if (!present.contains(name))
                    continue;
                fb::Statement select(attachment, transaction,
                                     QStringLiteral("SELECT COUNT(*) FROM ") + name);
                auto cursor = select.openCursor();
                if (cursor->fetch())
                    count += cursor->value(0).toInt();
                cursor->close();
            }
            transaction.commit();
        }
        attachment.detach();
        return count;
    } catch (const fb::Error &e) {
        if (reason)
            *reason = e.message();
    } catch (const std::exception &e) {
        if (reason)
            *reason = QString::fromUtf8(e.what());
    }
    return std::nullopt;
}
