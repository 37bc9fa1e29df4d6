#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

class QXmlStreamWriter;

// One element of a JPK file while it is being filled: a record (an invoice, a row, the
// header) is built as a small tree and written to the file as a whole when it is complete,
// so a file of a year's rows never stands in memory at once. A name given without a prefix
// takes its parent's prefix.
class JpkElement
{
public:
    explicit JpkElement(const QString &qualifiedName);

    QString name() const { return m_name; }
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    void setAttribute(const QString &name, const QString &value);
    QString attribute(const QString &name) const;

    // A new last child.
    JpkElement &appendChild(const QString &name);
    // The first child of the name, or null.
    JpkElement *findChild(const QString &name);
    const JpkElement *findChild(const QString &name) const;
    const std::vector<std::unique_ptr<JpkElement>> &children() const { return m_children; }
    // The name a child of this element gets for the name given.
    QString qualify(const QString &name) const;

    void write(QXmlStreamWriter &writer) const;

private:
    QString m_name;
    QString m_text;
    QList<QPair<QString, QString>> m_attributes;
    std::vector<std::unique_ptr<JpkElement>> m_children;
};
