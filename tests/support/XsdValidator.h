#pragma once

#include <QString>
#include <QStringList>

// Validates XML files against an official schema offline: imports by their crd.gov.pl
// addresses are resolved through the schema folder's catalog.xml, and nothing is ever
// fetched from the network.
class XsdValidator
{
public:
    // `schemaFile` is a path inside tests/data/schemas (e.g. "fa3/schemat_FA(3)_v1-0E.xsd");
    // the catalog of the same folder is loaded with it.
    explicit XsdValidator(const QString &schemaFile);
    ~XsdValidator();
    XsdValidator(const XsdValidator &) = delete;
    XsdValidator &operator=(const XsdValidator &) = delete;

    // False with the reason in `errors()` when the schema itself could not be read.
    bool isLoaded() const { return m_schema != nullptr; }

    // True when the document is valid; otherwise `errors()` lists every problem as
    // "line N: message".
    bool validateFile(const QString &xmlFile);
    bool validateBytes(const QByteArray &xml);

    QStringList errors() const { return m_errors; }
    // All errors in one text, for test failure messages.
    QString errorText() const { return m_errors.join(QLatin1Char('\n')); }

private:
    bool validateDocument(void *document);

    void *m_schema = nullptr;
    QStringList m_errors;
};

// The absolute path of a file in the copied schema folders.
QString schemaPath(const QString &relative);
