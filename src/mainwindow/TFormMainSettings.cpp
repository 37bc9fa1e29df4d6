// The settings tab of the main window and what the window keeps when it closes.

#include "TFormMain.h"

#include "TIssueTab.h"
#include "ui_TFormMain.h"

#include <AdvancedSettingsLogic.h>
#include <ArchivedSettings.h>
#include <algorithm>
#include <Colors.h>
#include <ConfigurableListFactory.h>
#include <AmountInput.h>
#include <Converter.h>
#include <DataAccess.h>
#include <DatabaseCleaner.h>
#include <Dataset.h>
#include <DocumentItems.h>
#include <ExternalPrograms.h>
#include <FakturyPrintSettings.h>
#include <Files.h>
#include <FormUtilities.h>
#include <IConfigurableList.h>
#include <IConfiguration.h>
#include <IExportImport.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <IPassword.h>
#include <ISettings.h>
#include <Sorting.h>
#include <InformationWindows.h>
#include <InputDialogs.h>
#include <LocalPrinters.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <ServerMaintenance.h>
#include <StartupError.h>
#include <TDBGridTav.h>
#include <TFormAdvancedSettings.h>
#include <TFormDatabase.h>
#include <TextTable.h>
#include <TRadioGroupTav.h>
#include <Translation.h>
#include <Ware.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <exception>

namespace {

// Ini section used for a control that names no IniBlock of its own, and for keys written directly
// such as checkWhiteList and Bank.
const QString kMain = QStringLiteral("Main");
// Ini section read here for the letterhead margin (PapierFirmowy) and for VersionFileAddress.
const QString kAdmin = QStringLiteral("Admin");
// The default font size exists twice, as the list text to look up in the combo and as the number
// for the print settings; the two have to be changed together.
const QString kFontSizeDefault = QStringLiteral("9");
constexpr int kFontSizeDefaultValue = 9;
// Lower bound applied by edtPaperMarginChange: a typed 0.5 or an empty box becomes 1.0 before it
// reaches the print settings.
constexpr double kMinimumMargin = 1.0;

void logError(ILogging *logging, const QString &where, const std::exception &e)
{
    // Without a log the message is dropped, so catch blocks can call this with no check of their
    // own. The what() bytes are read as UTF-8.
    if (logging)
        logging->error(where + QLatin1Char(' ') + QString::fromUtf8(e.what()));
}

// A downloaded version text: numbers joined by points, nothing else (an HTML page or a
// redirect notice is no version).
bool isVersionText(const QString &text)
{
    // Built once and kept for later calls. "2026" and "2026.10" match; "2026.", "v2026" and an
    // empty text do not, so a download that brought nothing is refused in the same way as a wrong
    // page.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return pattern.match(text).hasMatch();
}

// Compares two version texts part by part as numbers ("2026.9" comes before "2026.10");
// a missing part counts as 0. Negative, zero or positive as a is older, equal or newer.
int compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // Runs to the end of the longer text, so "1.2" and "1.2.0" are equal: the missing third part
    // is read as 0. For "2026.9" and "2026.10" the first parts match, then 9 < 10 gives -1;
    // compared as plain texts the order would be the reverse.
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        // toLongLong gives 0 for a part that is not a number or does not fit, so such a part
        // counts like a missing one. pnlAktualizujClick checks the downloaded text with
        // isVersionText before it comes here.
        const qlonglong l = i < left.size() ? left.at(i).toLongLong() : 0;
        const qlonglong r = i < right.size() ? right.at(i).toLongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

QColor colorOf(TColor color)
{
    // The lowest byte of a TColor is red, the next green, the third blue, the reverse of the usual
    // RRGGBB notation: 0xFF8000 becomes red 0x00, green 0x80, blue 0xFF. Bits above the third byte
    // are ignored.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The flags of the interface languages, by list index: Poland, Ukraine.
QIcon flagIcon(int index)
{
    // A new pixmap has undefined contents; the two 24 by 8 bands below cover all its 16 rows, so
    // no separate clearing is needed.
    QPixmap pixmap(24, 16);
    QPainter painter(&pixmap);
    // Index 0 gets the first flag and any other index the second, so a third language in the list
    // would show the second flag until a case is added here.
    const QColor top = index == 0 ? QColor(Qt::white) : QColor(0x00, 0x57, 0xB7);
    const QColor bottom = index == 0 ? QColor(0xDC, 0x14, 0x3C) : QColor(0xFF, 0xD7, 0x00);
    painter.fillRect(0, 0, 24, 8, top);
    painter.fillRect(0, 8, 24, 8, bottom);
    painter.setPen(Qt::gray);
    // An outline drawn with a one-pixel pen reaches one pixel beyond the given width and height,
    // so 23 by 15 puts the border exactly on the edge of the 24 by 16 picture.
    painter.drawRect(0, 0, 23, 15);
    return QIcon(pixmap);
}

// The fixed-list combos of the tab whose stored text must be one of their entries.
const char *const kFixedListCombos[]
    = {"cbbColorPicker", "cbbRozmiarCzcionki", "cbbStylNaglowkaDokumentu"};

// Lays the settings page's three columns side by side while the scroll area is wide enough
// for all of them, else the third under the second, else (longer texts, as in Ukrainian) all
// three one under another. The width each needs is measured on the columns themselves, so the
// choice does not depend on the scroll bars.
class SettingsColumnsReflow : public QObject
{
public:
    // The owner becomes the QObject parent and so deletes this filter with itself; the grid and
    // the columns are only borrowed and must live as long as resize events can arrive. The list
    // must hold three columns, since arrange() reads indexes 0 to 2.
    SettingsColumnsReflow(QObject *owner, QGridLayout *grid, QList<QLayout *> columns)
        : QObject(owner)
        , m_grid(grid)
        , m_columns(std::move(columns))
    {}

protected:
    // Recomputes the arrangement on each resize of the watched widget and then passes the event
    // on, so the scroll area still handles its own resizing.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The vertical scroll bar is counted as there: a page laid under one another is tall.
        if (event->type() == QEvent::Resize) {
            // The cast relies on the filter being installed on a widget, as setupSettingsTab does
            // with the scroll area.
            auto *area = static_cast<QWidget *>(watched);
            arrange(area->width()
                    - area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Chooses 3, 2 or 1 columns side by side from the given width and moves the layouts only when
    // that number changes. With margins of 9 and 9, spacing 6 and columns 300, 250 and 280 wide,
    // three need 18 + 12 + 830 = 860 and two need 18 + 6 + 300 + 280 = 604; anything narrower gets
    // one.
    void arrange(int width)
    {
        const QMargins margins = m_grid->contentsMargins();
        const int spacing = m_grid->horizontalSpacing();
        // The minimum sizes are asked for anew on each call, so longer captions or a changed font
        // count at the next resize.
        const int first = m_columns.at(0)->minimumSize().width();
        const int second = m_columns.at(1)->minimumSize().width();
        const int third = m_columns.at(2)->minimumSize().width();
        const int frame = margins.left() + margins.right();
        int side = 1;
        if (width >= frame + 2 * spacing + first + second + third)
            side = 3;
        else if (width >= frame + spacing + first + std::max(second, third))
            side = 2;
        // Most resizes keep the same arrangement; leaving here spares the page a new layout at
        // each step while the window is dragged.
        if (side == m_side)
            return;
        m_side = side;
        // removeItem takes a column out of the grid without deleting it, so the same layout
        // objects can be added again. All are taken out before the first is put back, since the
        // old and new cells overlap.
        for (QLayout *column : m_columns)
            m_grid->removeItem(column);
        if (side == 3) {
            for (int i = 0; i < m_columns.size(); ++i)
                m_grid->addLayout(m_columns.at(i), 0, i);
        } else if (side == 2) {
            // The first column spans both rows, which lets the second and third stand one above
            // the other to its right without being pushed down by its height.
            m_grid->addLayout(m_columns.at(0), 0, 0, 2, 1);
            m_grid->addLayout(m_columns.at(1), 0, 1);
            m_grid->addLayout(m_columns.at(2), 1, 1);
        } else {
            for (int i = 0; i < m_columns.size(); ++i)
                m_grid->addLayout(m_columns.at(i), i, 0);
        }
        // Drops the sizes the grid has cached, so that its minimum size, and with it the scrolled
        // height, follows the new arrangement.
        m_grid->invalidate();
    }

    QGridLayout *m_grid;
    QList<QLayout *> m_columns;
    // Starts at 3 because setupSettingsTab puts the columns into cells 0, 1 and 2 of the first
    // row; a different first placement there would need a different value here.
    int m_side = 3; // how many columns stand side by side
};

// A folder box too narrow for its path shows the path's beginning and end with "…" between
// them while the user is not typing in it; the whole path is its tooltip. The text itself,
// which the settings keep, is never shortened.
class ElidedPathDisplay : public QObject
{
public:
    // The edit is the parent, so the filter lives exactly as long as the box it paints and the
    // creator need not keep the pointer.
    explicit ElidedPathDisplay(QLineEdit *edit)
        : QObject(edit)
        , m_edit(edit)
    {
        edit->installEventFilter(this);
        // Set by hand once, as textChanged reports only later changes; the connection below then
        // keeps the tooltip equal to the whole text.
        edit->setToolTip(edit->text());
        connect(edit, &QLineEdit::textChanged, edit, &QWidget::setToolTip);
    }

protected:
    // Replaces the box's painting when the path is too wide and the box has no focus. In any other
    // case it returns false and the edit paints itself, with cursor and selection while the user
    // types.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_edit || event->type() != QEvent::Paint || m_edit->hasFocus())
            return false;
        // Since the edit's own painting is skipped, the style needs the same facts the edit would
        // give it: size, frame width, sunken look and read-only state.
        QStyleOptionFrame option;
        option.initFrom(m_edit);
        option.rect = m_edit->rect();
        option.lineWidth
            = m_edit->hasFrame()
                  ? m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, m_edit)
                  : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        if (m_edit->isReadOnly())
            option.state |= QStyle::State_ReadOnly;
        // The style tells which part inside the frame is left for text; the box's text margins are
        // then taken off, and two more pixels at the left and right.
        QRect room = m_edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, m_edit);
        room = room.marginsRemoved(m_edit->textMargins()).adjusted(2, 0, -2, 0);
        const QString text = m_edit->text();
        // A path that fits is left to the edit. With 200 pixels of room a text 200 wide is painted
        // normally and one 201 wide is shortened.
        if (m_edit->fontMetrics().horizontalAdvance(text) <= room.width())
            return false;
        // Opened only after the last return false, so no second painter is active on the box when
        // the edit paints itself.
        QPainter painter(m_edit);
        // The panel comes first because it fills the background; drawn after the text it would
        // cover it.
        m_edit->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, m_edit);
        painter.setPen(m_edit->palette().color(
            m_edit->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                         m_edit->fontMetrics().elidedText(text, Qt::ElideMiddle, room.width()));
        // Tells Qt the paint event is dealt with; returning false here would let the edit draw its
        // full text over the shortened one.
        return true;
    }

private:
    QLineEdit *m_edit;
};

} // namespace

