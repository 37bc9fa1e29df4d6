#pragma once

#include "Customcontrolslogic.h"

#include <QTextEdit>

// A multi-line field with bold, italic and underline, convertible to and from
// a plain text with the tags <b>, <i> and <u>; Ctrl+B, Ctrl+I and Ctrl+U toggle
// the styles, Ctrl+A selects everything, Esc closes the window. Its plain text
// can be kept in the ini store.
class TRichEditTav : public QTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QString IniBlock READ IniBlock WRITE setIniBlock)
    Q_PROPERTY(QString IniRecord READ IniRecord WRITE setIniRecord)
    Q_PROPERTY(bool IniSupport READ IniSupport WRITE setIniSupport)

public:
    // The character styles; strike-out is known but never written as a tag.
    enum FontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

    explicit TRichEditTav(QWidget *parent = nullptr);
    TAV_INI_ACCESSORS

    void Load(IIniFiler *ini, const QString &section);
    // Reads the plain text from this section and key, whatever the ini properties say.
    void Load(IIniFiler *ini, const QString &section, const QString &key);
    void Save(IIniFiler *ini, const QString &section);

    // The text with <b>, <u> and <i> around the styled runs; runs that last to
    // the end of the text get no closing tag.
    QString ConvertStyleToTag() const;
    // Shows the tagged text with the tags turned into styles.
    void ConvertTagToStyle(const QString &text);
    // Turns one kind of tag pair of the current text into one style. A missing
    // closing tag styles the text up to its end; tags in capitals stay text.
    void ConvertTagToStyle(const QString &openTag, const QString &closeTag, FontStyle style);
    // The content in the control's own rich-text format (HTML), and back.
    QString GetRawText() const;
    void SetFromRawText(const QString &raw);

    void Bold();
    void Italics();
    void Underline();
    // Adds or removes one style on every selected character (or on the style of
    // the next typed characters when nothing is selected).
    void SetStyle(FontStyle style, bool remove);
    void SetSelFontSize(int size);
    void ClearAllStyle();
    void AddPlainTextAtCursorPosition(const QString &text);

    // The styles of one character of the text.
    bool hasStyle(int position, FontStyle style) const;

    virtual void DoEnter();
    virtual void DoExit();

Q_SIGNALS:
    void OnEnter();
    void OnExit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TavFocusTracker m_focus;
    void toggleStyle(FontStyle style);

    TavIniBinding m_ini;
};
