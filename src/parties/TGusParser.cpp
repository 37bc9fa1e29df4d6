/*
 * Queries the public business register's BIR service over SOAP and keeps the answer as texts by
 * key. Login obtains the session id; Search then sends the query, parses the data document inside
 * the answer and adds a full report when exactly one business is found, after which value() reads
 * the results. Every exchange runs through SendSoap, which sends the session id along and turns
 * each failure it detects into an answer that is not ok. Message numbers for the user gather in
 * m_messages until takeMessages fetches them.
 */
#include "TGusParser.h"

#include <HttpTransport.h>
#include <ILogging.h>

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kSoapNs = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString kAddressingNs = QStringLiteral("http://www.w3.org/2005/08/addressing");
const QString kPublNs = QStringLiteral("http://CIS/BIR/PUBL/2014/07");
const QString kDataContractNs = QStringLiteral("http://CIS/BIR/PUBL/2014/07/DataContract");
// GetValue belongs to the register's common contract, not to the public one.
const QString kCommonNs = QStringLiteral("http://CIS/BIR/2014/07");

constexpr int kMessageCommunication = 176;
constexpr int kMessageSeveralBusinesses = 2;

// Session codes of GetValue("KomunikatKod").
const QString kCodeNotFound = QStringLiteral("4");
// Search answers this code with one new login and one repeated query.
const QString kCodeSessionError = QStringLiteral("7");

// Keys kept from the search answer and from the full reports.
const QStringList kSearchKeys = {
    QStringLiteral("Typ"),     QStringLiteral("Regon"),           QStringLiteral("Nip"),
    QStringLiteral("Nazwa"),   QStringLiteral("Wojewodztwo"),     QStringLiteral("Powiat"),
    QStringLiteral("Gmina"),   QStringLiteral("Miejscowosc"),     QStringLiteral("KodPocztowy"),
    QStringLiteral("Ulica"),   QStringLiteral("NrNieruchomosci"), QStringLiteral("NrLokalu"),
    QStringLiteral("SilosID"),
};
const QStringList kReportKeys = {
    QStringLiteral("praw_adSiedzNumerNieruchomosci"),
    QStringLiteral("praw_adSiedzNumerLokalu"),
    QStringLiteral("fiz_adSiedzNumerNieruchomosci"),
    QStringLiteral("fiz_adSiedzNumerLokalu"),
    QStringLiteral("praw_numerTelefonu"),
    QStringLiteral("praw_numerFaksu"),
    QStringLiteral("praw_adresEmail"),
    QStringLiteral("praw_adresStronyinternetowej"),
    QStringLiteral("fiz_numerTelefonu"),
    QStringLiteral("fiz_numerFaksu"),
    QStringLiteral("fiz_adresEmail"),
    QStringLiteral("fiz_adresStronyinternetowej"),
};

// The SOAP envelope of the answer: WCF may wrap it in an MTOM multipart whose MIME
// boundary and part headers stand around it.
QByteArray extractEnvelope(const QByteArray &body)
{
    // The namespace prefix is the sender's choice, so it is captured with its colon: "<s:Envelope
    // " gives "s:", and the closing tag looked for becomes "</s:Envelope>".
    static const QRegularExpression start(QStringLiteral("<([A-Za-z_][\\w.-]*:)?Envelope[\\s>]"));
    const QString text = QString::fromUtf8(body);
    const QRegularExpressionMatch match = start.match(text);
    if (!match.hasMatch())
        return QByteArray();
    const QString closing = QStringLiteral("</") + match.captured(1) + QStringLiteral("Envelope>");
    const qsizetype end = text.lastIndexOf(closing);
    // A missing closing tag gives -1, which lies before any start, so a cut-off answer is returned
    // as empty, like one without an envelope.
    if (end < match.capturedStart())
        return QByteArray();
    return text.mid(match.capturedStart(), end + closing.size() - match.capturedStart()).toUtf8();
}