void TFormMain::setupSettingsTab()
{
    // Meant to run once, after the form's widgets exist: it takes the page's layout apart, sets
    // the first state of the controls, then connects the handlers and finally runs three of them
    // by hand.
    auto *ui = m_ui.get();
    // On a small screen the page scrolls rather than cut its captions: its columns move into
    // a scrolled widget that is never made smaller than its layout needs, and the third
    // column goes under the second when the three do not fit side by side.
    QWidget *page = ui->tabUstawienia;
    // The layout from the form is emptied into the grid and then deleted; its margins and spacing
    // are copied first so the page looks the same.
    QLayout *pageColumns = page->layout();
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("scrollSettingsTab"));
    // The content grows with the scroll area, while the grid's SetMinimumSize constraint below
    // stops it from shrinking under what the layout needs. From that point on scroll bars appear.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("settingsTabContent"));
    auto *grid = new QGridLayout(content);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    grid->setContentsMargins(pageColumns->contentsMargins());
    grid->setHorizontalSpacing(pageColumns->spacing());
    QList<QLayout *> columns;
    // takeAt(0) hands over the item and shortens the layout, so the loop ends when it returns
    // null. Column layouts move to the grid with their contents; other items, such as spacers, now
    // belong to this code and are deleted.
    while (QLayoutItem *item = pageColumns->takeAt(0)) {
        if (QLayout *column = item->layout()) {
            // The column number is the list size before the append, so the columns land in 0, 1, 2
            // in their old order.
            grid->addLayout(column, 0, int(columns.size()));
            columns.append(column);
        } else {
            delete item;
        }
    }
    // A widget can have only one layout, so the old one must be gone before the QVBoxLayout is
    // created on the same page.
    delete pageColumns;
    scroll->setWidget(content);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);
    // arrange() reads exactly three columns; with another number the page keeps the single row
    // built above and simply scrolls.
    if (columns.size() == 3)
        scroll->installEventFilter(new SettingsColumnsReflow(scroll, grid, columns));

    cbbColorPickerDrawItem();
    lcbSelectLanguageDrawItem();
    // The list shows the language in use; a change takes effect at the next start.
    ui->lcbSelectLanguage->setCurrentIndex(getLanguage() == 1 ? 1 : 0);
    // The margin counts only for letterhead paper; rgWydrukNaPapierzeClick enables the box when
    // that choice is made.
    ui->edtPaperMargin->setEnabled(false);
    ui->edtCurrentVersion->setReadOnly(true);
    ui->edtNewestVersion->setReadOnly(true);
    ui->ProgressBar1->hide();
    ui->progressBarRepair->hide();
    ui->lblStronaWww->setTextFormat(Qt::RichText);
    // linkActivated is emitted only while the label does not open links itself. The address opened
    // is then the one from the configuration, not the one in the label's text.
    ui->lblStronaWww->setOpenExternalLinks(false);
    connect(ui->lblStronaWww, &QLabel::linkActivated, this, [this] {
        if (m_configuration)
            openWebPage(m_configuration->getWebSite());
    });

    connect(ui->cbbVatRate, &TComboBoxTav::OnChange, this, &TFormMain::cbbVatRateChange);
    connect(ui->btnConfigVatRate, &QAbstractButton::clicked, this,
            &TFormMain::btnConfigVatRateClick);
    connect(ui->checkMagazyn, &TCheckBoxTav::OnClick, this, &TFormMain::checkMagazynClick);
    connect(ui->checkPasswd, &TCheckBoxTav::OnClick, this, &TFormMain::checkPasswdClick);
    connect(ui->checkTerminPlatnosci, &TCheckBoxTav::OnClick, this,
            &TFormMain::checkTerminPlatnosciClick);
    connect(ui->checkKolorPodswietlenia, &TCheckBoxTav::OnClick, this,
            &TFormMain::checkKolorPodswietleniaClick);
    connect(ui->cbbColorPicker, &TComboBoxTav::OnChange, this, &TFormMain::cbbColorPickerChange);
    // Connected after the language in use was selected above, so that first selection does not
    // reach the handler, which writes to the ini file.
    connect(ui->lcbSelectLanguage, &TComboBoxTav::OnChange, this,
            &TFormMain::lcbSelectLanguageChange);
    connect(ui->checkWhiteList, &TCheckBoxTav::OnClick, this, &TFormMain::checkWhiteListClick);
    connect(ui->chkAutoPDF, &TCheckBoxTav::OnClick, this, &TFormMain::chkAutoPDFClick);
    // Follows every change of the text, so the print settings learn of a folder while it is being
    // typed, not only when the box is left.
    connect(ui->edtPDFPath, &QLineEdit::textChanged, this, &TFormMain::edtPDFPathChange);
    // The casts give the list one common element type. Each display object belongs to its edit,
    // which is why the result of new is not kept.
    for (QLineEdit *folder :
         {static_cast<QLineEdit *>(ui->edtPDFPath), static_cast<QLineEdit *>(ui->edtArchiwizacja),
          static_cast<QLineEdit *>(ui->edtManualDbArchivizationPath)})
        new ElidedPathDisplay(folder);
    connect(ui->btnPathPdf, &QAbstractButton::clicked, this, &TFormMain::btnPathPdfClick);
    connect(ui->rgWydrukNaPapierze, &TRadioGroupTav::OnClick, this,
            &TFormMain::rgWydrukNaPapierzeClick);
    // The buttons are connected as well as the group. The handler takes nothing from the signal
    // and reads the group's current index, so it does not matter which of them calls it.
    for (int i = 0; i < ui->rgWydrukNaPapierze->Items().size(); ++i)
        if (QRadioButton *button = ui->rgWydrukNaPapierze->button(i))
            connect(button, &QRadioButton::clicked, this, &TFormMain::rgWydrukNaPapierzeClick);
    // Both signals lead to one handler, which tells them apart by focus: while typing it only
    // takes the value, and after the box is left it may also rewrite or refuse the text.
    connect(ui->edtPaperMargin, &TComboBoxTav::OnChange, this, &TFormMain::edtPaperMarginChange);
    connect(ui->edtPaperMargin, &TComboBoxTav::OnExit, this, &TFormMain::edtPaperMarginChange);
    connect(ui->cbbDrukarka, &TComboBoxTav::OnChange, this, &TFormMain::cbbDrukarkaChange);
    connect(ui->cbbRozmiarCzcionki, &TComboBoxTav::OnChange, this,
            &TFormMain::cbbRozmiarCzcionkiChange);
    connect(ui->cbbStylNaglowkaDokumentu, &TComboBoxTav::OnChange, this,
            &TFormMain::cbbStylNaglowkaDokumentuChange);
    connect(ui->chkStopka, &TCheckBoxTav::OnClick, this, &TFormMain::chkStopkaClick);
    // The footer is taken when the box is left rather than at each key, because the handler also
    // writes it to the database.
    connect(ui->edtStopka, &TEditTav::OnExit, this, &TFormMain::edtStopkaExit);
    connect(ui->checkSaldo, &TCheckBoxTav::OnClick, this, &TFormMain::checkSaldoClick);
    connect(ui->checkExtraKolumny, &TCheckBoxTav::OnClick, this,
            &TFormMain::checkExtraKolumnyClick);
    connect(ui->checkZaplacona, &TCheckBoxTav::OnClick, this, &TFormMain::checkZaplaconaClick);
    connect(ui->checkNettoPrzedRabatem, &TCheckBoxTav::OnClick, this,
            &TFormMain::checkNettoPrzedRabatemClick);
    connect(ui->chkAutomatedSplitPayment, &TCheckBoxTav::OnClick, this,
            &TFormMain::chkAutomatedSplitPaymentClick);
    connect(ui->btnPathArchiwizacja, &QAbstractButton::clicked, this,
            &TFormMain::btnPathArchiwizacjaClick);
    connect(ui->checkArchiwizacjaDropbox, &TCheckBoxTav::OnClick, this,
            &TFormMain::checkArchiwizacjaDropboxClick);
    connect(ui->btnPathArchiwizacjaDropbox, &QAbstractButton::clicked, this,
            &TFormMain::btnPathArchiwizacjaDropboxClick);
    connect(ui->checkArchiwizacjaGoogle, &TCheckBoxTav::OnClick, this,
            &TFormMain::checkArchiwizacjaGoogleClick);
    connect(ui->btnPathArchiwizacjaGoogle, &QAbstractButton::clicked, this,
            &TFormMain::btnPathArchiwizacjaGoogleClick);
    connect(ui->btnInfoArchiwizacjaChmura, &QAbstractButton::clicked, this,
            &TFormMain::btnInfoArchiwizacjaChmuraClick);
    connect(ui->chkManualDbArchivizationPath, &TCheckBoxTav::OnClick, this,
            &TFormMain::chkManualDbArchivizationPathClick);
    connect(ui->btnManualDbArchivizationPath, &QAbstractButton::clicked, this,
            &TFormMain::btnManualDbArchivizationPathClick);
    connect(ui->pnlAktualizuj, &QAbstractButton::clicked, this, &TFormMain::pnlAktualizujClick);
    connect(ui->btnAdvancedSettings, &QAbstractButton::clicked, this,
            &TFormMain::btnAdvancedSettingsClick);
    connect(ui->btnRepairDatabase, &QAbstractButton::clicked, this,
            &TFormMain::btnRepairDatabaseClick);
    connect(ui->btnClearProgram, &QAbstractButton::clicked, this, &TFormMain::btnClearProgramClick);
    // The state of the dependent fields before anything was loaded.
    checkArchiwizacjaDropboxClick();
    checkArchiwizacjaGoogleClick();
    chkManualDbArchivizationPathClick();
}

