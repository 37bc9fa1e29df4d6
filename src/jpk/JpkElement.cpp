/*
 * Builds a small tree of named elements in memory and streams it depth first into an XML writer.
 * Attributes and children keep the order in which they were added, and that is the order in the
 * output.
 */
#include "JpkElement.h"

#include <QXmlStreamWriter>

JpkElement::JpkElement(const QString &qualifiedName)
    : m_name(qualifiedName)
{
}

void JpkElement::setAttribute(const QString &name, const QString &value)
{
    for (auto &attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

QString JpkElement::attribute(const QString &name) const
{
    for (const auto &attribute : m_attributes) {
        if (attribute.first == name)
            return attribute.second;
    }
    return QString();
}

// Under a "tns:JPK" element "Faktura" becomes "tns:Faktura", while "etd:Powiat" already has a
// prefix and stays as it is.
QString JpkElement::qualify(const QString &name) const
{
    if (name.contains(QLatin1Char(':')))
        return name;
    const qsizetype colon = m_name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : m_name.left(colon + 1) + name;
}

// The reference stays valid when more children are added, because the vector moves only the
// pointers, not the elements.
JpkElement &JpkElement::appendChild(const QString &name)
{
    m_children.push_back(std::make_unique<JpkElement>(qualify(name)));
    return *m_children.back();
}

JpkElement *JpkElement::findChild(const QString &name)
{
    const QString wanted = qualify(name);
    for (const auto &child : m_children) {
        if (child->m_name == wanted)
            return child.get();
    }
    return nullptr;
}

const JpkElement *JpkElement::findChild(const QString &name) const
{
    return const_cast<JpkElement *>(this)->findChild(name);
}

void JpkElement::write(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(m_name);
    for (const auto &attribute : m_attributes)
        writer.writeAttribute(attribute.first, attribute.second);
    // Text is written only for an element without children; one that has both loses its text.
    if (m_children.empty()) {
        if (!m_text.isEmpty())
            writer.writeCharacters(m_text);
    } else {
        for (const auto &child : m_children)
            child->write(writer);
    }
    writer.writeEndElement();
}
