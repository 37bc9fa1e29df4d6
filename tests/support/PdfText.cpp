/*
 * Runs the external pdftotext on a PDF and returns its standard output as text, waiting at most
 * thirty seconds.
 */
#include "PdfText.h"

#include <QProcess>
#include <QStringList>

QString pdfText(const QString &file)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(text.readAllStandardOutput());
}