// The records (<dane> elements) of the register's data document, each as its child
// elements' names and texts. False when the document is not well-formed XML.
bool parseDataDocument(const QString &document, QList<std::map<QString, QString>> &records,
                       QString &reason)
{
    QXmlStreamReader xml(document);
    // Reading stops at the end of the root element: what follows it is not ours to judge.
    if (!xml.readNextStartElement()) {
        reason = xml.hasError() ? xml.errorString() : QStringLiteral("no data element");
        return false;
    }
    if (xml.name() != QLatin1String("root")) {
        reason = QStringLiteral("unexpected element ") + xml.name().toString();
        return false;
    }
    // readNextStartElement returns false at the parent's end tag, so this loop walks the children
    // of root and the inner one those of a single record. Each child has to be read or skipped
    // whole, or the loops would lose their level.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("dane")) {
            xml.skipCurrentElement();
            continue;
        }
        std::map<QString, QString> record;
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            const QString value = xml.readElementText(QXmlStreamReader::SkipChildElements);
            // When a name occurs twice in one record, emplace keeps the first text.
            record.emplace(name, value);
        }
        records.append(record);
    }
    // A parse error ends the loops just as an end tag does, so it must be asked for here. The
    // records read before the error stay in the list, and callers must go by the return value.
    if (xml.hasError()) {
        reason = xml.errorString();
        return false;
    }
    return true;
}

// Type P has one report. Type F depends on the silo: 2, 3 and 4 have reports of their own and any
// other value takes the last name. Other types give an empty name, on which Search downloads
// nothing.
QString reportNameFor(const QString &type, const QString &silo)
{
    if (type == QLatin1String("P"))
        return QStringLiteral("BIR12OsPrawna");
    if (type != QLatin1String("F"))
        return QString();
    if (silo == QLatin1String("2"))
        return QStringLiteral("BIR12OsFizycznaDzialalnoscRolnicza");
    if (silo == QLatin1String("3"))
        return QStringLiteral("BIR12OsFizycznaDzialalnoscPozostala");
    if (silo == QLatin1String("4"))
        return QStringLiteral("BIR12OsFizycznaDzialalnoscSkreslonaDo20141108");
    return QStringLiteral("BIR12OsFizycznaDzialalnoscCeidg");
}

} // namespace

const QString TGusParser::ServicePath = QStringLiteral("/wsBIR/UslugaBIRzewnPubl.svc");

TGusParser::TGusParser(const QString &serviceAddress, ILogging *logger)
    : m_address(serviceAddress.trimmed())
    , m_logger(logger)
{
    // ServicePath starts with a slash, so all trailing ones are removed to keep the joined URL
    // from having two in a row.
    while (m_address.endsWith(QLatin1Char('/')))
        m_address.chop(1);
}

// The limits hold for each request by itself. Search can send five: query, message code, login,
// repeated query and report, so it may last several times totalTimeoutMs.
void TGusParser::setLimits(int connectTimeoutMs, int totalTimeoutMs, qint64 maxAnswerBytes)
{
    m_connectTimeoutMs = connectTimeoutMs;
    m_totalTimeoutMs = totalTimeoutMs;
    m_maxAnswerBytes = maxAnswerBytes;
}

// Takes off the first and last character without checking what they are, so the caller must know
// that the text is quoted. Texts of fewer than three characters come back unchanged.
QString TGusParser::StripQuotes(const QString &text)
{
    return text.size() >= 3 ? text.mid(1, text.size() - 2) : text;
}

// An unknown key gives an empty text and is entered in m_results as such, so reading changes the
// map and a later try_emplace for that key has no effect.
QString TGusParser::value(const QString &key)
{
    return m_results.try_emplace(key).first->second;
}

// The swap hands the numbers over and leaves the list empty, so each is reported once.
QList<int> TGusParser::takeMessages()
{
    QList<int> messages;
    messages.swap(m_messages);
    return messages;
}

TGusParser::Answer TGusParser::SendSoap(const QString &operation, const QString &parameterName,
                                        const QString &parameterValue)
{
    return SendSoap(operation, {{parameterName, parameterValue}}, false);
}

