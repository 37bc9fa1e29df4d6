/*
 * Writes a JPK file front to back through one QXmlStreamWriter into a temporary file, then moves
 * it to the chosen name. The first appendToRoot, openRootChild or save opens the file and writes
 * the root tag with the namespaces gathered so far, so those must be declared earlier. Once an
 * error text is kept in m_failure, the append, open and close calls return false and save throws.
 * A save that ends the document sets m_closed, which refuses further writing. The static helpers
 * only fill JpkElement trees in memory.
 */
#include "JpkDocument.h"

#include <ConfigurationFactory.h>
#include <Converter.h>
#include <IConfiguration.h>
#include <ILogging.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace {

// How often a long write lets its window repaint.
constexpr qint64 kProgressIntervalMs = 100;

// Compares the exact text, not the number: "0" and "0.00" count as nothing, but "0.0" or "0,00"
// would be written.
bool isSkippedValue(const QString &value)
{
    return value.isEmpty() || value == QLatin1String("0") || value == QLatin1String("0.00");
}

QString workFolder()
{
    IConfiguration *configuration = currentConfiguration();
    const QString folder = configuration ? configuration->getDataFolder() : QString();
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

} // namespace

JpkHeader::JpkHeader(const QString &formCode, const QString &systemCodeText,
                     const QString &schemaVersion, const QString &systemCodeNumber,
                     const QString &formVariant, const QDateTime &dateFrom,
                     const QDateTime &dateTo)
    : m_formCode(formCode)
    , m_schemaVersion(schemaVersion)
    , m_systemCodeNumber(systemCodeNumber)
    , m_formVariant(formVariant)
    , m_systemCodeText(systemCodeText)
    , m_dateFrom(dateFrom)
    , m_dateTo(dateTo)
{
}

QString JpkHeader::systemCode() const
{
    return m_formCode + QStringLiteral(" (") + m_systemCodeNumber + QStringLiteral(")");
}

