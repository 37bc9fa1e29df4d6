/*
 * Keeps pictures of the IMAGES table as BMP file images in memory, moves them between the database
 * and the program, and limits what gets in by format and size. A file from disk passes through
 * loadPictureFile into a QImage, the ImageHandler constructor turns that into BMP bytes, and post
 * tests their size and writes the row. In the other direction load fills the same kind of buffer
 * from a stored row. The free functions at the end serve combo boxes whose items read "ID: NAME",
 * and turn such texts into IDs and back.
 */
#include "ImageHandler.h"

#include "PartyDatabase.h"
#include "PartyLists.h"

#include <Converter.h>
#include <DataAccess.h>
#include <DbConnection.h>
#include <ILogging.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <TavComboBox.h>
#include <TextUtilities.h>

#include <Attachment.h>
#include <Transaction.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace {

constexpr qint64 kMegabyte = 1048576;
// Decoding never takes more memory than this, whatever the file claims.
constexpr int kAllocationLimitMegabytes = 128;

// The size of the picture as a 24-bit BMP file image.
qint64 bmpSize(const QSize &size)
{
    // BMP pads a pixel row to a multiple of 4 bytes: 5 pixels take 15 bytes, and 15 + 3 with the
    // two low bits cleared gives 16. The 64-bit arithmetic keeps a huge size claimed by a file
    // from overflowing an int. The 54 bytes added below are the two BMP headers, 14 + 40.
    const qint64 stride = (qint64(size.width()) * 3 + 3) & ~qint64(3);
    return 54 + stride * size.height();
}

QByteArray toBmp(const QImage &bitmap)
{
    QByteArray bytes;
    // A null image gives no bytes, which checkImageSize then refuses as empty.
    if (bitmap.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Format_RGB888 has no alpha channel, so transparency is lost here.
    bitmap.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    return bytes;
}

void showSizeWarning(qint64 size, int type)
{
    // The size is divided as a double to keep its decimals, the limit as a whole number: 9000054
    // bytes of a background show as 8.58 against 8.
    showMessageBox(
        1, QStringLiteral("Bitmapa ma zbyt duży rozmiar (")
               + formatFixed(double(size) / double(kMegabyte), 2) + QStringLiteral(" MB).")
               + QStringLiteral("\nMaksymalna wielkość przyjmowanej bitmapy dla tego "
                                "typu obrazka: ")
               + QString::number(imageSizeLimit(type) / kMegabyte) + QStringLiteral(" MB."));
}

bool imageRowExists(int id)
{
    // ID 0 stands for a picture without a row and is answered without a query. A failed read also
    // gives false.
    return id != 0
           && PartyDatabase::readExists(QStringLiteral("locateImage"),
                                        QStringLiteral("SELECT 1 FROM IMAGES WHERE ID = ?"),
                                        {qint64(id)});
}

} // namespace

// The buffer exists but is empty, so post refuses such an object until load has filled it.
ImageHandler::ImageHandler()
    : m_stream(std::make_unique<QBuffer>())
{}

ImageHandler::ImageHandler(const QString &name, const QString &description, const QImage &bitmap,
                           int type)
    : m_stream(std::make_unique<QBuffer>())
    , m_name(trimControlCharacters(name))
    , m_description(trimControlCharacters(description))
    , m_deleted(0)
    , m_type(type)
{
    // m_id stays 0 here, so save inserts a row instead of updating one.
    m_stream->setData(toBmp(bitmap));
}

ImageHandler::~ImageHandler() = default;

void ImageHandler::resetStream(bool makeNew)
{
    // A pointer handed out earlier by getStream dangles once the old buffer is gone.
    m_stream.reset();
    if (makeNew)
        m_stream = std::make_unique<QBuffer>();
}

QIODevice *ImageHandler::getStream()
{
    if (!m_stream)
        return nullptr;
    // The buffer is opened on first use and stays open; the seek below lets a caller start at the
    // first byte even when an earlier one read to the end. The handler keeps ownership of the
    // returned device.
    if (!m_stream->isOpen())
        m_stream->open(QIODevice::ReadOnly);
    m_stream->seek(0);
    return m_stream.get();
}

QByteArray ImageHandler::getBytes() const
{
    return m_stream ? m_stream->data() : QByteArray();
}

