#pragma once

#include "Colors.h"

#include <IIniFile.h>
#include <TextUtilities.h>

#include <QColor>
#include <QString>
#include <Qt>

class QWidget;

// Behaviour shared by every control of the family.

// Closes the window that holds the control (its ordinary close, so a dialog is
// rejected), unless that window is the main window, objectName "FormMain". A
// control without a parent closes nothing.
void closeOwnerForm(QWidget *control);
// Paints the control's input area in the highlight colour of getColors().
void setFocusColour(QWidget *control);
// Gives the control's input area the system window colour again.
void resetFocusColour(QWidget *control);
// Gives the focus to the control's parent when it can take it.
void focusParentControl(QWidget *control);
// Gives the control the focus when it and all its parents are visible and
// enabled; otherwise does nothing.
void focusIfPossible(QWidget *control);

// True when key is the letter's code, Ctrl is held and Alt is not; Shift does
// not matter.
bool isCtrlKey(int key, Qt::KeyboardModifiers shift, int letter);
bool isCtrlA(int key, Qt::KeyboardModifiers shift);
bool isCtrlB(int key, Qt::KeyboardModifiers shift);
bool isCtrlI(int key, Qt::KeyboardModifiers shift);
bool isCtrlU(int key, Qt::KeyboardModifiers shift);

// The two fixed warnings of the family ("Uwaga!" box, never translated).
void showInvalidIdentWarning();
void showTextTruncatedWarning();

// Plain forwarders to the ini store, as the controls use it.
bool iniGetBool(IIniFiler *ini, const QString &section, const QString &key, bool defaultValue);
QString iniGetString(IIniFiler *ini, const QString &section, const QString &key,
                     const QString &defaultValue);
int iniGetInt(IIniFiler *ini, const QString &section, const QString &key, int defaultValue);
void iniSetBool(IIniFiler *ini, const QString &section, const QString &key, bool value);
void iniSetString(IIniFiler *ini, const QString &section, const QString &key, const QString &value);
void iniSetInt(IIniFiler *ini, const QString &section, const QString &key, int value);

class QFocusEvent;

// Tells which focus events enter or leave a field. Opening a pop-up list or
// switching to another window and back neither leaves nor enters it; the
// first focus a window gives when it opens does enter it.
class TavFocusTracker
{
public:
    bool entering(const QFocusEvent *event);
    bool leaving(const QFocusEvent *event);

private:
    bool m_entered = false;
};

// The screen colour of a stored colour value; clWindow gives the palette's
// input-area colour.
QColor qColorOf(TColor color);

// The caption or hint in the interface language; a missing translation is
// logged and the text kept.
QString translateCaption(const QString &text);

// Calls Loaded() once on every control of the family inside the window. Each
// window calls it right after building its controls; a control that was not
// reached this way translates itself when it is first shown.
void finishFormLoading(QWidget *form);

// A control that translates its design-time texts once after its window was
// built.
class TavLoadable
{
public:
    // Translates the design-time texts; only the first call does anything.
    void Loaded()
    {
        // A control polished while its form is still being built (a page added to a tab
        // control) has no design text yet: it is translated once the text is there.
        if (m_loaded || !hasDesignTexts())
            return;
        m_loaded = true;
        translateDesignTexts();
    }
    virtual ~TavLoadable() = default;

protected:
    virtual void translateDesignTexts() = 0;
    virtual bool hasDesignTexts() const { return true; }
    // A text set at run time is already in the interface language: the
    // design-time translation must not run over it any more.
    void markLoaded() { m_loaded = true; }

private:
    bool m_loaded = false;
};

// Where a persistent control keeps its value: section and key of the ini
// store, and whether it keeps one at all.
struct TavIniBinding
{
    QString block;
    QString record;
    bool support = false;

    // IniBlock, else the section the window passed.
    QString section(const QString &callerSection) const;
    // IniRecord, else the control's objectName.
    QString key(const QWidget *control) const;
};

// Accessors of the three ini properties; the class declares the matching
// Q_PROPERTY lines itself and holds a TavIniBinding m_ini.
#define TAV_INI_ACCESSORS                                                                          \
    QString IniBlock() const                                                                       \
    {                                                                                              \
        return m_ini.block;                                                                        \
    }                                                                                              \
    void setIniBlock(const QString &value)                                                         \
    {                                                                                              \
        m_ini.block = value;                                                                       \
    }                                                                                              \
    QString IniRecord() const                                                                      \
    {                                                                                              \
        return m_ini.record;                                                                       \
    }                                                                                              \
    void setIniRecord(const QString &value)                                                        \
    {                                                                                              \
        m_ini.record = value;                                                                      \
    }                                                                                              \
    bool IniSupport() const                                                                        \
    {                                                                                              \
        return m_ini.support;                                                                      \
    }                                                                                              \
    void setIniSupport(bool value)                                                                 \
    {                                                                                              \
        m_ini.support = value;                                                                     \
    }