// ---- Loading ----------------------------------------------------------------------------

void TFormMain::resetUnreadableSettings()
{
    // Replaces stored choices that a control cannot show. The default written back is whatever the
    // control holds now, so this has to run before stored values are loaded into the controls.
    for (const char *name : kFixedListCombos) {
        auto *combo = findChild<TComboBoxTav *>(QString::fromLatin1(name));
        if (!combo || !combo->IniSupport())
            continue;
        // A control without its own block or record is stored in section Main under its object
        // name; the address worked out here has to be the one used when the control is saved.
        const QString section = combo->IniBlock().isEmpty() ? kMain : combo->IniBlock();
        const QString key = combo->IniRecord().isEmpty() ? combo->objectName() : combo->IniRecord();
        // No stored value means the default simply stays; nothing is written or logged for it.
        if (!m_iniFile->valueExists(section, key))
            continue;
        const QString stored = m_iniFile->getString(section, key, QString());
        // MatchFixedString compares the whole text without regard to case, so an entry stored in
        // other capitals is still accepted.
        if (combo->findText(stored, Qt::MatchFixedString) >= 0)
            continue;
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::loadMainControls [") + section
                             + QStringLiteral("] ") + key + QStringLiteral(" \"") + stored
                             + QStringLiteral("\" is no entry of the list; the default \"")
                             + combo->currentText() + QStringLiteral("\" is used"));
        // The ini entry itself is replaced, so the next read of it gets the default instead of the
        // unknown text.
        m_iniFile->setString(section, key, combo->currentText());
    }
    for (TRadioGroupTav *group : findChildren<TRadioGroupTav *>()) {
        if (!group->IniSupport())
            continue;
        const QString section = group->IniBlock().isEmpty() ? kMain : group->IniBlock();
        const QString key = group->IniRecord().isEmpty() ? group->objectName() : group->IniRecord();
        if (!m_iniFile->valueExists(section, key))
            continue;
        // Read as text first so that a word can be told from a number. With three buttons, -1
        // (nothing chosen) to 2 are accepted; 3, "x" or an empty value is replaced by the group's
        // present index.
        bool number = false;
        const int stored = m_iniFile->getString(section, key, QString()).trimmed().toInt(&number);
        if (number && stored >= -1 && stored < group->Items().size())
            continue;
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::loadMainControls [") + section
                             + QStringLiteral("] ") + key
                             + QStringLiteral(" names no entry of the list; the default is used"));
        m_iniFile->setInt(section, key, group->ItemIndex());
    }
}

