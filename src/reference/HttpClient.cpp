/*
 * Fetches one address through HttpTransport and turns the body into text by the character set
 * named in the answer's Content-Type. Get returns "0" both for a failed request and for a body it
 * cannot decode; only the second is logged here.
 */
#include "HttpClient.h"

#include <HttpTransport.h>
#include <ILogging.h>

#include <QStringDecoder>

HttpClient::HttpClient(ILogging *logger)
    : m_logger(logger)
{}

namespace {

// The character set named in a Content-Type header, or empty.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (const QByteArray &part : parts) {
        const QByteArray p = part.trimmed();
        // Only the comparison ignores case; the value is cut from the original, so
        // charset="ISO-8859-2" yields ISO-8859-2 without the quotes.
        if (p.toLower().startsWith("charset="))
            return p.mid(8).trimmed().replace('"', QByteArray());
    }
    return QByteArray();
}

} // namespace

QString HttpClient::Get(const QString &url)
{
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    request.connectTimeoutMs = connectTimeoutMs;
    request.totalTimeoutMs = totalTimeoutMs;
    const HttpResponse response = HttpTransport::perform(request);
    if (!response.completed || response.statusCode != 200)
        return QStringLiteral("0");

    const QByteArray charset = charsetOf(response.header("Content-Type"));
    if (!charset.isEmpty() && charset.toLower() != "utf-8") {
        QStringDecoder decoder(charset.constData());
        // An unknown character set and bytes that do not fit a known one both end in the log entry
        // and "0", never in half-decoded text.
        if (decoder.isValid()) {
            const QString text = decoder.decode(response.body);
            if (!decoder.hasError())
                return text;
        }
        if (m_logger)
            m_logger->error(QStringLiteral("HttpClient::Get ")
                            + QStringLiteral("unreadable body in character set ")
                            + QString::fromLatin1(charset));
        return QStringLiteral("0");
    }
    return QString::fromUtf8(response.body);
}
