#pragma once

#include <QString>

class IIniFile;
class QWidget;

// Asks the VAT white list for the status of one NIP (WhiteListChecker) on a worker thread
// while a small window with a moving marquee bar and "Anuluj" is shown over the owner.
// Returns the status, or an empty text when the check failed or was cancelled (cancelled
// tells which, when given; failureReason why it failed). The caller shows the status or
// showWhiteListFailure.
QString runWhiteListCheck(QWidget *owner, IIniFile *iniFile, const QString &nip,
                          bool *cancelled = nullptr, QString *failureReason = nullptr);

// Message 201 followed by why the check failed; the reason is written to the log too.
void showWhiteListFailure(const QString &reason);
