// The comment box of the issue tab: a text or a stored picture printed as "Uwagi", and the
// extra text; the last typed texts become the defaults of the next documents.
#include "TIssueTab.h"

#include "ui_TIssueTab.h"

#include <ImageHandler.h>
#include <MessageCatalogue.h>
#include <TImageForm.h>
#include <Vendor.h>

#include <QPixmap>

namespace {

constexpr int CommentImageType = 8;
constexpr int CommentMaxLength = 500;
constexpr int ExtraTextMaxLength = 1000;

// The number before the first colon is the picture's key: "12: Logo" gives 12. An entry without a
// colon is converted whole, and one that does not start with a number gives 0.
int entryId(const QString &entry)
{
    return entry.section(QLatin1Char(':'), 0, 0).trimmed().toInt();
}

// Cuts a memo's text to the length its column keeps.
void limitText(QPlainTextEdit *memo, int length)
{
    // Setting the text resets the cursor and the undo history, so a text within the limit is left
    // untouched. One of exactly the limit counts as within it.
    const QString text = memo->toPlainText();
    if (text.size() > length)
        memo->setPlainText(text.left(length));
}

} // namespace

// Enables or disables from the tick alone and never changes visibility, which setCommentMode
// decides. adaptToDocumentType calls this too, to bring the controls back after a kind that
// disabled them.
void TIssueTab::chkCommentsClick()
{
    const bool on = m_ui->chkComments->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(m_ui->edtComments),
                       static_cast<QWidget *>(m_ui->sbpSelectTextComments),
                       static_cast<QWidget *>(m_ui->sbpSelectImageComment),
                       static_cast<QWidget *>(m_ui->imageComment),
                       static_cast<QWidget *>(m_ui->gbImageControls)})
        w->setEnabled(on);
}

void TIssueTab::edtCommentsExit()
{
    // Cutting comes before storing, so the remembered default is never longer than the memo's own
    // limit.
    limitText(m_ui->edtComments, CommentMaxLength);
    // A customer that prints its own remarks filled the memo: they are not the default.
    if (m_purchaser && m_purchaser->showsComments()
        && m_purchaser->getIdent() == m_ui->cbbSetPurchaser->currentText())
        return;
    setTextTableField(QStringLiteral("uwagi"), m_ui->edtComments->toPlainText());
}

void TIssueTab::edtExtraTextExit()
{
    limitText(m_ui->edtExtraText, ExtraTextMaxLength);
    setTextTableField(QStringLiteral("dodatkowy"), m_ui->edtExtraText->toPlainText());
}

void TIssueTab::setCommentMode(bool text)
{
    m_ui->edtComments->setVisible(text);
    m_ui->edtComments->setEnabled(text && m_ui->chkComments->isChecked());
    // A label without a picture stays hidden even in picture mode.
    m_ui->imageComment->setVisible(!text && !m_ui->imageComment->pixmap().isNull());
    m_ui->imageComment->setEnabled(!text);
    m_ui->gbImageControls->setVisible(!text);
    m_ui->gbImageControls->setEnabled(!text);
    m_ui->gbLineForEsthetics->setFixedHeight(text ? 48 : 70);
    m_ui->gbComments->setTitle(text ? QStringLiteral("     Uwagi na dokumencie ")
                                    : QStringLiteral("     Uwagi obraz: "));
}

void TIssueTab::reloadCommentImages()
{
    const QString remembered = m_ui->cbpCommentImages->currentText();
    {
        // Refilling would emit change signals for entries the user never chose.
        const QSignalBlocker blocker(m_ui->cbpCommentImages);
        fillImageCombo(m_ui->cbpCommentImages, false, CommentImageType);
    }
    // When the refill did not bring the remembered entry back as the current one, the picture is
    // still drawn from the remembered entry. With nothing remembered it follows the entry now
    // shown.
    if (m_ui->cbpCommentImages->currentText() != remembered)
        showImageOfEntry(remembered.isEmpty() ? m_ui->cbpCommentImages->currentText() : remembered);
}

