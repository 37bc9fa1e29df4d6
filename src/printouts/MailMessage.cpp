/*
 * Turns a MailMessage into the bytes of an e-mail and checks the addresses that go into it.
 * composeMailMessage writes the headers first, then either one text part or a multipart body with
 * the text followed by the attachments, and the helpers in the unnamed namespace encode the single
 * values. Addresses, a given Message-ID and the content types of attachments are written as they
 * stand, so a caller has to check addresses with isSafeMailAddress beforehand. Nothing is kept
 * from one call to the next.
 */
#include "MailMessage.h"

#include <IdentifierChecks.h>

#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QUuid>

namespace {

const QByteArray Crlf = "\r\n";

// CR and LF would end the header line and start a header of the sender's choosing.
QString singleLine(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return out;
}

bool isPlainAscii(const QString &text)
{
    // Only 0x20 to 0x7E pass, so a tab counts as not plain and sends the text through
    // encodedWords.
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

// The text as "=?UTF-8?B?...?=" words, each at most 75 characters, cut between
// characters (never inside a UTF-8 sequence), joined by a folding line break.
QByteArray encodedWords(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QList<QByteArray> words;
    qsizetype start = 0;
    // 39 bytes give 52 base64 characters, 64 with the word's frame: the first word still
    // fits beside "Subject: " within 78 characters.
    const qsizetype maxBytes = 39;
    while (start < utf8.size()) {
        // With 25 two-byte characters (50 bytes) the first cut falls at byte 39, the second half
        // of a character, and steps back to 38; the words then carry 38 and 12 bytes.
        qsizetype end = std::min(start + maxBytes, utf8.size());
        // Step back to the first byte of a character.
        while (end < utf8.size() && end > start && (uchar(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        words << "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    // A reader drops the white space between two neighbouring encoded words, so the fold adds no
    // blank to the text.
    return words.join(Crlf + ' ');
}

QByteArray headerText(const QString &text)
{
    const QString line = singleLine(text);
    // A text holding "=?" is encoded even when it is plain, because a reader could take it for an
    // encoded word. The limit of 60 keeps an unfolded "Subject: " line at 68 characters or fewer.
    if (isPlainAscii(line) && line.size() < 60 && !line.contains(QLatin1String("=?")))
        return line.toLatin1();
    return encodedWords(line);
}

QByteArray base64Lines(const QByteArray &bytes)
{
    const QByteArray b64 = bytes.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    // 76 characters hold 57 input bytes. Empty input gives no line at all, and every line written,
    // the last one too, ends in CR LF.
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += Crlf;
    }
    return out;
}

// RFC 2231: filename*0*=UTF-8''..; filename*1*=.. with percent-encoded bytes, each
// segment on its own folded line.
QByteArray rfc2231Parameter(const QByteArray &name, const QString &value)
{
    const QByteArray encoded = value.toUtf8().toPercentEncoding(QByteArray("!#$&+-.^_`|~"));
    QList<QByteArray> segments;
    qsizetype start = 0;
    const qsizetype maxLength = 50;
    while (start < encoded.size()) {
        // If a '%' stands at index 49 of the first 50 characters, the segment ends at 49; if it
        // stands at 48, the segment ends at 48. The whole triple then opens the next segment.
        qsizetype end = std::min(start + maxLength, encoded.size());
        // Never split a %XX triple.
        if (end < encoded.size()) {
            if (encoded.at(end - 1) == '%')
                end -= 1;
            else if (end >= 2 && encoded.at(end - 2) == '%')
                end -= 2;
        }
        segments << encoded.mid(start, end - start);
        start = end;
    }
    // An empty value still gets one segment, so the parameter is present as filename*0*=UTF-8''
    // with nothing after it.
    if (segments.isEmpty())
        segments << QByteArray();
    QByteArray out;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        out += ';' + Crlf + ' ' + name + '*' + QByteArray::number(i) + "*=";
        if (i == 0)
            out += "UTF-8''";
        out += segments.at(i);
    }
    return out;
}

QByteArray rfc2822Date(const QDateTime &when)
{
    // An invalid date, such as the one in a MailMessage whose date was not set, is replaced by the
    // present time.
    const QDateTime local = when.isValid() ? when : QDateTime::currentDateTime();
    const QLocale c = QLocale::c();
    const int offset = local.offsetFromUtc() / 60;
    // The sign is written apart from the digits because an offset of -30 minutes has 0 whole hours
    // and would lose it; -210 minutes becomes -0330.
    const QString zone = QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+',
                                           std::abs(offset) / 60, std::abs(offset) % 60);
    return (c.toString(local, QStringLiteral("ddd, d MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

QByteArray makeMessageId(const QString &from)
{
    const qsizetype at = from.lastIndexOf(QLatin1Char('@'));
    QString domain = at >= 0 ? from.mid(at + 1) : QString();
    // The domain is tested as part of a made-up address, so an empty or unsuitable one gives way
    // to localhost.
    if (!isSafeMailAddress(QStringLiteral("x@") + domain))
        domain = QStringLiteral("localhost");
    return '<' + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + domain.toLatin1()
           + '>';
}

} // namespace

QStringList splitMailAddresses(const QString &text)
{
    QStringList out;
    QString part;
    for (QChar c : text) {
        if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
            if (!part.trimmed().isEmpty())
                out << part.trimmed();
            part.clear();
        } else {
            part += c;
        }
    }
    // The last address has no separator after it and is still waiting in part when the loop ends.
    if (!part.trimmed().isEmpty())
        out << part.trimmed();
    return out;
}

bool isSafeMailAddress(const QString &address)
{
    if (address.isEmpty() || !isValidNonEmptyEmail(address))
        return false;
    static const QString forbidden = QStringLiteral("<>()[],;:\"\\");
    for (QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            return false;
    }
    // There must be exactly one '@' with something before it: "@b" gives position 0, and in
    // "a@b@c" the first and the last position differ.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    return at > 0 && address.indexOf(QLatin1Char('@')) == at;
}

QByteArray composeMailMessage(const MailMessage &message)
{
    QByteArray out;
    QByteArray from;
    if (!singleLine(message.fromName).trimmed().isEmpty())
        from = headerText(message.fromName.trimmed()) + Crlf + ' ';
    // The address sits on its own folded line, so a long name does not lengthen it.
    from += '<' + message.fromAddress.toLatin1() + '>';
    out += "From: " + from + Crlf;
    QList<QByteArray> to;
    for (const QString &address : message.to)
        to << address.toLatin1();
    out += "To: " + to.join(',' + Crlf + ' ') + Crlf;
    out += "Subject: " + headerText(message.subject) + Crlf;
    out += "Date: " + rfc2822Date(message.date) + Crlf;
    out += "Message-ID: "
           + (message.messageId.isEmpty() ? makeMessageId(message.fromAddress)
                                          : message.messageId.toLatin1())
           + Crlf;
    out += "MIME-Version: 1.0" + Crlf;

    // The text keeps its own line breaks, written as CR LF.
    QString text = message.body;
    // CR LF pairs have to become LF before lone CRs do, or each pair would turn into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The part begins with its own headers and so fits in both places: straight after the message
    // headers, or after a boundary line.
    const QByteArray textPart = "Content-Type: text/plain; charset=UTF-8" + Crlf
                                + "Content-Transfer-Encoding: base64" + Crlf + Crlf
                                + base64Lines(text.toUtf8());
    if (message.attachments.isEmpty()) {
        out += textPart;
        return out;
    }

    // The '_' does not occur in base64, so no encoded body can contain the boundary.
    const QByteArray boundary = "=_gz_"
                                + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
                                + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + Crlf + Crlf;
    out += "--" + boundary + Crlf + textPart;
    for (const MailAttachment &file : message.attachments) {
        // Percent-encoding alone would carry a line break in the name to the receiver as %0D or
        // %0A.
        const QString name = singleLine(file.fileName);
        out += "--" + boundary + Crlf;
        out += "Content-Type: " + file.contentType + Crlf;
        out += "Content-Transfer-Encoding: base64" + Crlf;
        out += "Content-Disposition: attachment" + rfc2231Parameter("filename", name) + Crlf + Crlf;
        out += base64Lines(file.content);
    }
    // The trailing "--" marks the end of the last part.
    out += "--" + boundary + "--" + Crlf;
    return out;
}
