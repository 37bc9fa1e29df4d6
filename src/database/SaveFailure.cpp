#include "SaveFailure.h"

#include "ConnectionLoss.h"
#include "TFormDatabase.h"

#include <AmountInput.h>
#include <FbError.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>

#include <QFileInfo>

namespace {

// The folder of a file the server names: "host:/path/file" or "host/port:/path/file" for a
// server, a plain path for the embedded engine.
QString folderOf(const QString &path)
{
    QString file = path;
    const qsizetype colon = file.indexOf(QLatin1Char(':'));
    if (colon > 0 && colon + 1 < file.size() && file.at(colon + 1) == QLatin1Char('/'))
        file = file.mid(colon + 1);
    return QFileInfo(file).absolutePath();
}

// Whether the working database is reached through a database server, whose connection can be
// lost while the program works.
bool onServer()
{
    const TFormDatabase *module = dataModule();
    if (!module)
        return false;
    const QString server = module->mainParams().server;
    return !server.isEmpty() && server != QLatin1String("localhost");
}

// The cause saveFailureOf gives a lost server connection: catalogue message 280, known by
// its first words (the rest names the server).
bool isConnectionLossCause(const QString &cause)
{
    const QString message = getMessageInformation(280, QString()).second;
    return cause.startsWith(message.section(QLatin1Char(' '), 0, 4));
}

} // namespace

SaveFailure saveFailureOf(const fb::Error &e, const QString &databasePath,
                          const QString &amountField)
{
    if (e.isDiskFull()) {
        const QString file = e.ioFile().isEmpty() ? databasePath : e.ioFile();
        return {QStringLiteral("Brak miejsca na dysku w folderze \"%1\". Nic nie zostało "
                               "zapisane; zwolnij miejsce na dysku i zapisz jeszcze raz.")
                    .arg(folderOf(file)),
                true};
    }
    if (e.isTransliterationError())
        return {QStringLiteral("Tekst zawiera znak, którego baza danych nie może przechować "
                               "(np. emotikonę)."),
                false};
    // Checked before the texts: Firebird's first line names a string truncation for both.
    if (e.isNumericOverflow()) {
        const QString limit = QStringLiteral("zapisać można kwoty do %1.").arg(largestAmountText());
        return {amountField.isEmpty()
                    ? QStringLiteral("Kwota jest za duża, by baza danych mogła ją zapisać; ")
                          + limit
                    : QStringLiteral("Pole \"%1\": kwota jest za duża, by baza danych mogła ją "
                                     "zapisać; ")
                              .arg(amountField)
                          + limit,
                false};
    }
    if (e.isStringTruncation())
        return {QStringLiteral("Tekst jest dłuższy, niż pozwala pole."), false};
    if (e.isLockConflict())
        return {QStringLiteral("Ten rekord jest właśnie zmieniany na innym stanowisku."), true};
    if (e.isConnectionLost()) {
        if (!onServer())
            return {QStringLiteral("Połączenie z bazą danych zostało przerwane. Nic nie zostało "
                                   "zapisane; sprawdź połączenie z serwerem i zapisz jeszcze raz."),
                    true};
        const fb::ConnectionParams params = dataModule()->mainParams();
        const QString where = QStringLiteral("\u201E%1\u201D (baza \u201E%2\u201D)")
                                  .arg(params.server, params.path);
        return {getMessageInformation(280, where).second, true};
    }
    return {};
}

QString databaseFailureCause(const fb::Error &e, const QString &databasePath,
                             const QString &amountField)
{
    const SaveFailure failure = saveFailureOf(e, databasePath, amountField);
    if (!failure.cause.isEmpty())
        return failure.cause;
    return QStringLiteral("Baza danych nie przyjęła zapisu; jej odpowiedź jest zapisana w "
                          "dzienniku programu.");
}

bool tellIfConnectionLost()
{
    if (!onServer() || ConnectionLoss::serverAnswers())
        return false;
    ConnectionLoss::tell();
    return true;
}

void showSaveFailure(const SaveFailure &failure, int number)
{
    // A lost connection is told once per action, however many writes it stopped.
    if (failure.notTheInput && onServer() && isConnectionLossCause(failure.cause)) {
        ConnectionLoss::tell();
        return;
    }
    if ((failure.cause.isEmpty() || failure.notTheInput) && tellIfConnectionLost())
        return;
    if (failure.notTheInput && !failure.cause.isEmpty()) {
        showMessageBox(mtError, failure.cause);
        return;
    }
    const Information information = getMessageInformation(number, QString());
    QString text = information.second;
    if (!failure.cause.isEmpty())
        text += QStringLiteral("\n\n") + failure.cause;
    showMessageBox(information.first, text);
}
