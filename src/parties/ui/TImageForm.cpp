/*
 * Lets the user pick a picture, name it and store it, or replace or remove a stored one. The
 * edited id steers the dialog: 0 means a new image, and anything else loads that image and offers
 * overwriting and removal. A picked file reaches m_picture only after its checks, and saving
 * builds an ImageHandler from the boxes, m_picture and m_type. Saves and removals end in finish,
 * which on success writes the result text through the caller's reference and closes the dialog;
 * that string must outlive the form.
 */
#include "TImageForm.h"
#include "ui_TImageForm.h"

#include <ControlsDatabase.h>
#include <ImageHandler.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>

#include <QFileDialog>

namespace {

QSize previewSize(int type)
{
    switch (type) {
    case 1:
        return {200, 100};
    case 2:
        return {200, 70};
    case 4:
        return {141, 200};
    case 8:
        return {200, 91};
    default:
        return {200, 200};
    }
}

// 0 means that the type has no size hint, and btnLoadClick then shows no message.
int sizeHintMessage(int type)
{
    switch (type) {
    case 1:
        return 114;
    case 2:
        return 115;
    case 4:
        return 143;
    case 8:
        return 182;
    default:
        return 0;
    }
}

} // namespace

TImageForm::TImageForm(QWidget *owner, int type, int editedId, QString &resultText)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TImageForm>())
    , m_type(type)
    , m_editedId(editedId)
    , m_resultText(resultText)
{
    m_ui->setupUi(this);
    m_ui->edtDescription->setPlainText(QStringLiteral("Opis nowego obrazka"));
    connect(m_ui->btnLoad, &QPushButton::clicked, this, &TImageForm::btnLoadClick);
    connect(m_ui->btnSaveNew, &QPushButton::clicked, this, &TImageForm::btnSaveNewClick);
    connect(m_ui->btnOverwrite, &QPushButton::clicked, this, &TImageForm::btnOverwriteClick);
    connect(m_ui->btnRemove, &QPushButton::clicked, this, &TImageForm::btnRemoveClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    loadImage();
}

TImageForm::~TImageForm() = default;

void TImageForm::arrangeButtons()
{
    const bool edited = m_editedId != 0;
    for (QPushButton *button : {m_ui->btnOverwrite, m_ui->btnRemove}) {
        button->setVisible(edited);
        button->setEnabled(edited);
    }
    m_ui->imgImage->setFixedSize(previewSize(m_type));
    adjustSize();
}

// The buttons and preview are arranged first for the type passed in, which is all a new image or a
// failed load needs. A loaded image brings its own type, which replaces m_type, so the preview is
// sized again before the picture is shown.
void TImageForm::loadImage()
{
    arrangeButtons();
    if (m_editedId == 0)
        return;
    ImageHandler image;
    if (!image.load(m_editedId))
        return;
    m_ui->edtName->setText(image.getName());
    m_ui->edtDescription->setPlainText(image.getDescription());
    m_picture.loadFromData(image.getBytes());
    m_type = image.getType();
    arrangeButtons();
    showPicture();
}

void TImageForm::showPicture()
{
    m_ui->imgImage->setPixmap(QPixmap::fromImage(m_picture));
}

void TImageForm::btnLoadClick()
{
    if (const int hint = sizeHintMessage(m_type))
        showNumberedMessage(hint);
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), QString(),
        QStringLiteral("Obrazy (*.jpg *.bmp);;Bitmaps (*.bmp);;JPEG Image File (*.jpg)"));
    if (!path.isEmpty())
        loadFromFile(path);
}

void TImageForm::loadFromFile(const QString &path)
{
    // The file is read into a local image, so m_picture changes only when both checks have passed.
    QImage loaded;
    if (!loadPictureFile(path, loaded, true))
        return;
    if (!checkBitmapSize(loaded, m_type, true))
        return;
    m_picture = loaded;
    showPicture();
}

void TImageForm::btnSaveNewClick()
{
    saveImage(false);
}

void TImageForm::btnOverwriteClick()
{
    if (askQuestion(17))
        saveImage(true);
}

void TImageForm::btnRemoveClick()
{
    if (askQuestion(16))
        removeImage();
}

// The second argument of finish says what was done: 0 saved as new, 1 overwritten, 2 removed.
// storeResultText picks its query by it.
void TImageForm::saveImage(bool overwrite)
{
    if (m_ui->edtName->text().trimmed().isEmpty()) {
        showNumberedMessage(184);
        return;
    }
    ImageHandler image(m_ui->edtName->text(), m_ui->edtDescription->toPlainText(), m_picture,
                       m_type);
    if (overwrite)
        finish(image.saveAs(m_editedId), 1);
    else
        finish(image.save(), 0);
}

void TImageForm::removeImage()
{
    ImageHandler image;
    // The stored image is loaded first so that the handler stands for it; when the load fails
    // nothing is removed and the dialog stays open.
    if (image.load(m_editedId))
        finish(image.remove(), 2);
}

void TImageForm::finish(bool success, int how)
{
    // A refused save or removal keeps the dialog open with the name, description and
    // picture as they stand, so nothing typed is lost.
    if (!success)
        return;
    storeResultText(how);
    accept();
}

// Reads the text back from the database, for example "7: Logo" for ID 7 named Logo. After a new
// save the row with the highest ID is taken as the saved one; after an overwrite the edited ID is
// asked for. A removal has no query, so the text stays empty, as it does when the query fails or
// finds no row.
void TImageForm::storeResultText(int how)
{
    QString sql;
    if (how == 0)
        sql = QStringLiteral("select FIRST 1 '' || ID || ': ' || NAME || '' AS IDENT from images "
                             "ORDER BY ID DESC");
    else if (how == 1)
        sql = QStringLiteral("select FIRST 1 '' || ID || ': ' || NAME || '' AS IDENT from images "
                             "where ID=%1")
                  .arg(m_editedId);
    m_resultText.clear();
    if (sql.isEmpty())
        return;
    const auto rows = readControlsQuery(sql, {QStringLiteral("IDENT")});
    if (rows && rows->size() == 1)
        m_resultText = rows->first().value(0);
}

bool showNewImageDialog(QWidget *owner, int type, QString &text)
{
    TImageForm form(owner, type, 0, text);
    return form.exec() == QDialog::Accepted;
}

bool showEditImageDialog(QWidget *owner, int type, const QString &imageText, QString &newText)
{
    // An empty text gives id 0, so the dialog then opens as for a new image.
    TImageForm form(owner, type, imageText.isEmpty() ? 0 : imageIdFromText(imageText, true),
                    newText);
    return form.exec() == QDialog::Accepted;
}