bool ImageHandler::load(int id)
{
    if (id == 0)
        return false;
    const auto row = PartyDatabase::readRow(
        QStringLiteral("ImageHandler::load"),
        QStringLiteral("SELECT ID, NAME, \"DESC\", DELETED, IMAGE, TYPE FROM IMAGES WHERE ID = ?"),
        {qint64(id)});
    if (!row)
        return false;
    // QBuffer ignores setData while it is open, and getStream leaves it open, so new bytes need a
    // fresh buffer. This comes after the row test, so a failed load keeps the old picture and
    // fields.
    resetStream(true);
    m_id = row->integer(QStringLiteral("ID"));
    m_name = row->text(QStringLiteral("NAME"));
    m_description = row->text(QStringLiteral("DESC"));
    m_deleted = row->integer(QStringLiteral("DELETED"));
    m_stream->setData(row->value(QStringLiteral("IMAGE")).toByteArray());
    m_type = row->integer(QStringLiteral("TYPE"));
    return true;
}

bool ImageHandler::save()
{
    return post(m_id);
}

bool ImageHandler::saveAs(int id)
{
    // m_id is left alone, so a later save still goes to the row that was loaded.
    return post(id);
}

bool ImageHandler::post(int id)
{
    // An empty picture stops here without a message, one over the limit with the warning box.
    if (!checkImageSize(getStream(), m_type, true))
        return false;
    // An UPDATE for an unknown ID would change no row and still commit, so without this test the
    // save would be reported as done.
    if (id != 0 && !imageRowExists(id))
        return false;
    const QByteArray bytes = getBytes();
    const bool ok = PartyDatabase::inTransaction(
        QStringLiteral("ImageHandler::post"), [&](fb::Attachment &db, fb::Transaction &tx) {
            if (id != 0)
                PartyDatabase::execute(
                    db, tx,
                    QStringLiteral("UPDATE IMAGES SET NAME = ?, \"DESC\" = ?, "
                                   "DELETED = ?, IMAGE = ?, TYPE = ? WHERE ID = ?"),
                    {m_name.trimmed(), m_description.trimmed(), m_deleted, bytes, m_type,
                     qint64(id)});
            else
                PartyDatabase::execute(
                    db, tx,
                    QStringLiteral("INSERT INTO IMAGES (NAME, \"DESC\", "
                                   "DELETED, IMAGE, TYPE) VALUES (?, ?, ?, ?, ?)"),
                    {m_name.trimmed(), m_description.trimmed(), m_deleted, bytes, m_type});
        });
    if (!ok)
        showNumberedMessage(65);
    // The transaction has already settled the result; an exception while the table is reopened
    // must not hide it from the caller, so it is swallowed.
    try {
        DataAccessI::reopenTable(TableIndexes::Images);
    } catch (...) {
    }
    return ok;
}

bool ImageHandler::remove()
{
    if (m_id == 0)
        return false;
    const bool used = DbConnection::isImageUsed(m_id);
    return PartyDatabase::inTransaction(
        QStringLiteral("ImageHandler::remove"), [&](fb::Attachment &db, fb::Transaction &tx) {
            if (used)
                PartyDatabase::execute(db, tx,
                                       QStringLiteral("UPDATE IMAGES SET DELETED = 1 WHERE ID = ?"),
                                       {qint64(m_id)});
            else
                PartyDatabase::execute(db, tx, QStringLiteral("DELETE FROM IMAGES WHERE ID = ?"),
                                       {qint64(m_id)});
        });
}

qint64 imageSizeLimit(int type)
{
    return (type == 4 || type == 15) ? 8 * kMegabyte : 4 * kMegabyte;
}

bool checkImageSize(QIODevice *stream, int type, bool showMessage)
{
    const qint64 size = stream ? stream->size() : 0;
    if (size <= 0)
        return false;
    // The limit itself is still accepted: 4194304 bytes pass for a logo, 4194305 do not.
    if (size <= imageSizeLimit(type))
        return true;
    if (showMessage)
        showSizeWarning(size, type);
    return false;
}

bool checkBitmapSize(const QImage &bitmap, int type, bool showMessage)
{
    // Measures the BMP form in which the picture would be stored, not the file it came from: a
    // small JPEG can still be too large.
    QByteArray bytes = toBmp(bitmap);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return checkImageSize(&buffer, type, showMessage);
}