void TFormMain::loadPaperMargin()
{
    // The margin is typed, not only picked: a stored value off the list ("12", "0,5") is
    // taken as typed, and the handler puts it within bounds.
    const QString key = QStringLiteral("PapierFirmowy");
    // With nothing stored the box and the print settings keep what they have.
    if (!m_iniFile->valueExists(kAdmin, key))
        return;
    m_ui->edtPaperMargin->setEditText(m_iniFile->getString(kAdmin, key, QString()));
    // Called directly, so the margin reaches the print settings without depending on whether
    // setEditText raises a change signal.
    edtPaperMarginChange();
}

void TFormMain::loadFooterText()
{
    // Without a ready database, or with the table missing or closed, both the box and the print
    // settings stay as they were.
    if (!isDatabaseReady())
        return;
    try {
        TFormDatabase *module = dataModule();
        Dataset *table = module ? module->component(QStringLiteral("Teksty")) : nullptr;
        if (!table || !table->isActive())
            return;
        DataAccess cursor(table, false);
        m_ui->edtStopka->setText(cursor.getString(QStringLiteral("stopka"), false));
    } catch (const std::exception &e) {
        logError(m_logging, QStringLiteral("TFormMain::loadTextTable"), e);
    }
    // Also reached after a caught failure: the print settings then get the text the box held
    // before, so the two still agree.
    if (m_printSettings)
        m_printSettings->setFooterText(m_ui->edtStopka->text());
}

// ---- Handlers ---------------------------------------------------------------------------

void TFormMain::cbbVatRateChange()
{
    // The default rate is handed to the items of the current document; with no items object there
    // is nothing to tell. m_issueTab itself must already exist.
    if (ADocumentItems *items = m_issueTab->documentItems())
        items->setDefaultVatRate(m_ui->cbbVatRate->currentText());
}

void TFormMain::fillVatRateList()
{
    // Rebuilds the list of rates while keeping the chosen one where it still exists; used after
    // the list was edited and after settings were restored.
    if (!m_configuration)
        return;
    ReleasePtr<IConfigurableList> list
        = createConfigurableList(clVatRate, m_configuration->getSettingsFolder(), m_iniFile);
    if (!list)
        return;
    // Read before clear(), which empties the current text. An empty box, as before the first fill,
    // falls back to 23.
    QString kept = m_ui->cbbVatRate->currentText();
    if (kept.isEmpty())
        kept = QStringLiteral("23");
    m_ui->cbbVatRate->clear();
    list->fillComboBox(m_ui->cbbVatRate);
    // When the kept rate is no longer in the list, findText gives -1 and the box is left with no
    // selection.
    m_ui->cbbVatRate->setCurrentIndex(m_ui->cbbVatRate->findText(kept, Qt::MatchFixedString));
}