void TIssueTab::showImageOfEntry(const QString &entry)
{
    QPixmap picture;
    if (!entry.isEmpty()) {
        ImageHandler image;
        // An unknown or inactive picture leaves the pixmap null, which clears the label and hides
        // it below.
        if (image.load(entryId(entry)) && image.isActive())
            picture.loadFromData(image.getBytes());
    }
    m_ui->imageComment->setPixmap(picture);
    // isVisibleTo asks whether the controls would show if the tab did, so the answer also holds
    // while the tab itself is hidden.
    m_ui->imageComment->setVisible(!picture.isNull() && m_ui->gbImageControls->isVisibleTo(this));
}

// Unlike showImageOfEntry, this also selects the entry in the list and draws inactive pictures.
// keepList stops an inactive picture's entry from being added; an empty entry clears the picture
// and leaves the list alone.
void TIssueTab::showCommentImage(const QString &entry, bool keepList)
{
    QPixmap picture;
    if (!entry.isEmpty()) {
        ImageHandler image;
        const bool found = image.load(entryId(entry));
        // A picture deleted since the document was made is still shown for this document.
        if (found && !keepList && !image.isActive()
            && m_ui->cbpCommentImages->findText(entry, Qt::MatchExactly) < 0)
            m_ui->cbpCommentImages->addItem(entry);
        if (found)
            picture.loadFromData(image.getBytes());
        const QSignalBlocker blocker(m_ui->cbpCommentImages);
        const int index = m_ui->cbpCommentImages->findText(entry, Qt::MatchExactly);
        // An entry that was not loaded or is not listed falls back to the first one.
        m_ui->cbpCommentImages->setCurrentIndex(found && index >= 0 ? index : 0);
    }
    m_ui->imageComment->setPixmap(picture);
    m_ui->imageComment->setVisible(!picture.isNull() && m_ui->gbImageControls->isVisibleTo(this));
}

void TIssueTab::cbpCommentImagesChange()
{
    // Read before the reload, because the refill can change the current text. showCommentImage
    // then selects the choice again, adding it back if it is inactive.
    const QString chosen = m_ui->cbpCommentImages->currentText();
    reloadCommentImages();
    showCommentImage(chosen, false);
}

void TIssueTab::sbpAddImageCommentClick()
{
    QString entry;
    if (!showNewImageDialog(this, CommentImageType, entry))
        return;
    {
        const QSignalBlocker blocker(m_ui->cbpCommentImages);
        // The list is cut down to the new entry so that it becomes the current text, which
        // reloadCommentImages remembers while it refills the list.
        m_ui->cbpCommentImages->clear();
        m_ui->cbpCommentImages->addItem(entry);
        m_ui->cbpCommentImages->setCurrentIndex(0);
    }
    showCommentImage(entry, true);
    reloadCommentImages();
}

void TIssueTab::sbpEditImageCommentClick()
{
    const QString entry = m_ui->cbpCommentImages->currentText();
    ImageHandler image;
    // Nothing chosen, a picture that cannot be loaded and an inactive one all end in the same
    // message, before the dialog opens.
    if (entry.isEmpty() || !image.load(entryId(entry)) || !image.isActive()) {
        showNumberedMessage(183);
        return;
    }
    QString newEntry;
    if (!showEditImageDialog(this, CommentImageType, entry, newEntry))
        return;
    {
        const QSignalBlocker blocker(m_ui->cbpCommentImages);
        m_ui->cbpCommentImages->clear();
        m_ui->cbpCommentImages->addItem(newEntry);
        m_ui->cbpCommentImages->setCurrentIndex(0);
    }
    showCommentImage(newEntry, true);
    reloadCommentImages();
    // Reached only after an accepted edit, since it needs both the new entry and the one it
    // replaces.
    Vendor::clearImageFromVendors(newEntry, entry);
}
