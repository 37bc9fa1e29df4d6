#pragma once

#include "JpkElement.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>
#include <stdexcept>

class DeclarationClass;
class ILogging;
class QTemporaryFile;
class Vendor;

// The JPK writers as the generator dialog drives them: header, subject, (declaration),
// content, save, destruction.
class IJpkDocument
{
public:
    virtual ~IJpkDocument() {}
    virtual void writeHeader(const QString &taxOfficeCode) = 0;
    // True when the content was written.
    virtual bool generateContent(const QString &sellerIdent) = 0;
    // Puts the file under the name; throws JpkSaveError naming the file and the reason.
    virtual void save(const QString &fileName) = 0;
    // False, writing nothing, when the seller's data are incomplete.
    virtual bool writeSubject(const Vendor &vendor, const QString &email) = 0;
    virtual bool writeDeclaration(DeclarationClass &declaration) = 0;
    virtual bool fillDeclaration(const QString &sellerIdent, DeclarationClass &declaration) = 0;
    virtual bool hasDeclaration() = 0;
};

// A file that could not be written or put in place: the text names the file and the reason.
class JpkSaveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The form constants and the period of one JPK file.
class JpkHeader
{
public:
    JpkHeader(const QString &formCode, const QString &systemCodeText,
              const QString &schemaVersion, const QString &systemCodeNumber,
              const QString &formVariant, const QDateTime &dateFrom, const QDateTime &dateTo);

    QString getFormCode() const { return m_formCode; }
    QString getSchemaVersion() const { return m_schemaVersion; }
    QString getSystemCodeText() const { return m_systemCodeText; }
    QString getFormVariant() const { return m_formVariant; }
    QDateTime getDateFrom() const { return m_dateFrom; }
    QDateTime getDateTo() const { return m_dateTo; }
    // Form code, a blank and the number in parentheses: "JPK_FA (4)".
    QString systemCode() const;

private:
    QString m_formCode;
    QString m_schemaVersion;
    QString m_systemCodeNumber;
    QString m_formVariant;
    QString m_systemCodeText;
    QDateTime m_dateFrom;
    QDateTime m_dateTo;
};

// What every JPK writer shares: the root element "tns:JPK" with its namespace declarations,
// the header record and the two element-writing rules. The file is written in document order
// to a temporary file in the data folder as each top-level element is completed; save() puts
// it under the chosen name, and a writer destroyed without saving leaves no file behind.
class JpkDocument : public IJpkDocument
{
public:
    explicit JpkDocument(ILogging *logger);
    ~JpkDocument() override;
    JpkDocument(const JpkDocument &) = delete;
    JpkDocument &operator=(const JpkDocument &) = delete;

    void save(const QString &fileName) override;

    // Sets the text of the parent's child of that name (created as the last child when
    // missing); nothing at all for an empty value, "0" or "0.00".
    static void addTextElement(JpkElement &parent, const QString &name, const QString &value);
    // The same without the skip rule: the element is written even with an empty text.
    static void setTextElement(JpkElement &parent, const QString &name, const QString &value);
    // A tax base and its tax together, or neither when both read as zero amounts.
    static void addAmountPair(JpkElement &parent, const QString &baseName,
                              const QString &taxName, const QString &baseValue,
                              const QString &taxValue);

    JpkHeader *header() const { return m_header.get(); }
    // Called now and then while the file is being written (at most every tenth of a second),
    // so that the window over the work can be repainted; empty to stop.
    void setProgress(std::function<void()> step);
    // Why the last generation or writing failed, for the user; empty when nothing failed.
    QString failureText() const { return m_failure; }

protected:
    // Declares a namespace on the root element, after those declared before.
    void declareNamespace(const QString &prefix, const QString &uri);
    void setHeader(JpkHeader *header) { m_header.reset(header); }
    ILogging *logger() const { return m_logger; }
    // A new element for the root, named with the root's prefix.
    JpkElement newElement(const QString &name) const;
    // Writes the completed element as the root's next child; false (with the reason kept)
    // when the temporary file cannot be written.
    bool appendToRoot(const JpkElement &element);
    // Opens a child of the root whose children are then written one by one through
    // appendToRoot as they are completed (a register of many rows), until closeRootChild.
    bool openRootChild(const QString &name);
    bool closeRootChild();
    void setFailure(const QString &text) { m_failure = text; }

private:
    bool openFile();
    QString fileError() const;

    ILogging *m_logger;
    std::unique_ptr<JpkHeader> m_header;
    JpkElement m_root{QStringLiteral("tns:JPK")};
    QList<QPair<QString, QString>> m_namespaces;
    std::unique_ptr<QTemporaryFile> m_file;
    QXmlStreamWriter m_writer;
    bool m_closed = false;
    int m_openChildren = 0;
    QString m_failure;
    std::function<void()> m_progress;
    QElapsedTimer m_sinceProgress;
};
