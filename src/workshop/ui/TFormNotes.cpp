/*
 * Shows and edits seven day notes of one week, with a date picker and two buttons to change the
 * week. The memos hold what the user sees and m_stored what was last loaded or saved; a note
 * counts as changed when the two differ. Leaving a memo, changing the week and closing all save
 * through DBMemoExit, and a refused note stops the change or the closing. Each week change must
 * save under the old m_dates, then call showWeek to replace them, then loadNotes to refill the
 * memos.
 */
#include "TFormNotes.h"
#include "ui_TFormNotes.h"

#include <Classnotes.h>
#include <Converter.h>
#include <FormUtilities.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <StartupError.h>
#include <TDBMemoTav.h>
#include <TLabelTav.h>
#include <Weakmethods.h>

#include <QEvent>
#include <QLocale>

namespace {

// Indexed by Classnotes::dayOfWeek, which counts from 1 for Sunday, while memos count from 0: a
// Wednesday gives 4, "Środa" here and memo(3).
const char *const kDayNames[8]
    = {"", "Niedziela", "Poniedziałek", "Wtorek", "Środa", "Czwartek", "Piątek", "Sobota"};

} // namespace

TFormNotes::TFormNotes(QWidget *owner)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormNotes>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFixedSize(640, 504);
    finishFormLoading(this);
    // The picker shows the long date with the Polish month name.
    m_ui->dtData->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    for (int day = 0; day < 7; ++day)
        connect(memo(day), &TDBMemoTav::OnExit, this, [this, day] { DBMemoExit(day); });
    connect(m_ui->btnPrev, &QAbstractButton::clicked, this, &TFormNotes::btnPrevClick);
    connect(m_ui->btnNext, &QAbstractButton::clicked, this, &TFormNotes::btnNextClick);
    // dateChanged also fires when the program sets the date, so m_settingDate limits this to dates
    // the user picks.
    connect(m_ui->dtData, &QDateEdit::dateChanged, this, [this] {
        if (!m_settingDate)
            dtDataCloseUp();
    });
}

TFormNotes::~TFormNotes() = default;

TDBMemoTav *TFormNotes::memo(int day) const
{
    switch (day) {
    case 0:
        return m_ui->dbMemoNiedziela;
    case 1:
        return m_ui->dbMemoPoniedzialek;
    case 2:
        return m_ui->dbMemoWtorek;
    case 3:
        return m_ui->dbMemoSroda;
    case 4:
        return m_ui->dbMemoCzwartek;
    case 5:
        return m_ui->dbMemoPiatek;
    case 6:
        return m_ui->dbMemoSobota;
    default:
        return nullptr;
    }
}

// Replaces m_dates but leaves the memos alone: until loadNotes runs, they still hold the previous
// week's texts.
QString TFormNotes::showWeek(const QDate &date)
{
    const int w = Classnotes::dayOfWeek(date);
    m_ui->lblDzienTygodnia->SetCaption(QString::fromUtf8(kDayNames[w]));
    m_dates = Classnotes::weekOf(date);
    TLabelTav *const labels[7]
        = {m_ui->Nd, m_ui->Pn, m_ui->Wt, m_ui->Sr, m_ui->Cz, m_ui->Pt, m_ui->So};
    for (int day = 0; day < 7; ++day)
        labels[day]->setText(formatDateIso(m_dates[size_t(day)]));
    return m_ui->lblDzienTygodnia->text();
}

void TFormNotes::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // Set first, so that later shows skip the setup; until then changeEvent ignores activations.
    m_shown = true;
    FormShow();
    FormActivate();
}

void TFormNotes::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A note the database refused stays in its memo; returning to the current week would
    // throw it away.
    if (event->type() == QEvent::ActivationChange && m_shown && isActiveWindow()
        && !hasUnsavedNotes())
        FormActivate();
}

void TFormNotes::FormShow()
{
    const int w = Classnotes::dayOfWeek(currentDate());
    if (w > 0)
        focusControl(memo(w - 1));
}