void TFormMain::btnConfigVatRateClick()
{
    if (!m_configuration)
        return;
    ReleasePtr<IConfigurableList> list
        = createConfigurableList(clVatRate, m_configuration->getSettingsFolder(), m_iniFile);
    // A false result from the dialog leaves the box untouched; otherwise it is refilled with the
    // selection kept where possible.
    if (!list || !showCheckListBoxDialog(this, list.get()))
        return;
    fillVatRateList();
}

void TFormMain::checkMagazynClick()
{
    const bool on = m_ui->checkMagazyn->isChecked();
    // This is a static switch of Ware, so it applies to the whole program and not just to this
    // window.
    Ware::setStockEnabled(on);
    if (auto *grid = findChild<TDBGridTav *>(QStringLiteral("DBGrid_Towary"))) {
        // A negative column means the grid has no MAGAZYN field at present; hiding is then
        // skipped.
        const int column = grid->fieldColumn(QStringLiteral("MAGAZYN"));
        if (column >= 0)
            grid->setColumnHidden(column, !on);
    }
    // Loading the settings also runs this handler, so the issue tab's step is held back until the
    // user changes the box and a database is there.
    if (!m_loadingControls && isDatabaseReady())
        m_issueTab->btnConfirmItemClick();
}

void TFormMain::checkPasswdClick()
{
    // The box only mirrors the password file while the settings load.
    if (m_loadingControls || !isVisible() || !m_startupPassword)
        return;
    // Holds back the box's signals until the handler returns; without it the setChecked at the end
    // could start the handler again and reopen the dialog.
    const QSignalBlocker detached(m_ui->checkPasswd);
    if (m_ui->checkPasswd->isChecked())
        showTextBoxDialog(this, m_startupPassword.get(), QString());
    else
        m_startupPassword->remove();
    // The box shows whether a password is really set, not what was clicked: ticking it and leaving
    // the dialog without setting one clears it again.
    m_ui->checkPasswd->setChecked(m_startupPassword->isSet());
}

void TFormMain::checkTerminPlatnosciClick()
{
    if (m_printSettings)
        m_printSettings->setPrintDateAtPaymentTerm(m_ui->checkTerminPlatnosci->isChecked());
}

void TFormMain::checkKolorPodswietleniaClick()
{
    const bool on = m_ui->checkKolorPodswietlenia->isChecked();
    // The colour object is told first whether highlighting is on; the picker is only disabled, so
    // the chosen colour is kept for the next time.
    getColors()->setEnabled(on);
    m_ui->cbbColorPicker->setEnabled(on);
}

void TFormMain::cbbColorPickerChange()
{
    getColors()->setColorByName(m_ui->cbbColorPicker->currentText());
}

void TFormMain::cbbColorPickerDrawItem()
{
    // Each entry is shown filled with its own colour, its name at the top left.
    TComboBoxTav *combo = m_ui->cbbColorPicker;
    // The colours are set on the entries present at the time of the call; entries added later
    // would need another call.
    for (int i = 0; i < combo->count(); ++i) {
        const QColor color = colorOf(getColors()->colorOfName(combo->itemText(i)));
        combo->setItemData(i, color, Qt::BackgroundRole);
        combo->setItemData(i, int(Qt::AlignLeft | Qt::AlignTop), Qt::TextAlignmentRole);
    }
}

void TFormMain::lcbSelectLanguageChange()
{
    const QString section = QStringLiteral("GlobalDictionary");
    const QString key = QStringLiteral("CurrentLanguage");
    // Written only when it differs from the file. Index 1 is stored as 1; index 0, and also no
    // selection, as 0.
    int stored = m_iniFile->getInt(section, key, 0);
    if (m_ui->lcbSelectLanguage->currentIndex() == 1) {
        if (stored != 1) {
            stored = 1;
            m_iniFile->setInt(section, key, 1);
        }
    } else if (stored != 0) {
        stored = 0;
        m_iniFile->setInt(section, key, 0);
    }
    // The notice compares the choice with the language now running. While running in 0, choosing 1
    // stores 1 and shows message 190; going back to 0 stores 0 and shows nothing, as no restart is
    // needed.
    if (!m_loadingControls && stored != getLanguage())
        showNumberedMessage(190);
}

void TFormMain::lcbSelectLanguageDrawItem()
{
    for (int i = 0; i < m_ui->lcbSelectLanguage->count(); ++i)
        m_ui->lcbSelectLanguage->setItemIcon(i, flagIcon(i));
}

void TFormMain::checkWhiteListClick()
{
    // Written to the ini file at once, so the new state can be read from there before the window
    // closes.
    m_iniFile->setBool(kMain, QStringLiteral("checkWhiteList"), m_ui->checkWhiteList->isChecked());
}

void TFormMain::chkAutoPDFClick()
{
    if (!m_printSettings)
        return;
    const bool on = m_ui->chkAutoPDF->isChecked();
    m_printSettings->setAutoSavePdf(on);
    // With automatic saving off the folder goes back to the data folder, while the path stays in
    // the box and is taken again at the next tick.
    m_printSettings->setPdfFolder(on ? m_ui->edtPDFPath->text() : m_configuration->getDataFolder());
}

void TFormMain::edtPDFPathChange()
{
    // While automatic saving is off a typed path is not passed on; chkAutoPDFClick reads the box
    // when it is turned on.
    if (m_printSettings && m_ui->chkAutoPDF->isChecked())
        m_printSettings->setPdfFolder(m_ui->edtPDFPath->text());
}

void TFormMain::btnPathPdfClick()
{
    showSelectDirectoryDialog(this, m_ui->edtPDFPath, m_configuration->getDataFolder());
}

void TFormMain::rgWydrukNaPapierzeClick()
{
    // Index 1 is the letterhead choice. The margin is sent again afterwards because setTopMargin
    // takes the value and this choice together.
    const bool letterhead = m_ui->rgWydrukNaPapierze->ItemIndex() == 1;
    m_ui->edtPaperMargin->setEnabled(letterhead);
    edtPaperMarginChange();
}