bool loadPictureFile(const QString &path, QImage &picture, bool showMessage)
{
    // Common exit for unreadable files: logs the reason, shows the general message if asked and
    // returns false. The caller's picture is assigned only after the last test, so a refusal
    // leaves it unchanged.
    const auto refuse = [&](const QString &reason) {
        if (ILogging *log = getLogging())
            log->error(QStringLiteral("LoadPicture ") + reason);
        if (showMessage)
            showNumberedMessage(25);
        return false;
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("bmp") && suffix != QLatin1String("jpg"))
        return refuse(QStringLiteral("not a .bmp or .jpg file: ") + path);
    QImageReader reader(path);
    // The suffix was just a first filter. The decoder is chosen by content, so a JPEG named .bmp
    // is read as a JPEG and still gets the end-marker test below.
    reader.setDecideFormatFromContent(true);
    // In Qt this setting is static: it applies to every QImageReader in the process, not just this
    // one.
    reader.setAllocationLimit(kAllocationLimitMegabytes);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return refuse(QStringLiteral("not a picture: ") + path);
    // A picture whose stored form would exceed every size limit is refused before it is
    // decoded, so a huge file never takes the memory.
    if (bmpSize(size) > imageSizeLimit(15)) {
        // 2000 x 1500 pixels make 6000 * 1500 + 54 = 9000054 bytes, over 8388608, and are refused.
        // 1600 x 1200 make 5760054 and pass, though that exceeds the 4 MB of other types; the real
        // type is unknown here, so that is left to checkImageSize.
        if (showMessage)
            showSizeWarning(bmpSize(size), 15);
        return false;
    }
    if (reader.format() == "jpeg") {
        // A JPEG cut short decodes into a half-grey picture without an error: it must end
        // with its end-of-image marker.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return refuse(QStringLiteral("cannot open: ") + path);
        QByteArray tail = file.read(file.size()).right(64);
        // Zero padding after the marker is tolerated: a file ending in FF D9 00 00 passes. Just
        // the last 64 bytes are examined, so longer padding leaves an empty tail and counts as
        // truncated.
        while (tail.endsWith('\0'))
            tail.chop(1);
        if (!tail.endsWith("\xFF\xD9"))
            return refuse(QStringLiteral("truncated JPEG: ") + path);
    }
    QImage image = reader.read();
    if (image.isNull())
        return refuse(reader.errorString() + QStringLiteral(": ") + path);
    picture = image.convertToFormat(QImage::Format_RGB888);
    return true;
}

bool locateImage(const QString &value, const QString &column, TableIndex index, bool showMessage,
                 int options)
{
    if (value.isEmpty() || column.isEmpty())
        return false;
    const bool found = DataAccessI::locateInTable(index, column, value, options);
    if (!found && showMessage)
        showNumberedMessage(112);
    return found;
}

void fillImageCombo(TavComboBox *combo, bool withEmptyItem, int type)
{
    if (!combo)
        return;
    // Must be read before clear(), which drops the current text.
    const QString remembered = combo->currentText();
    combo->clear();
    if (withEmptyItem)
        combo->addItem(QString());
    const QString select = QStringLiteral("select '' || ID || ': ' || NAME || '' AS IDENT from "
                                          "images where (DELETED=0)");
    if (type == 15)
        combo->addItems(PartyLists::readColumn(QStringLiteral("fillImageCombo"),
                                               select + QStringLiteral(" ORDER BY ID ASC")));
    else
        combo->addItems(PartyLists::readColumn(
            QStringLiteral("fillImageCombo"),
            select + QStringLiteral(" AND (TYPE = ? OR TYPE = 15) ORDER BY ID ASC"), {type}));
    if (!remembered.isEmpty()) {
        const int id = imageIdFromText(remembered, true);
        // The old choice returns only if its picture is still active and the same text is listed.
        // After a rename, or for a picture of a type not offered, findText gives -1 and nothing is
        // selected.
        combo->setCurrentIndex(id != 0 && imageRowExists(id) ? combo->findText(remembered) : -1);
    } else {
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
}

int imageIdFromText(const QString &text, bool onlyActive)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    // "12: Logo" gives 12 and so does a plain "12"; "Logo" is not a number and gives 0.
    const int id = text.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&ok);
    if (!ok || id == 0)
        return 0;
    const auto row = PartyDatabase::readRow(
        QStringLiteral("imageIdFromText"),
        QStringLiteral("select FIRST 1 DELETED from images where ID = ?"), {qint64(id)});
    if (!row)
        return 0;
    if (onlyActive && row->integer(QStringLiteral("DELETED")) == 1)
        return 0;
    return id;
}

QString imageTextFromId(int id, bool onlyActive)
{
    if (!imageRowExists(id))
        return QString();
    const auto row = PartyDatabase::readRow(
        QStringLiteral("imageTextFromId"),
        QStringLiteral("select FIRST 1 '' || ID || ': ' || NAME || '' AS IDENT from images where "
                       "ID = ?")
            + (onlyActive ? QStringLiteral(" AND DELETED = 0") : QString()),
        {qint64(id)});
    return row ? row->text(QStringLiteral("IDENT")) : QString();
}