// showWeek moves m_dates to the current week before dtDataCloseUp saves, so a changed memo would
// be stored under the wrong week. changeEvent therefore calls this only when nothing is unsaved.
void TFormNotes::FormActivate()
{
    const QDate today = currentDate();
    const QString dayName = showWeek(today);
    m_ui->lblTytul->setText(dayName + QStringLiteral(", ") + QString::number(dayOfDate(today))
                            + QLatin1Char(' ') + monthName(today, 1));
    m_settingDate = true;
    m_ui->dtData->setDate(today);
    m_settingDate = false;
    m_ui->lblDzienTygodnia->setText(showWeek(today));
    Classnotes::ensureRows(m_dates);
    dtDataCloseUp();
}

void TFormNotes::dtDataCloseUp()
{
    // A changed note belongs to the week still shown: it is saved before the week changes.
    if (!saveChangedNotes()) {
        // The picker goes back to the Monday of the week still shown, whatever day it had before;
        // the flag keeps this from starting another save.
        m_settingDate = true;
        m_ui->dtData->setDate(m_dates[1]);
        m_settingDate = false;
        return;
    }
    const QDate date = QDate::fromString(formatDateIso(m_ui->dtData->date()), Qt::ISODate);
    m_ui->lblDzienTygodnia->setText(showWeek(date));
    loadNotes();
}

void TFormNotes::loadNotes()
{
    // When no notes come back, memos and m_stored are blanked together, so no day looks changed.
    const auto notes = Classnotes::loadWeek(m_dates[0]);
    for (int day = 0; day < 7; ++day) {
        m_stored[size_t(day)] = notes ? (*notes)[size_t(day)] : QString();
        memo(day)->setPlainText(m_stored[size_t(day)]);
    }
}

void TFormNotes::btnPrevClick()
{
    // Without the flag, dateChanged would run dtDataCloseUp as well as the call below, and a
    // refused note would be reported twice.
    m_settingDate = true;
    m_ui->dtData->setDate(m_ui->dtData->date().addDays(-7));
    m_settingDate = false;
    dtDataCloseUp();
}

void TFormNotes::btnNextClick()
{
    m_settingDate = true;
    m_ui->dtData->setDate(m_ui->dtData->date().addDays(7));
    m_settingDate = false;
    dtDataCloseUp();
}

bool TFormNotes::DBMemoExit(int day)
{
    TDBMemoTav *edit = memo(day);
    if (!edit)
        return false;
    const QString text = edit->toPlainText();
    // Tested before the date, so untouched memos pass even while no week is set.
    if (text == m_stored[size_t(day)])
        return true;
    if (!m_dates[0].isValid())
        return false;
    QString reason;
    QString stored;
    // The last known text goes along with the typed one; the text returned in stored can differ
    // from what was typed and becomes the new basis for comparison.
    if (!Classnotes::saveDay(m_dates[0], day, m_stored[size_t(day)], text, &stored, &reason)) {
        const Information information = getMessageInformation(65, QString());
        showMessageBox(information.first, information.second + QStringLiteral("\n\n") + reason);
        return false;
    }
    m_stored[size_t(day)] = stored;
    if (stored != text) {
        // The memo is updated before the message opens, because closing the message reactivates
        // the window and changeEvent compares memo and m_stored.
        edit->setPlainText(stored);
        showMessageBox(mtInformation,
                       QStringLiteral("Notatkę na ten dzień zmieniono w tym czasie na innym "
                                      "stanowisku. Zapisano ją razem z Twoją: wiersze dopisane "
                                      "tam stoją pod Twoimi."));
    }
    return true;
}

bool TFormNotes::hasUnsavedNotes() const
{
    for (int day = 0; day < 7; ++day)
        if (memo(day)->toPlainText() != m_stored[size_t(day)])
            return true;
    return false;
}

bool TFormNotes::saveChangedNotes()
{
    // Stops at the first refusal; days saved before it already match m_stored, so a retry skips
    // them.
    for (int day = 0; day < 7; ++day)
        if (!DBMemoExit(day))
            return false;
    return true;
}

// Escape and the window's close button arrive here through reject(), so returning early covers
// them too.
void TFormNotes::done(int result)
{
    // FormClose: what was typed is kept; a note the database refused keeps the window open.
    if (!saveChangedNotes())
        return;
    QDialog::done(result);
}

void showNotesForm(QWidget *owner)
{
    if (!isDatabaseReady())
        return;
    TFormNotes form(owner);
    form.exec();
}
