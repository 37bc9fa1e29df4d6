// The KSeF group of the settings tab: online integration and its token, the working mode
// of e-invoices and the folder of offline files, and what they show elsewhere in the window.

#include "TFormMain.h"

#include "TIssueTab.h"
#include "ui_TFormMain.h"

#include <ExternalPrograms.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <ILogging.h>
#include <InputDialogs.h>
#include <KsefCodeTables.h>
#include <KsefSettings.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <TBallonTipBitBtnTav.h>
#include <TBitBtnTav.h>
#include <TCheckBoxTav.h>
#include <TComboBoxTav.h>
#include <TDBGridTav.h>
#include <TEditTav.h>
#include <TGroupBoxTav.h>
#include <TLabelTav.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Names a freshly made widget and hands back the same pointer with its own type, so creation,
// naming and assignment fit in one expression. The methods below look the controls up by these
// strings, so a name changed in buildKsefPanel must be changed in the lookups as well.
template<class T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The document lists that show the KSeF number and status of their documents. Their columns
// are found by field name: the lists' column order is free and the user's layouts move them.
const char *const kKsefGrids[] = {"dbgrdFaktury0", "dbgrdFaktury4", "dbgrdFaktury3"};
// Compared without regard to case in showKsefColumns, so a field reported as numer_ksef matches
// too.
const char *const kKsefFields[] = {"NUMER_KSEF", "STATUS_KSEF"};

} // namespace

