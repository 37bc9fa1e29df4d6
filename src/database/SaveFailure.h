#pragma once

#include <QString>

namespace fb {
class Error;
}

// Why a write failed, told to the user in words. `cause` is empty when Firebird's answer names
// nothing the user can act on. A cause that is not the user's input (no room on the disk) is
// told alone, without the catalogue's advice to check the data entered.
struct SaveFailure
{
    QString cause;
    bool notTheInput = false;
};

// The cause of a failed write: the disk full (naming the folder of the file the server could
// not write, else of the database `databasePath`), a character the database cannot hold, a
// text longer than its column, an amount too large for its column (naming `amountField` when
// given), a row held by another workstation, the connection lost.
SaveFailure saveFailureOf(const fb::Error &e, const QString &databasePath,
                          const QString &amountField = QString());

// The cause of saveFailureOf, or, where Firebird named nothing the user can act on, that the
// database refused the write and the program's log holds its reason: never Firebird's own
// English text.
QString databaseFailureCause(const fb::Error &e, const QString &databasePath,
                             const QString &amountField = QString());

// A failed write while the database server does not answer is the lost connection, whatever
// the statement's own error: the loss is told (once per action) and true returned, so the
// caller adds no message that sends the user to check data that are right.
bool tellIfConnectionLost();

// Shows a failed save: catalogue message `number` followed by the cause, or the cause alone
// when it is not the user's input. Without a cause, the message alone.
void showSaveFailure(const SaveFailure &failure, int number = 65);