void TFormMain::edtPaperMarginChange()
{
    TComboBoxTav *margin = m_ui->edtPaperMargin;
    double typed = 0.0;
    const QString text = margin->currentText();
    // A text without a digit names no margin at all (a setting written by hand, say): the
    // smallest margin is taken, as for an empty one.
    const bool namesANumber
        = std::any_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.isDigit(); });
    // Without a digit the parse is not tried and typed stays 0.0, which the lower bound below
    // turns into 1.0. With a digit the text must parse, or it is refused.
    if (namesANumber && !tryParseAmount(text, 2, &typed)) {
        // Not one number ("1 5", "1.250"): the margin taken before stays, and the field names
        // the text once it is left rather than under the user's typing.
        if (!margin->hasFocus()) {
            // The reason is worked out and shown only once the focus is gone, so a half-typed
            // number raises no message at each key.
            const QString cause = namedFieldRefusal(QStringLiteral("Wydruk na papierze firmowym"),
                                                    amountNotReadReason(text));
            if (m_logging)
                m_logging->error(QStringLiteral("TFormMain::edtPaperMarginChange ") + cause);
            showMessageBox(mtWarning, cause);
        }
        return;
    }
    // A typed 12 stays 12.0, while 0.5 and an empty box both give 1.0.
    const double value = qMax(typed, kMinimumMargin);
    if (m_printSettings)
        m_printSettings->setTopMargin(float(value), m_ui->rgWydrukNaPapierze->ItemIndex() == 1);
    // Rewriting the text under the user's typing would fight the keys: it is rewritten
    // once the field is left, and at once when the value came from the store.
    if (!margin->hasFocus()) {
        const QString shown = formatFixed(value, 2);
        // The comparison also ends a possible loop: if rewriting the text raises a change signal,
        // the second pass finds it already in the wanted form and does nothing more.
        if (margin->currentText() != shown) {
            // A value from the list is selected as its entry; any other, such as 12.5, is put in
            // as free text.
            const int index = margin->findText(shown);
            if (index >= 0)
                margin->setCurrentIndex(index);
            else
                margin->setEditText(shown);
        }
    }
}

void TFormMain::cbbDrukarkaChange()
{
    if (m_printSettings)
        m_printSettings->setPrinterName(m_ui->cbbDrukarka->currentText());
}

void TFormMain::cbbRozmiarCzcionkiChange()
{
    bool ok = false;
    int size = m_ui->cbbRozmiarCzcionki->currentText().trimmed().toInt(&ok);
    // Text, zero and negative numbers all fall back to 9. The handler goes on after correcting the
    // box, so the print settings get the valid size in the same call.
    if (!ok || size <= 0) {
        m_ui->cbbRozmiarCzcionki->setCurrentIndex(
            m_ui->cbbRozmiarCzcionki->findText(kFontSizeDefault));
        size = kFontSizeDefaultValue;
    }
    if (m_printSettings)
        m_printSettings->setFontSize(size);
}

void TFormMain::cbbStylNaglowkaDokumentuChange()
{
    // Only the second entry mirrors the header; the first and an empty selection both give the
    // normal one.
    if (m_printSettings)
        m_printSettings->setMirroredHeader(m_ui->cbbStylNaglowkaDokumentu->currentIndex() == 1);
}

void TFormMain::chkStopkaClick()
{
    if (!m_printSettings)
        return;
    m_printSettings->setPrintFooter(m_ui->chkStopka->isChecked());
    // The text is sent together with the switch, so a footer turned on now is printed with what
    // the box holds.
    m_printSettings->setFooterText(m_ui->edtStopka->text());
}

void TFormMain::edtStopkaExit()
{
    if (m_printSettings)
        m_printSettings->setFooterText(m_ui->edtStopka->text());
    // Goes into the same field that loadFooterText reads, so the footer is kept in the database
    // and not in the ini file.
    storeTextTableField(QStringLiteral("stopka"), m_ui->edtStopka->text());
}

void TFormMain::checkSaldoClick()
{
    if (m_printSettings)
        m_printSettings->setPrintBalance(m_ui->checkSaldo->isChecked());
}

void TFormMain::checkExtraKolumnyClick()
{
    if (m_printSettings)
        m_printSettings->setPrintExtraNetGross(m_ui->checkExtraKolumny->isChecked());
}

void TFormMain::checkZaplaconaClick()
{
    if (m_printSettings)
        m_printSettings->setPrintPaidField(m_ui->checkZaplacona->isChecked());
}

void TFormMain::checkNettoPrzedRabatemClick()
{
    if (m_printSettings)
        m_printSettings->setPrintNetBeforeDiscount(m_ui->checkNettoPrzedRabatem->isChecked());
}

void TFormMain::chkAutomatedSplitPaymentClick()
{
    if (m_printSettings)
        m_printSettings->setAutoSplitPayment(m_ui->chkAutomatedSplitPayment->isChecked());
}

void TFormMain::btnPathArchiwizacjaClick()
{
    showSelectDirectoryDialog(this, m_ui->edtArchiwizacja, m_configuration->getDataFolder());
}

void TFormMain::checkArchiwizacjaDropboxClick()
{
    // Only the folder box and its button follow the tick; the path stays in the box.
    // autoArchiveDatabase looks at the tick itself before using the path.
    const bool on = m_ui->checkArchiwizacjaDropbox->isChecked();
    m_ui->edtArchiwizacjaDropbox->setEnabled(on);
    m_ui->btnPathArchiwizacjaDropbox->setEnabled(on);
}

void TFormMain::btnPathArchiwizacjaDropboxClick()
{
    showSelectDirectoryDialog(this, m_ui->edtArchiwizacjaDropbox, m_configuration->getDataFolder());
}

void TFormMain::checkArchiwizacjaGoogleClick()
{
    const bool on = m_ui->checkArchiwizacjaGoogle->isChecked();
    m_ui->edtArchiwizacjaGoogle->setEnabled(on);
    m_ui->btnPathArchiwizacjaGoogle->setEnabled(on);
}

void TFormMain::btnPathArchiwizacjaGoogleClick()
{
    showSelectDirectoryDialog(this, m_ui->edtArchiwizacjaGoogle, m_configuration->getDataFolder());
}

void TFormMain::btnInfoArchiwizacjaChmuraClick()
{
    showCloudInfoDialog(this, m_configuration->getDisplayName());
}

void TFormMain::chkManualDbArchivizationPathClick()
{
    // As with the cloud folders, unticking disables the fields without clearing the path.
    const bool on = m_ui->chkManualDbArchivizationPath->isChecked();
    m_ui->edtManualDbArchivizationPath->setEnabled(on);
    m_ui->btnManualDbArchivizationPath->setEnabled(on);
}

void TFormMain::btnManualDbArchivizationPathClick()
{
    showSelectDirectoryDialog(this, m_ui->edtManualDbArchivizationPath,
                              m_configuration->getDataFolder());
}