// Creates the controls, lays them out and only then connects them, so that filling the mode list
// and choosing its entry does not run the handlers on a half-built panel. The controls are
// children of the group and are destroyed with it. The group stays hidden until setupKsefPanel
// fills in the token and the state that depends on the switch.
void TFormMain::buildKsefPanel()
{
    auto *group = named(new TGroupBoxTav(m_ui->tabUstawienia), "grbKSeF");
    group->setTitle(QStringLiteral("       KSeF Online"));
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(8, 10, 8, 6);

    // The switch stands on the caption line, in the room the caption's blanks leave.
    auto *integration = named(new TCheckBoxTav(group), "chkKsefIntegration");
    integration->setIniSupport(true);
    integration->move(10, 0);
    // Only as wide as the box itself, so that it stays off the caption's letters.
    integration->resize(integration->sizeHint());
    integration->raise();

    // Gets no text here: its wording depends on the integration switch and is set in
    // setupKsefPanel and chkKsefIntegrationClick.
    auto *lblMode = named(new TLabelTav(group), "lblGenerateEinvoices");
    auto *mode = named(new TComboBoxTav(group), "cbbGenerateEinvoices");
    mode->setEditable(false);
    // The order of the entries counts, because the mode is read by index:
    // updateKsefButtonVisibility compares it with 1, the second entry.
    mode->addItem(QStringLiteral("Tryb łączony"));
    mode->addItem(QStringLiteral("Tryb osobny"));
    // The same value ksefModeIndex falls back to when the combo is not found; keep the two in
    // step.
    mode->setCurrentIndex(1);
    mode->setIniSupport(true);
    auto *modeInfo = named(new TBallonTipBitBtnTav(group), "btnKsefModeInfo");
    modeInfo->setText(QStringLiteral("?"));
    modeInfo->setTitle(QStringLiteral("Info"));
    modeInfo->setBalloonText(QStringLiteral("Tryb pracy z KSeF"));
    grid->addWidget(lblMode, 0, 0);
    grid->addWidget(mode, 0, 1);
    grid->addWidget(modeInfo, 0, 2);

    auto *lblToken = named(new TLabelTav(group), "lblKsefToken");
    lblToken->setText(QStringLiteral("Token autoryzacyjny KSeF"));
    // The token lives in a file of the data folder only its owner reads; the edit shows
    // dots and never goes to the ini store.
    auto *token = named(new TEditTav(group), "edtKsefToken");
    token->setEchoMode(QLineEdit::Password);
    auto *generate = named(new TBitBtnTav(group), "btnKsefGenerateToken");
    generate->setText(QStringLiteral("Generuj Token"));
    grid->addWidget(lblToken, 1, 0, 1, 3);
    // The token rows 1 and 2 and the folder rows 3 and 4 are never visible together.
    // applyKsefVisibility shows one set and hides the other, and a hidden widget takes no room in
    // the grid.
    grid->addWidget(token, 2, 0, 1, 2);
    grid->addWidget(generate, 2, 2);

    auto *pathBox = named(new TCheckBoxTav(group), "chkEinvoicesPath");
    pathBox->setText(QStringLiteral("domyślna lokalizacja zapisu e-Faktur"));
    pathBox->setIniSupport(true);
    auto *path = named(new TEditTav(group), "edtEinvoicesPath");
    path->setIniSupport(true);
    auto *choosePath = named(new TBitBtnTav(group), "btnSelectEinvoicesPath");
    choosePath->setText(QStringLiteral("Wybierz"));
    grid->addWidget(pathBox, 3, 0, 1, 3);
    grid->addWidget(path, 4, 0, 1, 2);
    grid->addWidget(choosePath, 4, 2);

    auto *mail = named(new TCheckBoxTav(group), "chkSendKsefEmail");
    mail->setText(QStringLiteral("Email info"));
    mail->setIniSupport(true);
    auto *mailInfo = named(new TBallonTipBitBtnTav(group), "btnKsefEmailInfo");
    mailInfo->setText(QStringLiteral("?"));
    mailInfo->setTitle(QStringLiteral("Email info"));
    mailInfo->setBalloonText(QStringLiteral("Automatyczna wysyłka maila do nabywcy z informacją o "
                                            "przyjęciu faktury do systemu KSeF"));
    auto *mailRow = new QHBoxLayout;
    mailRow->addWidget(mail);
    mailRow->addWidget(mailInfo);
    mailRow->addStretch();
    // The row is created without a parent; adding it to the grid hands its ownership over.
    grid->addLayout(mailRow, 5, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    m_ui->layoutUstawieniaCol3->insertWidget(0, group);
    group->hide();

    connect(integration, &TCheckBoxTav::OnClick, this, &TFormMain::chkKsefIntegrationClick);
    connect(mode, &QComboBox::currentIndexChanged, this, &TFormMain::cbbGenerateEinvoicesChange);
    connect(pathBox, &TCheckBoxTav::OnClick, this, &TFormMain::chkEinvoicesPathClick);
    connect(mail, &TCheckBoxTav::OnClick, this, &TFormMain::chkEinvoicesPathClick);
    connect(choosePath, &QAbstractButton::clicked, this, &TFormMain::btnSelectEinvoicesPathClick);
    connect(generate, &QAbstractButton::clicked, this,
            &TFormMain::btnKsefGenerateTokenWebPageClick);
    connect(modeInfo, &QAbstractButton::clicked, this, &TFormMain::btnKsefModeInfoClick);
    // Fires when Enter is pressed or the edit loses focus, not on each keystroke, so a half-typed
    // token is not written.
    connect(token, &QLineEdit::editingFinished, this, &TFormMain::storeKsefToken);
}

bool TFormMain::isKsefIntegrationOn() const
{
    auto *box = ksefControl<QAbstractButton>("chkKsefIntegration");
    return box && box->isChecked();
}

// Index of the chosen mode: 0 is the combined mode, 1 the separate one.
int TFormMain::ksefModeIndex() const
{
    auto *combo = ksefControl<QComboBox>("cbbGenerateEinvoices");
    return combo ? combo->currentIndex() : 1;
}

// Blanks around the text, such as those pasted along with a token, are dropped here, so both
// storing and the format check work on the trimmed form.
QString TFormMain::ksefToken() const
{
    auto *edit = ksefControl<QLineEdit>("edtKsefToken");
    return edit ? edit->text().trimmed() : QString();
}

void TFormMain::loadKsefToken()
{
    if (!m_configuration || !m_iniFile)
        return;
    KsefSettings settings(m_iniFile, m_configuration->getDataFolder());
    // An older version kept the token in clear in the ini: it moves to the private file and
    // leaves the ini.
    const QString section = QStringLiteral("Main");
    const QString key = QStringLiteral("edtKsefToken");
    // A token already in the private file wins: the old one is then dropped without being copied.
    // With an empty file and " abc " in the ini, "abc" is stored first and the key removed
    // afterwards. If storing fails, reason is not empty and the key stays, so the token is not
    // lost and the next call tries again.
    if (m_iniFile->valueExists(section, key)) {
        const QString old = m_iniFile->getString(section, key, QString()).trimmed();
        QString reason;
        if (!old.isEmpty() && settings.token().isEmpty())
            reason = settings.setToken(old);
        if (reason.isEmpty()) {
            m_iniFile->removeValue(section, key);
        } else if (m_logging) {
            m_logging->error(QStringLiteral("TFormMain::loadKsefToken ") + reason);
        }
    }
    // Setting the text from code does not emit editingFinished, so loading does not set off
    // storeKsefToken.
    if (auto *edit = ksefControl<QLineEdit>("edtKsefToken"))
        edit->setText(settings.token());
}

void TFormMain::storeKsefToken()
{
    if (!m_configuration)
        return;
    KsefSettings settings(m_iniFile, m_configuration->getDataFolder());
    const QString typed = ksefToken();
    // Leaving the edit without a change ends here, with no write. Clearing it is a change, and the
    // empty text is passed on to setToken.
    if (typed == settings.token())
        return;
    const QString reason = settings.setToken(typed);
    if (reason.isEmpty())
        return;
    if (m_logging)
        m_logging->error(QStringLiteral("TFormMain::storeKsefToken ") + reason);
    showMessageBox(mtWarning, QStringLiteral("Nie udało się zapisać tokenu KSeF: ") + reason);
}

// Brings the panel into line with the current state of its controls. It needs m_issueTab to exist
// already, and it calls the handlers' helpers directly because no click has happened yet to set
// visibility and enabled state.
void TFormMain::setupKsefPanel()
{
    auto *group = ksefControl<QGroupBox>("grbKSeF");
    // The group stands for the whole panel: once it is found, the lookups of its children below
    // are used without a check.
    if (!group)
        return;
    loadKsefToken();
    group->show();
    group->setTitle(QStringLiteral("       KSeF Online"));
    for (const char *name :
         {"chkKsefIntegration", "lblGenerateEinvoices", "cbbGenerateEinvoices", "btnKsefModeInfo"})
        ksefControl<QWidget>(name)->show();
    const bool on = isKsefIntegrationOn();
    ksefControl<QLabel>("lblGenerateEinvoices")
        ->setText(on ? QStringLiteral("Wyślij do KSeF") : QStringLiteral("Generuj e-Faktury"));
    // With false the columns of the document lists stay as they are; a click on the switch passes
    // true.
    applyKsefVisibility(false);
    ksefControl<QWidget>("edtKsefToken")->setEnabled(true);
    ksefControl<QWidget>("btnKsefGenerateToken")->setEnabled(true);
    chkEinvoicesPathClick();
    for (const char *name : {"lblKsefNo", "edtKsefNo", "btnKsefNoInfo"})
        if (auto *w = m_issueTab->findChild<QWidget *>(QString::fromLatin1(name)))
            w->show();
    m_ui->btnKsefWebPage->show();
    updateKsefButtonVisibility();
}

// Shows the folder controls when integration is off and the token and mail controls when it is on.
// Only visibility changes: the hidden edits and boxes keep their values, so switching back brings
// them up as they were.
void TFormMain::applyKsefVisibility(bool withColumns)
{
    const bool on = isKsefIntegrationOn();
    for (const char *name : {"chkEinvoicesPath", "edtEinvoicesPath", "btnSelectEinvoicesPath"})
        ksefControl<QWidget>(name)->setVisible(!on);
    for (const char *name : {"lblKsefToken", "edtKsefToken", "btnKsefGenerateToken",
                             "chkSendKsefEmail", "btnKsefEmailInfo"})
        ksefControl<QWidget>(name)->setVisible(on);
    if (auto *refresh = ksefControl<QWidget>("sbtnRefreshKsefStatus"))
        refresh->setVisible(on);
    if (withColumns)
        showKsefColumns(on);
}

// Hides a column only when it is a KSeF one and integration is off. With on false, NUMER_KSEF and
// STATUS_KSEF disappear and the rest are shown; with on true nothing stays hidden. A list without
// a model has no columns to match and is skipped, so it needs another call once its model is set.
void TFormMain::showKsefColumns(bool on)
{
    for (const char *gridName : kKsefGrids) {
        auto *grid = ksefControl<TDBGridTav>(gridName);
        if (!grid || !grid->model())
            continue;
        // These lists give the user no way to hide a column: every other column is shown, which
        // also mends a layout saved while the KSeF columns were taken by position and the
        // currency and rate columns were hidden in their place.
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const QString field = grid->fieldName(column);
            const bool ksef = std::any_of(
                std::begin(kKsefFields), std::end(kKsefFields), [&field](const char *name) {
                    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
                });
            grid->setColumnHidden(column, ksef && !on);
        }
    }
}

