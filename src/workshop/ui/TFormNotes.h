#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class TDBMemoTav;
namespace Ui {
class TFormNotes;
}

// "Terminarz": the weekly planner. Seven day notes of one calendar week (Monday to Sunday),
// kept in NOTES under the week's Sunday; a note is saved when the user leaves it. Every
// activation returns to the current week.
class TFormNotes : public QDialog
{
    Q_OBJECT

public:
    explicit TFormNotes(QWidget *owner);
    ~TFormNotes() override;

    // Computes the week of the date, shows its dates and gives the day name of the date (as
    // lblDzienTygodnia now reads, translated).
    QString showWeek(const QDate &date);

    void FormShow();
    void FormActivate();
    void dtDataCloseUp();
    void btnPrevClick();
    void btnNextClick();
    // Saves the note of the day (0 Sunday ... 6 Saturday) when it changed; false (message
    // given, text kept in the memo) when the database refused it.
    bool DBMemoExit(int day);

    // The Sunday of the week shown.
    QDate shownSunday() const { return m_dates[0]; }
    // The memo of the day (0 Sunday ... 6 Saturday).
    TDBMemoTav *memo(int day) const;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;

private:
    // Saves every note that changed; false when one was refused.
    bool saveChangedNotes();
    bool hasUnsavedNotes() const;
    // Shows the stored notes of the shown week.
    void loadNotes();

    std::unique_ptr<Ui::TFormNotes> m_ui;
    // Element 0 the Sunday of the shown week, 1 to 6 its Monday to Saturday.
    std::array<QDate, 7> m_dates;
    // The notes as stored, to tell which memo the user changed.
    std::array<QString, 7> m_stored;
    bool m_shown = false;
    bool m_settingDate = false;
};

// The start button "TERMINARZ": the planner over the owner, modally, when the database is
// ready; nothing otherwise.
void showNotesForm(QWidget *owner);
