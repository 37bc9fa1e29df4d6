/*
 * Runs one white list query off the window's thread behind a cancellable progress window, and
 * turns a failure into a logged warning. The worker writes its answers into shared strings, which
 * are read only after the run has finished.
 */
#include "WhiteListCheckRunner.h"

#include "GusBackgroundCall.h"

#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <WhiteListChecker.h>

#include <QProgressDialog>

#include <memory>

QString runWhiteListCheck(QWidget *owner, IIniFile *iniFile, const QString &nip, bool *cancelled,
                          QString *failureReason)
{
    if (cancelled)
        *cancelled = false;
    // The checker reads its settings here, on the window's thread; the worker only asks.
    auto checker = std::make_shared<WhiteListChecker>(iniFile, nip);
    // The lambda holds shared pointers by value, so these strings live as long as the worker's
    // copy does, even after this function has returned.
    auto status = std::make_shared<QString>();
    auto failure = std::make_shared<QString>();

    QProgressDialog progress(QStringLiteral("Sprawdzanie kontrahenta na Białej Liście MF..."),
                             QStringLiteral("Anuluj"), 0, 0, owner);
    progress.setWindowTitle(QStringLiteral("Biała Lista MF"));
    progress.setWindowModality(Qt::WindowModal);
    // Without this Qt would hold the window back for its default delay of a few seconds.
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    GusBackgroundCall call;
    QObject::connect(&progress, &QProgressDialog::canceled, &call, &GusBackgroundCall::cancel);
    progress.show();
    auto detail = std::make_shared<QString>();
    const bool finished = call.run([checker, status, failure, detail]() {
        *status = checker->getVatStatus();
        *failure = checker->failureReason();
        *detail = checker->failureDetail();
    });
    // After a cancelled run the strings are left alone, since the worker may still be writing
    // them.
    if (finished && !detail->isEmpty())
        getLogging()->error(QStringLiteral("White list transport: ") + *detail);
    progress.hide();
    if (!finished) {
        if (cancelled)
            *cancelled = true;
        return QString();
    }
    if (failureReason)
        *failureReason = *failure;
    return *status;
}

void showWhiteListFailure(const QString &reason)
{
    // The pair's second part is the message text; the reason, when there is one, goes on a line
    // below it.
    QString text = getMessageInformation(201, QString()).second;
    if (!reason.isEmpty()) {
        getLogging()->error(QStringLiteral("White list check failed: ") + reason);
        text += QLatin1Char('\n') + reason;
    }
    showMessageBox(mtWarning, text);
}
