/*
 * Loads one XSD schema with libxml2 and checks XML documents against it, gathering each problem as
 * a line of text. The constructor resolves the path, adds the folder's catalog and sets the
 * no-network loader before it parses, because imports are resolved during the parse. A file is
 * read into bytes, the bytes are parsed into a document tree, and the tree is checked against the
 * schema. These steps share one error list, emptied at the start of each validation, so the list
 * describes the latest call.
 */
#include "XsdValidator.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <mutex>
#include <set>
#include <string>

namespace {

// libxml2 calls this once per problem while it parses or validates; the context is the list
// registered beforehand, which has to stay alive until that work ends.
void collectError(void *context, const xmlError *error)
{
    auto *errors = static_cast<QStringList *>(context);
    if (!error)
        return;
    QString message = QString::fromUtf8(error->message ? error->message : "").trimmed();
    errors->append(QStringLiteral("line %1: %2").arg(error->line).arg(message));
}

// Catalogs are process-wide in libxml2: each folder's catalog is added once.
void loadCatalogOf(const QString &schemaFile)
{
    static std::mutex mutex;
    static std::set<std::string> loaded;
    const QString catalog = QFileInfo(schemaFile).absolutePath() + QStringLiteral("/catalog.xml");
    if (!QFileInfo::exists(catalog))
        return;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string path = catalog.toStdString();
    // The insert reports true only for a path not yet in the set, so a second validator on the
    // same folder skips the load.
    if (loaded.insert(path).second) {
        xmlInitializeCatalog();
        xmlLoadCatalog(path.c_str());
    }
}

} // namespace

QString schemaPath(const QString &relative)
{
    return QDir(QStringLiteral(GARVANTO_TEST_FIXTURE_DIR "/schemas")).absoluteFilePath(relative);
}

XsdValidator::XsdValidator(const QString &schemaFile)
{
    const QString path = QFileInfo(schemaFile).isAbsolute() ? schemaFile : schemaPath(schemaFile);
    if (!QFileInfo::exists(path)) {
        m_errors << QStringLiteral("schema not found: %1").arg(path);
        return;
    }
    loadCatalogOf(path);
    // The schema and its imports are read from files only: a missing catalog entry fails
    // here instead of reaching out to the network.
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    const QByteArray file = QFile::encodeName(path);
    xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(file.constData());
    if (!parser) {
        m_errors << QStringLiteral("cannot open schema %1").arg(path);
        return;
    }
    xmlSchemaSetParserStructuredErrors(parser, reinterpret_cast<xmlStructuredErrorFunc>(collectError),
                                       &m_errors);
    m_schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    // Keeps the rule that a failed load comes with a reason, even if the parser reported nothing.
    if (!m_schema && m_errors.isEmpty())
        m_errors << QStringLiteral("schema %1 could not be parsed").arg(path);
}

XsdValidator::~XsdValidator()
{
    if (m_schema)
        xmlSchemaFree(static_cast<xmlSchemaPtr>(m_schema));
}

bool XsdValidator::validateFile(const QString &xmlFile)
{
    m_errors.clear();
    QFile file(xmlFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errors << QStringLiteral("cannot read %1: %2").arg(xmlFile, file.errorString());
        return false;
    }
    return validateBytes(file.readAll());
}

bool XsdValidator::validateBytes(const QByteArray &xml)
{
    // Cleared here too, since callers may come directly with bytes and not through validateFile.
    m_errors.clear();
    if (!m_schema) {
        m_errors << QStringLiteral("no schema loaded");
        return false;
    }
    xmlDocPtr document = xmlReadMemory(xml.constData(), int(xml.size()), "document.xml", nullptr,
                                       XML_PARSE_NONET);
    if (!document) {
        const xmlError *last = xmlGetLastError();
        m_errors << QStringLiteral("not well-formed XML: %1")
                        .arg(QString::fromUtf8(last && last->message ? last->message : "")
                                 .trimmed());
        return false;
    }
    // The tree belongs to this method, so the verdict is kept aside until the tree is freed.
    const bool valid = validateDocument(document);
    xmlFreeDoc(document);
    return valid;
}

bool XsdValidator::validateDocument(void *document)
{
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(static_cast<xmlSchemaPtr>(m_schema));
    if (!context) {
        m_errors << QStringLiteral("cannot create a validation context");
        return false;
    }
    xmlSchemaSetValidStructuredErrors(context, reinterpret_cast<xmlStructuredErrorFunc>(collectError),
                                      &m_errors);
    const int result = xmlSchemaValidateDoc(context, static_cast<xmlDocPtr>(document));
    xmlSchemaFreeValidCtxt(context);
    // libxml2 returns 0 for valid, a positive code for invalid and -1 for an internal error; the
    // last may arrive without any reported line, so one is added.
    if (result != 0 && m_errors.isEmpty())
        m_errors << QStringLiteral("invalid (libxml2 result %1)").arg(result);
    return result == 0;
}
