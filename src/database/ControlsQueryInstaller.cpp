/*
 * Gives the controls a reader that runs their SQL on the data module's main connection and returns
 * the asked columns as text.
 */
#include "ControlsQueryInstaller.h"

#include "TFormDatabase.h"

#include <ControlsDatabase.h>
#include <FbError.h>
#include <Statement.h>

void installControlsQueryReader()
{
    setControlsQueryReader(
        [](const QString &sql, const QStringList &columns) -> std::optional<QList<QStringList>> {
            // Looked up at each read, so the reader keeps no pointer that could outlive the
            // module.
            TFormDatabase *module = dataModule();
            if (!module)
                return std::nullopt;
            try {
                // The data module's own transaction, so the lists show what it has written.
                fb::Statement statement(module->connection(0), module->transaction(0), sql);
                auto cursor = statement.openCursor();
                std::vector<int> positions;
                // A column the result lacks gets a negative position and reads as an empty string,
                // so a row keeps one entry per asked column.
                for (const QString &column : columns)
                    positions.push_back(cursor->indexOf(column));
                QList<QStringList> rows;
                while (cursor->fetch()) {
                    QStringList row;
                    for (int position : positions)
                        row << (position >= 0 ? cursor->value(position).toString() : QString());
                    rows << row;
                }
                return rows;
            } catch (const fb::Error &) {
                return std::nullopt;
            }
        });
}
