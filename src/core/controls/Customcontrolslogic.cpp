/*
 * Holds the small behaviours the controls share: closing the window around a control, deciding
 * which focus events count, painting the input area, moving the focus, testing shortcuts and
 * translating texts once a window is built. The highlight colour goes from getColors() through
 * qColorOf() into the control's palette, and resetting takes the same path with clWindow. The ini
 * functions pass their arguments on unchanged and need a non-null store.
 */
#include "Customcontrolslogic.h"

#include <MessageBox.h>
#include <Translation.h>

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QMainWindow>
#include <QPalette>
#include <QScrollArea>
#include <QWidget>

void closeOwnerForm(QWidget *control)
{
    if (!control)
        return;
    // The climb starts at the parent, so a control is never taken for its own window. A QDialog or
    // QMainWindow ends it even when embedded as a child, where isWindow() is false.
    QWidget *form = control->parentWidget();
    while (form && !form->isWindow() && !qobject_cast<QDialog *>(form)
           && !qobject_cast<QMainWindow *>(form)) {
        form = form->parentWidget();
    }
    if (!form || form->objectName() == QLatin1String("FormMain"))
        return;
    form->close();
}

bool TavFocusTracker::entering(const QFocusEvent *event)
{
    // leaving() ignores pop-ups and window switches, so m_entered is still true when the focus
    // returns from them and no second entry is counted. ActiveWindowFocusReason is accepted here
    // because a newly opened window can give its first focus with that reason.
    if (m_entered || event->reason() == Qt::PopupFocusReason)
        return false;
    m_entered = true;
    return true;
}

bool TavFocusTracker::leaving(const QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (!m_entered || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return false;
    m_entered = false;
    return true;
}

QColor qColorOf(TColor color)
{
    // A value with anything in the high byte counts as a system colour, not just clWindow.
    // Otherwise red is the low byte: 0x97FFFA gives red 0xFA, green 0xFF, blue 0x97.
    if (color & 0xFF000000u)
        return QApplication::palette().color(QPalette::Base);
    return QColor(int(color & 0xFFu), int((color >> 8) & 0xFFu), int((color >> 16) & 0xFFu));
}

namespace {

void paintInputArea(QWidget *control, const QColor &colour)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    // Setting a palette makes Qt send a change event and repaint, so an unchanged colour stops
    // here.
    if (palette.color(QPalette::Base) == colour)
        return;
    palette.setColor(QPalette::Base, colour);
    control->setPalette(palette);
}

} // namespace

void setFocusColour(QWidget *control)
{
    paintInputArea(control, qColorOf(getColors()->getColor()));
}

void resetFocusColour(QWidget *control)
{
    paintInputArea(control, qColorOf(clWindow));
}

void focusIfPossible(QWidget *control)
{
    if (!control)
        return;
    // isVisible and isEnabled already take every parent into account.
    if (!control->isVisible() || !control->isEnabled())
        return;
    control->setFocus(Qt::OtherFocusReason);
    // A control asked for (a required field a save stopped on) is also brought into sight
    // in every scrolled panel that holds it, the innermost first.
    for (QWidget *p = control->parentWidget(); p; p = p->parentWidget()) {
        auto *scroll = qobject_cast<QScrollArea *>(p);
        // ensureWidgetVisible() works only for descendants of the area's content widget, hence the
        // ancestor test.
        if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(control))
            scroll->ensureWidgetVisible(control);
    }
}

void focusParentControl(QWidget *control)
{
    if (control)
        focusIfPossible(control->parentWidget());
}

bool isCtrlKey(int key, Qt::KeyboardModifiers shift, int letter)
{
    // Windows reports AltGr as Ctrl+Alt. Without the Alt test, typing "ą" with AltGr+A would count
    // as Ctrl+A.
    return key == letter && shift.testFlag(Qt::ControlModifier) && !shift.testFlag(Qt::AltModifier);
}

bool isCtrlA(int key, Qt::KeyboardModifiers shift)
{
    return isCtrlKey(key, shift, 65);
}

bool isCtrlB(int key, Qt::KeyboardModifiers shift)
{
    return isCtrlKey(key, shift, 66);
}

bool isCtrlI(int key, Qt::KeyboardModifiers shift)
{
    return isCtrlKey(key, shift, 73);
}

bool isCtrlU(int key, Qt::KeyboardModifiers shift)
{
    return isCtrlKey(key, shift, 85);
}

void showInvalidIdentWarning()
{
    showMessageBox(mtWarning, QStringLiteral("Wprowadzono niepoprawny identyfikator."));
}

void showTextTruncatedWarning()
{
    showMessageBox(mtWarning,
                   QStringLiteral("Wprowadzony tekst został przycięty do maksymalnego rozmiaru."));
}

bool iniGetBool(IIniFiler *ini, const QString &section, const QString &key, bool defaultValue)
{
    return ini->getBool(section, key, defaultValue);
}

QString iniGetString(IIniFiler *ini, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    return ini->getString(section, key, defaultValue);
}

int iniGetInt(IIniFiler *ini, const QString &section, const QString &key, int defaultValue)
{
    return ini->getInt(section, key, defaultValue);
}

void iniSetBool(IIniFiler *ini, const QString &section, const QString &key, bool value)
{
    ini->setBool(section, key, value);
}

void iniSetString(IIniFiler *ini, const QString &section, const QString &key, const QString &value)
{
    ini->setString(section, key, value);
}

void iniSetInt(IIniFiler *ini, const QString &section, const QString &key, int value)
{
    ini->setInt(section, key, value);
}

QString translateCaption(const QString &text)
{
    return translate(text, true);
}

void finishFormLoading(QWidget *form)
{
    if (!form)
        return;
    // The search covers every depth, so controls inside nested panels are reached too. TavLoadable
    // is not a QObject, which is why the loop needs dynamic_cast instead of qobject_cast.
    const QList<QWidget *> children = form->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (auto *loadable = dynamic_cast<TavLoadable *>(child))
            loadable->Loaded();
    }
}

QString TavIniBinding::section(const QString &callerSection) const
{
    return block.isEmpty() ? callerSection : block;
}

QString TavIniBinding::key(const QWidget *control) const
{
    return record.isEmpty() ? control->objectName() : record;
}