void TFormMain::btnAdvancedSettingsClick()
{
    if (m_advancedSettings)
        showAdvancedSettingsDialog(this, m_advancedSettings.get());
}

// ---- Version check, repair and reset ----------------------------------------------------

void TFormMain::pnlAktualizujClick()
{
    try {
        // The newest-version field decides what a click does. Empty, it fetches the version and
        // relabels the button; filled, a further click carries out the update. The field thus
        // holds the state between the two clicks.
        if (m_ui->edtNewestVersion->text().isEmpty()) {
            const QString current = m_configuration->getVersion();
            m_ui->edtCurrentVersion->setText(current);
            // The address is a setting so that a test or a mirror can stand in for the
            // maker's site.
            const QString address
                = m_iniFile->getString(kAdmin, QStringLiteral("VersionFileAddress"),
                                       m_configuration->getVersionFileAddress());
            const QString downloaded = downloadText(address);
            const QString newest = downloaded.trimmed();
            if (!isVersionText(newest)) {
                // Only a download with some content is logged as wrong, though both cases show
                // message 6. The field stays empty, so the next click tries again.
                if (!downloaded.isEmpty() && m_logging)
                    m_logging->error(QStringLiteral("TFormMain::pnlAktualizujClick the version "
                                                    "file ")
                                     + address + QStringLiteral(" holds no version text"));
                showNumberedMessage(6);
                return;
            }
            m_ui->edtNewestVersion->setText(newest);
            // A current "2026.9" against a newest "2026.10" gives "Aktualizuj"; an equal or older
            // one on the site gives "Przeinstaluj".
            m_ui->pnlAktualizuj->setText(compareVersions(current, newest) < 0
                                             ? QStringLiteral("Aktualizuj")
                                             : QStringLiteral("Przeinstaluj"));
            return;
        }
        // The update ends the program: a typed document is saved or given up knowingly.
        if (!confirmCloseOverUnsavedDocument() || !askQuestion(0))
            return;
        // The data is archived before the installer step. An exception in either skips the closing
        // and is logged, so the program stays open.
        makeSafetyArchive();
        m_ui->ProgressBar1->show();
        m_ui->lblAktualizacjeInfo->hide();
        m_ui->lblStronaWww->hide();
        // Installed copies are updated from the product's page, not by a downloaded
        // program run unchecked.
        downloadInstaller(m_configuration->getWebSite());
        closeWithoutQuestions();
    } catch (const std::exception &e) {
        logError(m_logging, QStringLiteral("TFormMain::pnlAktualizujClick"), e);
    }
}

QString TFormMain::makeSafetyArchive()
{
    // Returns the path the archive should have, not a promise that it is there: without an export
    // object the name is empty and nothing is written.
    const QString name = m_exportImport ? m_exportImport->getArchiveFileName() : QString();
    QString folder = m_ui->edtArchiwizacja->text();
    // An archive folder that is not set or no longer exists, such as an unplugged drive, is
    // replaced by the data folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = m_configuration->getDataFolder();
    const QString path = QDir(folder).filePath(name);
    // A file already at that path is left alone and its path returned. A caller that depends on
    // the contents has to check the file, as btnClearProgramClick does.
    if (m_exportImport && !QFile::exists(path))
        m_exportImport->exportData(DataAccessI::getDatabasePath(), path);
    return path;
}

void TFormMain::btnRepairDatabaseClick()
{
    // A database on a server is rebuilt by the server, which needs it to itself: nobody else
    // may be working in it.
    const std::optional<fb::ConnectionParams> server = serverdb::sharedConnection();
    if (server && serverdb::refuseWhileOthersAttached(*server))
        return;
    // The repair ends the program: a typed document is saved or given up knowingly.
    if (!confirmCloseOverUnsavedDocument())
        return;
    m_ui->progressBarRepair->show();
    const bool repaired = server ? rebuildSharedDatabase() : archiveAndRebuildDatabase(true);
    if (repaired) {
        showNumberedMessage(86);
    } else {
        // The cause comes with the message: who was attached, or what the tools found.
        const Information failed = getMessageInformation(87, QString());
        // Put on a line of its own under the message with its first letter made a capital, as it
        // would otherwise read like a fragment. With no cause known the message stands alone.
        const QString cause = lastRepairFailure();
        showMessageBox(failed.first, cause.isEmpty()
                                         ? failed.second
                                         : failed.second + QLatin1Char('\n')
                                               + cause.left(1).toUpper() + cause.mid(1));
    }
    m_ui->progressBarRepair->hide();
    // The program ends after a failed repair too, so the outcome has to be shown before this call.
    closeWithoutQuestions();
}

void TFormMain::btnClearProgramClick()
{
    // The reset deletes the database file, so it is refused for any server name other than
    // localhost, before any question is asked.
    if (DataAccessI::getServerName() != QLatin1String("localhost")) {
        showNumberedMessage(24);
        return;
    }
    // The reset ends the program: a typed document is saved or given up knowingly.
    if (!confirmCloseOverUnsavedDocument() || !askQuestion(2))
        return;
    const QString databasePath = m_configuration->getDatabasePath();
    const QString iniPath = m_configuration->getIniPath();
    // A reset that could remove only one of the two would leave data without its settings
    // or settings without their data: with either gone already nothing is removed.
    if (!QFile::exists(databasePath) || !QFile::exists(iniPath)) {
        // The log names the missing file; when both are gone it names the database.
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnClearProgramClick ")
                             + (QFile::exists(databasePath) ? iniPath : databasePath)
                             + QStringLiteral(" does not exist; nothing deleted"));
        // The archive is made while the argument is worked out, before the message appears.
        // m_skipSaveOnClose stays unset here, so closing saves as usual.
        showNumberedMessage(36, makeSafetyArchive());
        closeWithoutQuestions();
        return;
    }
    // The program's own connection is given up before the file is copied and deleted. From here
    // on, each way out must either reconnect or end the program.
    DataAccessI::disconnect(true);
    const QString archive = makeSafetyArchive();
    // Nothing is deleted before a copy of the data exists and the archive proves sound.
    const bool archived = QFileInfo(archive).size() > 0
                          && executeExternalProgram(QStringLiteral("unzip"),
                                                    {QStringLiteral("-tqq"), archive}, 120000);
    // The archive must be larger than nothing and pass the test of unzip, which gets up to 120000
    // ms. If unzip cannot be run the test counts as failed, and nothing is deleted.
    if (!archived) {
        if (m_logging)
            m_logging->error(QStringLiteral("TFormMain::btnClearProgramClick the safety archive ")
                             + archive + QStringLiteral(" is missing or damaged; nothing deleted"));
        showMessageBox(mtError, translateText(QStringLiteral(
                                    "Reset danych programu został przerwany: nie udało się "
                                    "utworzyć archiwum bezpieczeństwa danych. Nic nie zostało "
                                    "usunięte."))
                                    + QStringLiteral("\n") + archive);
        // This way out keeps the program running, so the connection dropped above is set up again
        // and the window brought in line with it.
        connectDatabaseFromIni();
        applyConnectionState();
        return;
    }
    // The database goes first: a failure then leaves the data with its settings.
    const bool databaseDeleted = deleteFileIfExists(databasePath);
    // The ini file is touched only when the database is really gone; otherwise the value is false
    // without trying.
    const bool iniDeleted = databaseDeleted && deleteFileIfExists(iniPath);
    // Set as soon as the database is deleted, even if the ini file could not be: saveOnClose would
    // otherwise write settings and layouts back and try to archive the deleted database.
    m_skipSaveOnClose = databaseDeleted;
    if (!databaseDeleted || !iniDeleted) {
        showNumberedMessage(36, archive);
        closeWithoutQuestions();
        return;
    }
    // What follows goes only after both main files are deleted. These results are not checked, so
    // a leftover here does not change the final message.
    removeDirectoryTree(m_configuration->getColumnsFolder());
    removeDirectoryTree(m_configuration->getSettingsFolder());
    deleteFileIfExists(m_configuration->getPasswordFilePath());
    deleteFileIfExists(m_configuration->getMailDataPath());
    deleteFileIfExists(m_configuration->getPasswordIniPath());
    showNumberedMessage(23, archive);
    closeWithoutQuestions();
}

