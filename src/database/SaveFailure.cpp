#include "SaveFailure.h"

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

} // namespace

SaveFailure saveFailureOf(const fb::Error &e, const QString &databasePath)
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
    if (e.message().contains(QLatin1String("truncation"), Qt::CaseInsensitive))
        return {QStringLiteral("Tekst jest dłuższy, niż pozwala pole."), false};
    if (e.isLockConflict())
        return {QStringLiteral("Ten rekord jest właśnie zmieniany na innym stanowisku."), true};
    return {};
}

void showSaveFailure(const SaveFailure &failure, int number)
{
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
