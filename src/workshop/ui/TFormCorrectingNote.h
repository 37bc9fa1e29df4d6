#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CorrectingNote;
class FakturyPrintSettings;
namespace Ui {
class TFormCorrectingNote;
}

// "Nota korygująca": the number, date, wrong text and right text of one correcting note,
// which the caller owns; saved, previewed, printed or written to PDF from here.
class TFormCorrectingNote : public QDialog
{
    Q_OBJECT

public:
    TFormCorrectingNote(QWidget *owner, CorrectingNote *note, FakturyPrintSettings *printSettings);
    ~TFormCorrectingNote() override;

    void updateNote();
    void clearTexts();
    void appendToTexts(const QString &text);
    void btnSaveClick();
    void btnPreviewClick();
    void btnPrintClick();
    void btnPdfClick();
    void btnVendorClick();
    void btnPurchaserClick();
    void btnWareClick();

private:
    // Saves the note and, for a mode of 0 or more, outputs it; closes with OK on success.
    bool saveAndOutput(int mode);

    std::unique_ptr<Ui::TFormCorrectingNote> m_ui;
    CorrectingNote *m_note;
    // The number proposed from the issuer's scheme for a new note.
    QString m_proposal;
    FakturyPrintSettings *m_printSettings;
};

void showCorrectingNoteForm(QWidget *owner, FakturyPrintSettings *printSettings,
                            CorrectingNote *note);