JpkDocument::JpkDocument(ILogging *logger)
    : m_logger(logger)
{
    declareNamespace(QStringLiteral("xsi"),
                     QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
}

JpkDocument::~JpkDocument() = default;

void JpkDocument::declareNamespace(const QString &prefix, const QString &uri)
{
    m_namespaces.append({prefix, uri});
}

JpkElement JpkDocument::newElement(const QString &name) const
{
    return JpkElement(m_root.qualify(name));
}

bool JpkDocument::openFile()
{
    if (m_file)
        return true;
    auto file = std::make_unique<QTemporaryFile>(
        QDir(workFolder()).filePath(QStringLiteral("jpk_XXXXXX.xml.tmp")));
    if (!file->open()) {
        m_failure = file->fileTemplate() + QStringLiteral(": ") + file->errorString();
        return false;
    }
    // The file is kept only once it is open, so fileError can take a null m_file to mean that
    // opening failed and return the text stored above.
    m_file = std::move(file);
    m_writer.setDevice(m_file.get());
    m_writer.setAutoFormatting(true);
    m_writer.setAutoFormattingIndent(2);
    m_writer.writeStartDocument(QStringLiteral("1.0"));
    m_writer.writeStartElement(m_root.name());
    // Attributes must follow the start tag directly, and the root is written once, so a namespace
    // declared after this point never reaches the file.
    for (const auto &declaration : m_namespaces)
        m_writer.writeAttribute(QStringLiteral("xmlns:") + declaration.first, declaration.second);
    return true;
}

QString JpkDocument::fileError() const
{
    if (!m_file)
        return m_failure;
    const QString reason = m_file->error() != QFileDevice::NoError
                               ? m_file->errorString()
                               : QStringLiteral("write error");
    return m_file->fileName() + QStringLiteral(": ") + reason;
}

void JpkDocument::setProgress(std::function<void()> step)
{
    m_progress = std::move(step);
    // An invalid timer makes the next element call the new step at once instead of waiting out the
    // interval.
    m_sinceProgress.invalidate();
}

bool JpkDocument::appendToRoot(const JpkElement &element)
{
    if (m_closed || !m_failure.isEmpty() || !openFile())
        return false;
    if (m_progress && (!m_sinceProgress.isValid()
                       || m_sinceProgress.elapsed() >= kProgressIntervalMs)) {
        m_sinceProgress.start();
        m_progress();
    }
    element.write(m_writer);
    if (m_writer.hasError()) {
        m_failure = fileError();
        return false;
    }
    return true;
}

bool JpkDocument::openRootChild(const QString &name)
{
    if (m_closed || !m_failure.isEmpty() || !openFile())
        return false;
    m_writer.writeStartElement(m_root.qualify(name));
    ++m_openChildren;
    if (m_writer.hasError()) {
        m_failure = fileError();
        return false;
    }
    return true;
}

bool JpkDocument::closeRootChild()
{
    if (m_closed || m_openChildren == 0 || !m_failure.isEmpty())
        return false;
    m_writer.writeEndElement();
    --m_openChildren;
    if (m_writer.hasError()) {
        m_failure = fileError();
        return false;
    }
    return true;
}

void JpkDocument::save(const QString &fileName)
{
    if (m_closed)
        throw JpkSaveError(QString(fileName + QStringLiteral(": the file was saved before")).toStdString());
    if (!m_failure.isEmpty() || !openFile())
        throw JpkSaveError(m_failure.toStdString());
    // The writeEndElement below closes a single level, meant to be the root; with a child still
    // open it would close that child instead.
    if (m_openChildren > 0)
        throw JpkSaveError(QString(fileName + QStringLiteral(": the file is incomplete")).toStdString());
    m_writer.writeEndElement();
    m_writer.writeEndDocument();
    // Set before the check, so nothing can be written after the root's end tag even when the flush
    // fails.
    m_closed = true;
    if (m_writer.hasError() || !m_file->flush()) {
        m_failure = fileError();
        throw JpkSaveError(m_failure.toStdString());
    }
    m_file->close();
    std::error_code code;
    const std::filesystem::path from(m_file->fileName().toStdString());
    const std::filesystem::path to(QFileInfo(fileName).absoluteFilePath().toStdString());
    // Within one file system the rename puts the finished file under its new name without copying
    // it.
    std::filesystem::rename(from, to, code);
    if (!code) {
        m_file->setAutoRemove(false);
        return;
    }
    // Only a move between file systems is answered with a copy; other errors end here, and the
    // temporary file is removed with this object.
    if (code != std::errc::cross_device_link) {
        m_failure = fileName + QStringLiteral(": ") + QString::fromStdString(code.message());
        throw JpkSaveError(m_failure.toStdString());
    }
    // Another file system: the copy goes through a temporary name beside the target, so a
    // failure leaves the target as it was.
    QFile source(m_file->fileName());
    QSaveFile target(fileName);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        m_failure = fileName + QStringLiteral(": ")
                    + (source.isOpen() ? target.errorString() : source.errorString());
        throw JpkSaveError(m_failure.toStdString());
    }
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() || target.write(block) != block.size())
            break;
    }
    // A source not at its end means the loop broke off. A short write of the last block leaves the
    // source at its end, but QSaveFile remembers the write error and commit then fails.
    if (!source.atEnd() || !target.commit()) {
        m_failure = fileName + QStringLiteral(": ") + target.errorString();
        throw JpkSaveError(m_failure.toStdString());
    }
}

void JpkDocument::addTextElement(JpkElement &parent, const QString &name, const QString &value)
{
    if (isSkippedValue(value))
        return;
    setTextElement(parent, name, value);
}

void JpkDocument::setTextElement(JpkElement &parent, const QString &name, const QString &value)
{
    // A second call for the same name replaces the text; the element keeps the position where it
    // was first added.
    JpkElement *child = parent.findChild(name);
    if (!child)
        child = &parent.appendChild(name);
    child->setText(value);
}

void JpkDocument::addAmountPair(JpkElement &parent, const QString &baseName,
                                const QString &taxName, const QString &baseValue,
                                const QString &taxValue)
{
    // Cuts blanks and control characters up to code 32, which leaves a no-break space (160) in
    // place, unlike QString::trimmed.
    auto trimmed = [](const QString &text) {
        qsizetype begin = 0;
        qsizetype end = text.size();
        while (begin < end && text.at(begin).unicode() <= 32)
            ++begin;
        while (end > begin && text.at(end - 1).unicode() <= 32)
            --end;
        return text.mid(begin, end - begin);
    };
    if (trimmed(baseValue).isEmpty() && trimmed(taxValue).isEmpty())
        return;
    // One nonzero side is enough for both: base "100.00" with tax "0.00" writes the two elements,
    // while "0.00" with "0.00" writes neither.
    if (parseAmount(baseValue, 2) == 0.0 && parseAmount(taxValue, 2) == 0.0)
        return;
    setTextElement(parent, baseName, baseValue);
    setTextElement(parent, taxName, taxValue);
}