// The same combo serves both states, and only its caption changes. The chosen mode is left alone
// and the token is not checked here; that is left to checkKsefToken.
void TFormMain::chkKsefIntegrationClick()
{
    ksefControl<QWidget>("lblGenerateEinvoices")->show();
    ksefControl<QWidget>("cbbGenerateEinvoices")->show();
    ksefControl<QLabel>("lblGenerateEinvoices")
        ->setText(isKsefIntegrationOn() ? QStringLiteral("Wyślij do KSeF")
                                        : QStringLiteral("Generuj e-Faktury"));
    applyKsefVisibility(true);
}

void TFormMain::cbbGenerateEinvoicesChange()
{
    updateKsefButtonVisibility();
}

// In mode 0 the button is hidden whatever the document; in mode 1 the document's kind decides. The
// integration switch plays no part. The result holds only for the moment of the call, so a change
// of mode or of document kind calls for a new one.
void TFormMain::updateKsefButtonVisibility()
{
    // The button sends the edited document, so it shows only for the kinds that become
    // e-invoices.
    if (auto *button = m_issueTab->findChild<QWidget *>(QStringLiteral("btnKSeF")))
        button->setVisible(ksefModeIndex() == 1 && m_issueTab->isKsefDocumentKind());
}

// Sets only whether the folder controls are enabled. Whether they are visible is decided
// separately by applyKsefVisibility, so they may be enabled while hidden.
void TFormMain::chkEinvoicesPathClick()
{
    const bool on = ksefControl<QAbstractButton>("chkEinvoicesPath")->isChecked();
    ksefControl<QWidget>("edtEinvoicesPath")->setEnabled(on);
    ksefControl<QWidget>("btnSelectEinvoicesPath")->setEnabled(on);
}

void TFormMain::btnSelectEinvoicesPathClick()
{
    showSelectDirectoryDialog(this, ksefControl<TEditTav>("edtEinvoicesPath"),
                              m_configuration->getDataFolder());
}

void TFormMain::btnKsefGenerateTokenWebPageClick()
{
    openWebPage(m_configuration->getKsefWebAppAddress());
}

void TFormMain::btnKsefModeInfoClick()
{
    showNumberedMessage(isKsefIntegrationOn() ? 210 : 211);
}

// With integration off no token is needed, so the answer is true even for an empty edit. With it
// on, the text now in the edit is judged, not the stored token, and only by its format.
bool TFormMain::checkKsefToken()
{
    return !isKsefIntegrationOn() || isValidKsefTokenFormat(ksefToken());
}

// Three outcomes: integration off gives false without a message; on with a malformed token gives
// false, and message 197 if ask is set; on with a well-formed token gives true. Pass false for ask
// to test quietly.
bool TFormMain::canUseKsefOnline(bool ask)
{
    if (!checkKsefToken()) {
        if (ask)
            showNumberedMessage(197);
        return false;
    }
    // checkKsefToken also passes when integration is off, so the switch has to be read again here.
    return isKsefIntegrationOn();
}
