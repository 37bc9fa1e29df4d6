/*
 * Sets up the dialog tests and gives them one way to drive widgets, found by object name through
 * `child`. Set-up builds on the database fixture, then writes ini switches and empties the
 * register lookup, so a test that wants a notice or a lookup turns it on itself. The text helpers
 * try each widget kind in turn, while `leave` runs a field's exit check as a separate step after
 * `setText`.
 */
#include "PartiesUiFixture.h"

#include <ControlsQueryInstaller.h>
#include <InformationWindows.h>
#include <PartyDialogSupport.h>
#include <TEditTav.h>
#include <TavComboBox.h>
#include <TavPlainTextEdit.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>

void PartiesUiTest::SetUp()
{
    PartiesDbTest::SetUp();
    // A skip or fatal failure in the base set-up only returns from that function, so it is tested
    // here before `ini` is dereferenced.
    if (IsSkipped() || HasFatalFailure())
        return;
    for (int notice : {2, 4, 8})
        ini->setBool(QStringLiteral("Komunikaty"), announcementKey(notice), false);
    ini->setBool(QStringLiteral("Main"), QStringLiteral("checkWhiteList"), false);
    setGusLookup({});
    installControlsQueryReader();
}

void PartiesUiTest::TearDown()
{
    setGusLookup({});
    PartiesDbTest::TearDown();
}

void PartiesUiTest::setText(QWidget *dialog, const char *name, const QString &value)
{
    QWidget *control = child<QWidget>(dialog, name);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->setText(value);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->setPlainText(value);
    else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // findText gives -1 for an absent text, which leaves a non-editable combo with nothing
        // selected; an editable one takes the text as it is.
        const int index = combo->findText(value);
        if (combo->isEditable())
            combo->setEditText(value);
        else
            combo->setCurrentIndex(index);
    }
}

QString PartiesUiTest::text(QWidget *dialog, const char *name)
{
    QWidget *control = child<QWidget>(dialog, name);
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    return QString();
}

void PartiesUiTest::click(QWidget *dialog, const char *name)
{
    child<QAbstractButton>(dialog, name)->click();
}

void PartiesUiTest::leave(QWidget *dialog, const char *name)
{
    QWidget *control = child<QWidget>(dialog, name);
    // DoExit is called directly, so the window needs no real focus.
    if (auto *edit = qobject_cast<TEditTav *>(control))
        edit->DoExit();
    else if (auto *combo = qobject_cast<TavComboBox *>(control))
        combo->DoExit();
    else if (auto *memo = qobject_cast<TavPlainTextEdit *>(control))
        memo->DoExit();
}

void PartiesUiTest::screenshot(QWidget *dialog, const QString &name)
{
    const QString folder = qEnvironmentVariable("GARVANTO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    dialog->show();
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    dialog->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}
