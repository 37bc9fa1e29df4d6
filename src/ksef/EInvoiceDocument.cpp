/*
 * Builds an invoice as a tree of elements in memory and turns it into XML in a single recursive
 * walk. Element names lose their prefix and texts are cleaned when they enter the tree; the prefix
 * is put back on output, so writeElement can emit texts as they are stored. Children are written
 * in the order they were appended, which makes the order of the building calls part of the result.
 * Saving serialises the whole tree first and then replaces the target file in one step.
 */
#include "EInvoiceDocument.h"

#include <ILogging.h>

#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString kPrefix = QStringLiteral("tns:");

// Recurses depth first. A text set on an element that also has children is not written, because
// the children take precedence.
void writeElement(QXmlStreamWriter &writer, const EInvoiceElement &element,
                  const QList<QPair<QString, QString>> &namespaces)
{
    const QString qualified = kPrefix + element.name();
    if (element.children().empty() && namespaces.isEmpty()) {
        if (element.attributes().isEmpty()) {
            writer.writeTextElement(qualified, element.text());
            return;
        }
    }
    writer.writeStartElement(qualified);
    // Declarations and attributes must follow the start tag directly: the writer accepts none once
    // characters or a child have been written.
    for (const auto &declaration : namespaces)
        writer.writeAttribute(QStringLiteral("xmlns:") + declaration.first, declaration.second);
    for (const auto &attribute : element.attributes())
        writer.writeAttribute(attribute.first, attribute.second);
    if (element.children().empty()) {
        if (!element.text().isEmpty())
            writer.writeCharacters(element.text());
    } else {
        // Children get an empty list because the root's declarations are in scope for all its
        // descendants.
        for (const auto &child : element.children())
            writeElement(writer, *child, {});
    }
    writer.writeEndElement();
}

} // namespace

// ---- EInvoiceElement ------------------------------------------------------------------------

EInvoiceElement::EInvoiceElement(const QString &name)
    : m_name(localName(name))
{}

void EInvoiceElement::setText(const QString &text)
{
    m_text = cleanText(text);
}

// Attribute names are compared and kept whole, prefix included, unlike element names. A repeated
// name replaces the value in its old position.
void EInvoiceElement::setAttribute(const QString &name, const QString &value)
{
    for (auto &attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = cleanText(value);
            return;
        }
    }
    m_attributes.append({name, cleanText(value)});
}

EInvoiceElement *EInvoiceElement::appendChild(const QString &name)
{
    return appendChild(std::make_unique<EInvoiceElement>(name));
}

EInvoiceElement *EInvoiceElement::appendChild(std::unique_ptr<EInvoiceElement> child)
{
    // The child must not be null. The returned pointer does not own the element, but it stays
    // valid when the vector grows, since only the owning pointers move.
    child->m_parent = this;
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

EInvoiceElement *EInvoiceElement::child(const QString &name) const
{
    const QString local = localName(name);
    for (const auto &element : m_children) {
        if (element->m_name == local)
            return element.get();
    }
    return nullptr;
}

EInvoiceElement *EInvoiceElement::setChildValue(const QString &name, const QString &value)
{
    EInvoiceElement *element = child(name);
    if (!element)
        element = appendChild(name);
    // An existing child keeps its place among its siblings, so the first call for a name fixes its
    // position in the output.
    element->setText(value);
    return element;
}

bool EInvoiceElement::moveToEnd(EInvoiceElement *child)
{
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [child](const auto &element) { return element.get() == child; });
    if (found == m_children.end())
        return false;
    // Ownership is taken out before the erase, which would otherwise destroy the element. Pointers
    // to it held elsewhere stay valid.
    std::unique_ptr<EInvoiceElement> taken = std::move(*found);
    m_children.erase(found);
    m_children.push_back(std::move(taken));
    return true;
}

QString EInvoiceElement::localName(const QString &name)
{
    // Cuts after the first colon whatever the prefix is: in "tns:Faktura" the colon is at 3, so
    // the name starts at 4.
    const qsizetype colon = name.indexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

QString EInvoiceElement::cleanText(const QString &text)
{
    auto allowed = [](char16_t c) {
        if (c < 0x20)
            return c == u'\t' || c == u'\n' || c == u'\r';
        if (c >= 0x7F && c <= 0x9F)
            return false;
        if (c >= 0xFDD0 && c <= 0xFDEF)
            return false;
        return c != 0xFFFE && c != 0xFFFF;
    };
    // Most texts need no change: look before copying.
    bool clean = true;
    for (qsizetype i = 0; i < text.size() && clean; ++i) {
        const QChar c = text.at(i);
        // A surrogate ends the quick check even when it belongs to a valid pair, because pairs can
        // only be judged in the loop below.
        clean = allowed(c.unicode()) && !c.isSurrogate();
    }
    if (clean)
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Masking with 0xFFFE catches both endings at once: U+1FFFE and U+1FFFF give 0xFFFE
            // and are dropped, U+1F600 gives 0xF600 and is kept.
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            // The last two code points of every plane are not characters.
            if ((code & 0xFFFE) != 0xFFFE) {
                result.append(c);
                result.append(text.at(i + 1));
            }
            // Skips the low half whether the pair was kept or dropped, so it is not looked at
            // again as an unpaired surrogate.
            ++i;
            continue;
        }
        if (c.isSurrogate() || !allowed(c.unicode()))
            continue;
        result.append(c);
    }
    return result;
}

// ---- EInvoiceHeader -------------------------------------------------------------------------

EInvoiceHeader::EInvoiceHeader(const QString &formCode, const QString &schemaVersion,
                               const QString &formVariant, const QDateTime &creationDate,
                               const QString &systemInfo)
    : m_formCode(formCode)
    , m_schemaVersion(schemaVersion)
    , m_formVariant(formVariant)
    , m_systemInfo(systemInfo)
    , m_creationDate(creationDate)
{}

QString EInvoiceHeader::systemCode() const
{
    return m_formCode + QStringLiteral(" (") + m_formVariant + QStringLiteral(")");
}

// ---- EInvoiceDocument -----------------------------------------------------------------------

EInvoiceDocument::EInvoiceDocument(ILogging *logger)
    : m_root(std::make_unique<EInvoiceElement>(QStringLiteral("tns:Faktura")))
    , m_logger(logger)
{
    m_namespaces.append({QStringLiteral("xsi"), kXsiNamespace});
}

EInvoiceDocument::~EInvoiceDocument() = default;

QByteArray EInvoiceDocument::toXml() const
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writeElement(writer, *m_root, m_namespaces);
    writer.writeEndDocument();
    return bytes;
}

bool EInvoiceDocument::save(const QString &fileName)
{
    const QByteArray bytes = toXml();
    QSaveFile file(fileName);
    // The order of the tests matters: commit, which puts the new file in place, runs only after
    // every byte was accepted. On an earlier failure the temporary file is discarded with the
    // object.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (m_logger)
            m_logger->error(QStringLiteral("EInvoiceDocument::save ") + fileName
                            + QStringLiteral(": ") + file.errorString());
        return false;
    }
    return true;
}

void EInvoiceDocument::addTextElement(EInvoiceElement *parent, const QString &name,
                                      const QString &value, const bool &force)
{
    // When the value is skipped, a child of that name written earlier keeps its text.
    if (isMeaningfulValue(value) || force)
        parent->setChildValue(name, value);
}

bool EInvoiceDocument::isMeaningfulValue(const QString &value)
{
    // Compares text and not numbers, so "0.0" counts as meaningful.
    return !value.isEmpty() && value != QLatin1String("0.00") && value != QLatin1String("0");
}