void TFormMain::applyRestoredSettings()
{
    // Brings the open window in line with restored files: the columns, the VAT rates here and the
    // lists of the issue tab are read again, since each was filled before the restore.
    loadColumns();
    fillVatRateList();
    m_issueTab->reloadConfigurableLists();
    // Folders that had to be replaced are logged and shown to the user in one text; with none the
    // method ends silently.
    const QList<ReplacedFolder> replaced = takeReplacedRestoredFolders();
    if (replaced.isEmpty())
        return;
    const QString text = replacedFoldersText(replaced);
    if (m_logging)
        m_logging->info(QStringLiteral("TFormMain::applyRestoredSettings ") + text);
    showMessageBox(mtInformation, text);
}

// ---- Close ------------------------------------------------------------------------------

void TFormMain::saveOnClose()
{
    // The flag is set by btnClearProgramClick after it deletes the database; saving then would
    // recreate what the reset removed.
    if (m_skipSaveOnClose || !m_iniFile)
        return;
    // The persistent controls save the user's own options, not a loaded document's.
    if (ADocumentItems *items = m_issueTab->documentItems(); items && items->isStored())
        m_issueTab->restoreIssueOptions();
    // The settings and the column layouts are saved first: the automatic archive carries
    // them.
    saveSettingsForArchive();
    autoArchiveDatabase();
    // A failure to store the window size is only logged, so it cannot keep the window from
    // closing.
    try {
        saveWindowSize();
    } catch (const std::exception &e) {
        logError(m_logging, QStringLiteral("TFormMain::saveWindowSize"), e);
    }
}

void TFormMain::saveSettingsForArchive()
{
    // The layouts go into their files, which the archive carries; saveColumn tells its own
    // failure.
    saveColumn();
    try {
        // saveSettings puts the tax exemption into m_settings, so save() has to come after it. If
        // the first throws, save() is skipped and the failure logged.
        saveSettings();
        if (m_settings)
            m_settings->save();
    } catch (const std::exception &e) {
        logError(m_logging, QStringLiteral("TFormMain::saveSettings"), e);
    }
}

void TFormMain::autoArchiveDatabase()
{
    // Needs both the export object and a ready database; otherwise no archive is tried, neither
    // local nor cloud.
    if (!m_exportImport || !isDatabaseReady())
        return;
    const QString database = DataAccessI::getDatabasePath();
    // Local choices 1 to 4 are passed on as they are; the first entry and no selection both become
    // 0.
    const int local = m_ui->rgArchiwizacja1->ItemIndex();
    m_exportImport->archive(database, m_ui->edtArchiwizacja->text(),
                            local >= 1 && local <= 4 ? local : 0, 0);
    // The cloud list starts two steps further along the same scale: its indexes 0, 1 and 2 become
    // 2, 3 and 4, and no selection becomes 0. Adding an entry to the list means widening this
    // range.
    const int cloud = m_ui->rgArchiwizacjaChmura->ItemIndex();
    const int cloudFrequency = cloud >= 0 && cloud <= 2 ? cloud + 2 : 0;
    // The last argument tells the targets apart: 0 for the local folder above, 1 for Dropbox, 2
    // for Google. The cloud copies share one frequency but each has its own tick and folder.
    if (m_ui->checkArchiwizacjaDropbox->isChecked())
        m_exportImport->archive(database, m_ui->edtArchiwizacjaDropbox->text(), cloudFrequency, 1);
    if (m_ui->checkArchiwizacjaGoogle->isChecked())
        m_exportImport->archive(database, m_ui->edtArchiwizacjaGoogle->text(), cloudFrequency, 2);
}

void TFormMain::saveSettings()
{
    // Writes the controls of each state panel to the ini file. This needs the controls to show the
    // user's own options, which saveOnClose restores beforehand when a stored document is loaded.
    for (QWidget *panel : statePanels())
        saveControlStates(panel, m_iniFile, kMain);
    if (m_settings) {
        // Looked up by name and skipped if absent. The flag is derived from the text: any text
        // stores true with it, an empty box stores false.
        if (auto *exemption = findChild<QLineEdit *>(QStringLiteral("edtTaxExemption")))
            m_settings->set(QStringLiteral("TaxExemption"), !exemption->text().isEmpty(),
                            exemption->text());
    }
    // The filter state of the document lists comes back at the next start.
    if (m_sorting)
        m_sorting->saveFilterData();
    // One yes/no value stands for the whole choice of bank: true when this button is chosen, false
    // for any other. Without the button the stored value stays as it was.
    if (auto *ecb = findChild<QRadioButton *>(QStringLiteral("rbEcb")))
        m_iniFile->setBool(kMain, QStringLiteral("Bank"), ecb->isChecked());
}
