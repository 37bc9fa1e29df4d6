#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

class ILogging;

// The namespaces of an FA(3) e-invoice.
inline const QString kFa3Namespace = QStringLiteral("http://crd.gov.pl/wzor/2025/06/25/13775/");
inline const QString kXsdNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// One element of an e-invoice under construction. Every element lives in the FA(3) namespace
// and is written with the prefix "tns"; names may be given with or without that prefix. An
// element holds either a text or child elements. The parent owns its children.
class EInvoiceElement
{
public:
    explicit EInvoiceElement(const QString &name);
    EInvoiceElement(const EInvoiceElement &) = delete;
    EInvoiceElement &operator=(const EInvoiceElement &) = delete;

    // The local name (without prefix).
    const QString &name() const { return m_name; }
    const QString &text() const { return m_text; }
    // Characters that XML 1.0 cannot carry or that KSeF refuses are dropped.
    void setText(const QString &text);
    void setAttribute(const QString &name, const QString &value);
    const QList<QPair<QString, QString>> &attributes() const { return m_attributes; }

    // A new element appended as the last child.
    EInvoiceElement *appendChild(const QString &name);
    // Appends an element made elsewhere as the last child.
    EInvoiceElement *appendChild(std::unique_ptr<EInvoiceElement> child);
    // The first child of that name (with or without prefix); null when there is none.
    EInvoiceElement *child(const QString &name) const;
    // Sets the text of the first child of that name, appending the child when missing, so a
    // second value under one name replaces the first.
    EInvoiceElement *setChildValue(const QString &name, const QString &value);
    // Moves a child behind all other children; false when it is no child of this element.
    bool moveToEnd(EInvoiceElement *child);

    const std::vector<std::unique_ptr<EInvoiceElement>> &children() const { return m_children; }
    EInvoiceElement *parent() const { return m_parent; }

    // The local name of a name given with or without the "tns:" prefix.
    static QString localName(const QString &name);
    // The text without characters that XML 1.0 cannot hold (control characters but tab, line
    // feed and carriage return), nor those KSeF refuses (U+007F to U+009F, U+FDD0 to U+FDEF,
    // U+FFFE, U+FFFF), nor unpaired surrogates.
    static QString cleanText(const QString &text);

private:
    QString m_name;
    QString m_text;
    QList<QPair<QString, QString>> m_attributes;
    std::vector<std::unique_ptr<EInvoiceElement>> m_children;
    EInvoiceElement *m_parent = nullptr;
};

// The constants of the FA(3) form.
class EInvoiceHeader
{
public:
    EInvoiceHeader(const QString &formCode, const QString &schemaVersion,
                   const QString &formVariant, const QDateTime &creationDate,
                   const QString &systemInfo);

    // "FA (3)": the form code with the variant in brackets.
    QString systemCode() const;
    QString getSchemaVersion() const { return m_schemaVersion; }
    QString getFormVariant() const { return m_formVariant; }
    QString getSystemInfo() const { return m_systemInfo; }

private:
    QString m_formCode;
    QString m_schemaVersion;
    QString m_formVariant;
    QString m_systemInfo;
    QDateTime m_creationDate;
};

// What the send action drives: one writer for one stored invoice.
class IEInvoiceDocument
{
public:
    virtual ~IEInvoiceDocument() = default;
    // Writes the header element `Naglowek`.
    virtual void writeHeader() = 0;
    // Writes the document to the file through a temporary name; false (logged) when the file
    // cannot be written, and then the file is left as it was.
    [[nodiscard]] virtual bool save(const QString &fileName) = 0;
    // 0 the content is complete, 1 the user cancelled, 2 it could not be written.
    virtual int generateContent(const QString &number) = 0;
    // The stored document's e-invoice kind; an empty text when the number names none.
    virtual QString getInvoiceKind(const QString &number) = 0;
};

// Owns the XML document of an FA(3) e-invoice with its root element `Faktura`.
class EInvoiceDocument : public IEInvoiceDocument
{
public:
    explicit EInvoiceDocument(ILogging *logger);
    ~EInvoiceDocument() override;

    bool save(const QString &fileName) override;

    // The document as UTF-8 without byte-order mark: declaration, root with the namespaces
    // "xsi", "xsd" and "tns", every element indented on its own line.
    QByteArray toXml() const;

    // Writes the element with the set rule when the value is meaningful or forced.
    void addTextElement(EInvoiceElement *parent, const QString &name, const QString &value,
                        const bool &force);
    // False for an empty text, "0" and "0.00"; true otherwise.
    static bool isMeaningfulValue(const QString &value);

    EInvoiceElement *root() const { return m_root.get(); }

protected:
    std::unique_ptr<EInvoiceElement> m_root;
    ILogging *m_logger = nullptr;
    std::unique_ptr<EInvoiceHeader> m_header;
    // The namespace declarations of the root, in the order written.
    QList<QPair<QString, QString>> m_namespaces;
};
