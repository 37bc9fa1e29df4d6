#pragma once

#include <ISmartClass.h>

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class AccountingNote;
class FakturyPrintSettings;
class Purchaser;
class Vendor;
namespace Ui {
class TFormAccountingNote;
}

// "Nota Księgowa": writes a new accounting note or changes a stored one; makes a fresh
// AccountingNote from its fields for every save and output.
class TFormAccountingNote : public QDialog
{
    Q_OBJECT

public:
    // A new note of the issuer for the customer.
    TFormAccountingNote(QWidget *owner, FakturyPrintSettings *printSettings, Vendor *vendor,
                        Purchaser *purchaser);
    // A stored note to change.
    TFormAccountingNote(QWidget *owner, FakturyPrintSettings *printSettings,
                        const AccountingNote &note);
    ~TFormAccountingNote() override;

    void FormShow();
    void cbbIssuerExit();
    void cbbReceiverExit();
    void dtpDateChange();
    void btnSaveClick();
    void btnPreviewClick();
    void btnPrintClick();
    void btnPdfClick();
    void btnInsertContentClick();
    void btnRefreshNotesClick();

    // The note of the window's fields; null (message given) when an amount is no number.
    std::unique_ptr<AccountingNote> buildNote();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setUp();
    // Proposes the number of the issuer's scheme for kind 17 at the picker's date.
    void proposeNumber();
    // The proposal again when the issuer or the date's period changed and the number edit
    // still holds the previous proposal (a typed number stays).
    void reproposeIfStillProposal();
    // A new note's date that the program set as today's on an earlier day becomes today's
    // (and the proposal with it, unless the user typed a number); a picked date stays.
    void followCalendar();
    // Saves the built note and, for a mode of 0 or more, outputs it; on success the window
    // takes a new note of the same issuer.
    bool saveAndOutput(int mode);
    void fillArchivalContents();

    std::unique_ptr<Ui::TFormAccountingNote> m_ui;
    FakturyPrintSettings *m_printSettings;
    SmartRef<Vendor> m_vendor;
    SmartRef<Purchaser> m_purchaser;
    bool m_edit = false;
    // The stored note being edited, as it was loaded.
    std::optional<QVariantMap> m_loadedRow;
    bool m_shown = false;
    // Set up: from now on a changed date may propose a number.
    bool m_ready = false;
    // The last proposal and what it was made for.
    QString m_proposal;
    // The key of the typed document's saves, kept while it is not stored.
    QString m_saveKey;
    QString m_proposalIssuer;
    QDate m_proposalDate;
    // The day the program put into a new note's date as today's.
    QDate m_programDay;
};

void showAccountingNoteForm(QWidget *owner, FakturyPrintSettings *printSettings, Vendor *vendor,
                            Purchaser *purchaser);
void showAccountingNoteForEdit(QWidget *owner, FakturyPrintSettings *printSettings,
                               const AccountingNote &note);