// Posts one operation and returns the text of its result element. Search parameters are wrapped in
// pParametryWyszukiwania and use the data contract's namespace; others stand directly under the
// operation.
TGusParser::Answer TGusParser::SendSoap(const QString &operation,
                                        const QList<QPair<QString, QString>> &parameters,
                                        bool searchParameters)
{
    // The contract decides both the namespace and the action address, and the two must agree for
    // the service to recognise the operation.
    const bool common = operation == QLatin1String("GetValue");
    const QString ns = common ? kCommonNs : kPublNs;
    const QString action
        = common ? QStringLiteral("http://CIS/BIR/2014/07/IUslugaBIR/") + operation
                 : QStringLiteral("http://CIS/BIR/PUBL/2014/07/IUslugaBIRzewnPubl/") + operation;
    const QString url = m_address + ServicePath;

    QByteArray envelope;
    {
        // Namespaces written before the first start element are declared on that element, the
        // Envelope, so the parts inside can use the prefixes. The block ends the writer before the
        // bytes are used.
        QXmlStreamWriter xml(&envelope);
        xml.writeNamespace(kSoapNs, QStringLiteral("soap"));
        xml.writeNamespace(ns, QStringLiteral("ns"));
        xml.writeNamespace(kAddressingNs, QStringLiteral("wsa"));
        if (searchParameters)
            xml.writeNamespace(kDataContractNs, QStringLiteral("dat"));
        xml.writeStartElement(kSoapNs, QStringLiteral("Envelope"));
        xml.writeStartElement(kSoapNs, QStringLiteral("Header"));
        xml.writeTextElement(kAddressingNs, QStringLiteral("To"), url);
        xml.writeTextElement(kAddressingNs, QStringLiteral("Action"), action);
        xml.writeEndElement();
        xml.writeStartElement(kSoapNs, QStringLiteral("Body"));
        xml.writeStartElement(ns, operation);
        if (searchParameters) {
            xml.writeStartElement(ns, QStringLiteral("pParametryWyszukiwania"));
            for (const auto &parameter : parameters)
                xml.writeTextElement(kDataContractNs, parameter.first, parameter.second);
            xml.writeEndElement();
        } else {
            for (const auto &parameter : parameters)
                xml.writeTextElement(ns, parameter.first, parameter.second);
        }
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
    }

    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = envelope;
    request.headers = {{"Content-Type", "application/soap+xml; charset=utf-8"}};
    // Login clears the id before it sends its own request, so that request goes out without this
    // header.
    if (!m_sessionId.isEmpty())
        request.headers.append({"sid", m_sessionId.toUtf8()});
    request.connectTimeoutMs = m_connectTimeoutMs;
    request.totalTimeoutMs = m_totalTimeoutMs;
    request.maxBodyBytes = m_maxAnswerBytes;
    // A redirect therefore arrives as a status other than 200 and fails below, and the key or
    // session id is not passed on to another address.
    request.followRedirects = false;

    // Log lines name the operation and the reason only: the request carries the user key
    // or the session id, and the answer may carry a session id.
    auto fail = [&](const QString &reason) {
        if (m_logger)
            m_logger->error(QStringLiteral("TGusParser::SendSoap ") + operation
                            + QStringLiteral(": ") + reason);
        return Answer();
    };

    const HttpResponse response = HttpTransport::perform(request);
    if (!response.completed)
        return fail(response.errorText);
    if (response.statusCode != 200)
        return fail(QStringLiteral("HTTP status %1").arg(response.statusCode));
    const QByteArray soap = extractEnvelope(response.body);
    if (soap.isEmpty())
        return fail(QStringLiteral("the answer is not a SOAP envelope"));

    const QString resultName = operation + QStringLiteral("Result");
    QXmlStreamReader xml(soap);
    Answer answer;
    bool found = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Names are compared without their prefix. A fault can also come with status 200, so it
        // has to be recognised here and not by the status alone.
        if (xml.name() == QLatin1String("Fault"))
            return fail(QStringLiteral("the service answered with a fault"));
        if (xml.name() == resultName) {
            // By default readElementText raises an error on child elements; this mode gathers
            // their text as well.
            answer.result = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            found = true;
            break;
        }
    }
    // Comes before the test of found because readElementText can fail after the result element was
    // met, and found is set all the same.
    if (xml.hasError())
        return fail(QStringLiteral("unreadable answer: ") + xml.errorString());
    // An element that is present but empty is a valid answer: Login reads it as a refusal, Search
    // as a reason to ask for the code.
    if (!found)
        return fail(QStringLiteral("the answer holds no ") + resultName);
    answer.ok = true;
    return answer;
}

// The old session is dropped first, so a failed login leaves none, and the key is kept so that
// Search can renew the session. False comes with a message when the exchange failed and without
// one when the key was refused.
bool TGusParser::Login(const QString &userKey)
{
    m_sessionId.clear();
    m_userKey = userKey;
    const Answer answer
        = SendSoap(QStringLiteral("Zaloguj"), QStringLiteral("pKluczUzytkownika"), userKey);
    if (!answer.ok) {
        m_messages.append(kMessageCommunication);
        return false;
    }
    // A refused key gives an empty result.
    m_sessionId = answer.result.trimmed();
    return isLoggedIn();
}

// An empty code covers both a failed exchange and an empty answer; neither adds a message here.
QString TGusParser::messageCode()
{
    const Answer answer = SendSoap(QStringLiteral("GetValue"), QStringLiteral("pNazwaParametru"),
                                   QStringLiteral("KomunikatKod"));
    return answer.ok ? answer.result.trimmed() : QString();
}

