#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include <memory>

namespace Ui {
class TImageForm;
}

// Loads a picture from a file and saves it as a new stored image, overwrites or removes
// an existing one.
class TImageForm : public QDialog
{
    Q_OBJECT
public:
    // `resultText` receives "ID: NAME" after a save, an empty text after a removal.
    TImageForm(QWidget *owner, int type, int editedId, QString &resultText);
    ~TImageForm() override;

    void arrangeButtons();
    void loadImage();
    // Puts a picture file into the preview (after the size hint of the type); the previous
    // picture stays when the file is no picture or too large.
    void loadFromFile(const QString &path);
    void saveImage(bool overwrite);
    void removeImage();

    void btnLoadClick();
    void btnSaveNewClick();
    void btnOverwriteClick();
    void btnRemoveClick();

    const QImage &picture() const { return m_picture; }

private:
    void finish(bool success, int how);
    void storeResultText(int how);
    void showPicture();

    std::unique_ptr<Ui::TImageForm> m_ui;
    int m_type;
    int m_editedId;
    QString &m_resultText;
    QImage m_picture;
};

// True when an image was saved; `text` receives its "ID: NAME".
bool showNewImageDialog(QWidget *owner, int type, QString &text);
// True when the image was saved or removed; `newText` receives its new "ID: NAME", or an
// empty text after a removal.
bool showEditImageDialog(QWidget *owner, int type, const QString &imageText, QString &newText);
