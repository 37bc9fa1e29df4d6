#pragma once

#include <Converter.h>

#include <QString>
#include <QVariantMap>

#include <functional>

namespace fb {
class Attachment;
class Transaction;
} // namespace fb

// How the vehicle records reach the main database: every value bound, one user action in
// one transaction of the main connection, a refused write reported with its cause.
namespace VehicleDatabase {

// Runs the work in one write transaction of the main connection and commits it. On a
// failure everything is rolled back, "<operation> <server's message>" is logged and
// `reason` (when given) receives the cause in words the user understands; false.
bool write(const QString &operation,
           const std::function<void(fb::Attachment &, fb::Transaction &)> &work,
           QString *reason = nullptr);

// The same for reads, in a read-only transaction.
bool read(const QString &operation,
          const std::function<void(fb::Attachment &, fb::Transaction &)> &work);

// Shows message 65 followed by the cause of the refused write.
void showWriteFailure(int messageNumber, const QString &reason);

// Text stored the way the records store every text: characters with codes 0 to 32 cut
// from both ends.
QString trimmedText(const QString &text);

// A "contains" condition of a text expression for a list query: the value bound under a
// fresh ":P<n>" parameter of `params`, its wildcards escaped, compared without letter
// case (Polish letters under the Polish collation, with room for `width` characters).
QString containsCondition(const QString &expression, const QString &value, int width,
                          QVariantMap &params);

} // namespace VehicleDatabase
