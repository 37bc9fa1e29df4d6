#pragma once

#include <TableIndex.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <memory>

class QIODevice;
class QImage;
class TavComboBox;

// One picture of table IMAGES (logo 1, signature 2, background 4, comment 8, any use 15),
// kept as a BMP file image in memory.
class ImageHandler
{
public:
    // Not active (deleted flag 1), type 15, empty: meant to be filled by load.
    ImageHandler();
    // A new active picture: name and description trimmed, the bitmap stored as BMP.
    ImageHandler(const QString &name, const QString &description, const QImage &bitmap, int type);
    ~ImageHandler();

    void resetStream(bool makeNew);
    bool load(int id);
    bool save();
    bool saveAs(int id);
    // Size test, then a new row for ID 0 or over the row of the ID.
    bool post(int id);
    // Deleted when nothing refers to it, else only marked deleted.
    bool remove();

    QString getName() const { return m_name; }
    QString getDescription() const { return m_description; }
    // The picture's bytes, positioned at the start; null after resetStream(false).
    QIODevice *getStream();
    QByteArray getBytes() const;
    int getId() const { return m_id; }
    bool isActive() const { return m_deleted == 0; }
    int getType() const { return m_type; }

private:
    std::unique_ptr<QBuffer> m_stream;
    QString m_name;
    QString m_description;
    int m_id = 0;
    int m_deleted = 1;
    int m_type = 15;
};

// The size limit of a type in bytes: 8 MB for backgrounds and any-use pictures, else 4 MB.
qint64 imageSizeLimit(int type);
// False for an empty stream; above the limit a warning box (when asked) and false.
bool checkImageSize(QIODevice *stream, int type, bool showMessage);
bool checkBitmapSize(const QImage &bitmap, int type, bool showMessage);
// Reads a ".bmp" or ".jpg" file into a 24-bit picture without letting a huge or broken
// file take the memory: false (message 25 when asked) for anything that is not a readable
// picture of a sane size.
bool loadPictureFile(const QString &path, QImage &picture, bool showMessage);
bool locateImage(const QString &value, const QString &column, TableIndex index, bool showMessage,
                 int options);
// Active pictures of the type and of type 15 (every active one for type 15) as "ID: NAME".
void fillImageCombo(TavComboBox *combo, bool withEmptyItem, int type);
int imageIdFromText(const QString &text, bool onlyActive);
QString imageTextFromId(int id, bool onlyActive);
