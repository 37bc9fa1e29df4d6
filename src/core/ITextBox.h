#pragma once

#include <QString>

// What the one-line text dialog asks of its caller: its texts, the length limit,
// whether the entry is hidden, and the check that lets the dialog close.
class ITextBox
{
public:
    // Deletes the object.
    virtual void release() = 0;
    // The dialog's caption.
    virtual QString getCaption() const = 0;
    // The text above the edit field.
    virtual QString getPrompt() const = 0;
    // The longest text the edit field takes.
    virtual int getMaxLength() const = 0;
    // True when the typed characters are to be hidden.
    virtual bool isPasswordMode() const = 0;
    // Takes the entered text (trimmed by the dialog). True lets the dialog close with OK;
    // false keeps it open, the object having told the user why.
    virtual bool accept(const QString &text) = 0;
    virtual ~ITextBox() = default;
};
