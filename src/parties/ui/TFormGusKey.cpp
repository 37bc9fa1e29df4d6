/*
 * Lets the user store a register key or switch to the test environment, and reports whether the
 * settings then yield a key. The tick box decides which: it disables the key edit, and saving then
 * skips the key. The dialog closes as accepted only when the settings answer with a key.
 */
#include "TFormGusKey.h"

#include "ui_TFormGusKey.h"

#include <GusSettings.h>
#include <MessageBox.h>

TFormGusKey::TFormGusKey(QWidget *parent, GusSettings &settings)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::TFormGusKey>())
    , m_settings(settings)
{
    m_ui->setupUi(this);
    setFixedSize(360, 124);
    m_ui->chkTest->setChecked(m_settings.isTestEnvironment());
    chkTestChange();
    connect(m_ui->chkTest, &QCheckBox::toggled, this, &TFormGusKey::chkTestChange);
    connect(m_ui->btnZapisz, &QPushButton::clicked, this, &TFormGusKey::btnZapiszClick);
    connect(m_ui->btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

TFormGusKey::~TFormGusKey() = default;

void TFormGusKey::chkTestChange()
{
    m_ui->edtKey->setEnabled(!m_ui->chkTest->isChecked());
}

void TFormGusKey::btnZapiszClick()
{
    const bool test = m_ui->chkTest->isChecked();
    if (!test) {
        const QString reason = m_settings.setUserKey(m_ui->edtKey->text());
        if (!reason.isEmpty()) {
            // The reason names the file and the system's word, never the key.
            showMessageBox(mtError, QStringLiteral("Nie można zapisać klucza: ") + reason);
            return;
        }
    }
    // Reached only once the key was stored or not needed, so a refused key leaves the stored
    // environment choice as it was.
    m_settings.setTestEnvironment(test);
    m_ui->edtKey->clear();
    if (m_settings.userKey().isEmpty())
        reject();
    else
        accept();
}

bool askGusUserKey(QWidget *owner, GusSettings &settings)
{
    TFormGusKey form(owner, settings);
    form.exec();
    // The settings decide, not the button: cancelling still gives true when a key was there
    // before.
    return !settings.userKey().isEmpty();
}