// Looks up one business by searchRegon or, when that is empty, by searchNip. Earlier results are
// cleared first, so an unsuccessful search does not leave the previous business in m_results.
TGusParser::SearchResult TGusParser::Search()
{
    m_results.clear();
    QList<std::map<QString, QString>> records;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QList<QPair<QString, QString>> parameters
            = searchRegon.isEmpty()
                  ? QList<QPair<QString, QString>>{{QStringLiteral("Nip"), searchNip}}
                  : QList<QPair<QString, QString>>{{QStringLiteral("Regon"), searchRegon}};
        const Answer answer = SendSoap(QStringLiteral("DaneSzukajPodmioty"), parameters, true);
        if (!answer.ok) {
            m_messages.append(kMessageCommunication);
            return SearchResult::Failed;
        }
        if (!answer.result.trimmed().isEmpty()) {
            QString reason;
            if (!parseDataDocument(answer.result, records, reason)) {
                if (m_logger)
                    m_logger->error(QStringLiteral("TGusParser::Search ") + reason);
                m_messages.append(kMessageCommunication);
                return SearchResult::Failed;
            }
            break;
        }
        // An empty result is no fault of the exchange: the register tells why on request.
        const QString code = messageCode();
        // An expired session takes this path: the first pass gets an empty result and code 7,
        // Login fetches a new id and the second pass repeats the query. A second 7 finds attempt
        // at 1 and ends as Failed, so the renewal cannot go on endlessly.
        if (code == kCodeSessionError && attempt == 0 && !m_userKey.isEmpty() && Login(m_userKey))
            continue;
        // No code and no session also counts as a refusal. Other codes, or no code during a
        // session, lead to NotFound.
        if (code == kCodeSessionError || (code.isEmpty() && !isLoggedIn())) {
            if (m_logger)
                m_logger->error(QStringLiteral("TGusParser::Search the session was refused"));
            m_messages.append(kMessageCommunication);
            return SearchResult::Failed;
        }
        return SearchResult::NotFound;
    }
    if (records.isEmpty())
        return SearchResult::NotFound;
    // With several records none is picked: m_results stays empty and the user gets a message.
    if (records.size() > 1) {
        m_messages.append(kMessageSeveralBusinesses);
        return SearchResult::Ambiguous;
    }

    const std::map<QString, QString> &record = records.first();
    for (const QString &key : kSearchKeys) {
        const auto it = record.find(key);
        m_results.try_emplace(key, it == record.end() ? QString() : it->second);
    }
    const QString reportName
        = reportNameFor(value(QStringLiteral("Typ")), value(QStringLiteral("SilosID")));
    // The report is asked for by REGON even when the search went by NIP, so the number comes from
    // the answer. Whatever becomes of the report, the result stays Found, since the search data
    // are already stored.
    if (!reportName.isEmpty() && !value(QStringLiteral("Regon")).isEmpty())
        DownloadReport(value(QStringLiteral("Regon")), reportName);
    return SearchResult::Found;
}

// Adds the contact data and building numbers to the results. A failed exchange gives the user a
// message, an unreadable report just a log line; in both cases the search results stay as they
// were.
void TGusParser::DownloadReport(const QString &regon, const QString &reportName)
{
    const Answer answer = SendSoap(
        QStringLiteral("DanePobierzPelnyRaport"),
        {{QStringLiteral("pRegon"), regon}, {QStringLiteral("pNazwaRaportu"), reportName}}, false);
    if (!answer.ok) {
        m_messages.append(kMessageCommunication);
        return;
    }
    QList<std::map<QString, QString>> records;
    QString reason;
    if (!parseDataDocument(answer.result, records, reason)) {
        if (m_logger)
            m_logger->error(QStringLiteral("TGusParser::DownloadReport ") + reason);
        return;
    }
    if (records.isEmpty())
        return;
    // A value the search already set keeps its first reading.
    for (const QString &key : kReportKeys) {
        // A key the report lacks is entered with an empty text.
        const auto it = records.first().find(key);
        m_results.try_emplace(key, it == records.first().end() ? QString() : it->second);
    }
}

// Accepts the day first or the year first. The date is invalid when the exchange fails or the text
// fits neither form, so the caller has to check isValid().
QDate TGusParser::GetDataState()
{
    const Answer answer = SendSoap(QStringLiteral("GetValue"), QStringLiteral("pNazwaParametru"),
                                   QStringLiteral("StanDanych"));
    if (!answer.ok)
        return QDate();
    const QString text = answer.result.trimmed();
    QDate date = QDate::fromString(text, QStringLiteral("dd-MM-yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date;
}
