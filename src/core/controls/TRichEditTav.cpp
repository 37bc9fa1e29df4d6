/*
 * Edits rich text and converts it between character styles and a plain text with tags. Both
 * directions work on document positions through QTextCursor: ConvertStyleToTag walks over the
 * characters, while ConvertTagToStyle removes the tags and formats what stood between them. The
 * shortcuts go through toggleStyle, which looks at the selection and lets SetStyle add or remove
 * the style. Load and Save handle the plain text alone, so styles are not kept in the ini store.
 */
#include "TRichEditTav.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

bool formatHas(const QTextCharFormat &format, TRichEditTav::FontStyle style)
{
    switch (style) {
    case TRichEditTav::fsBold:
        // Weights heavier than Bold count as bold too.
        return format.fontWeight() >= QFont::Bold;
    case TRichEditTav::fsItalic:
        return format.fontItalic();
    case TRichEditTav::fsUnderline:
        return format.fontUnderline();
    case TRichEditTav::fsStrikeOut:
        return format.fontStrikeOut();
    }
    return false;
}

// Sets a single property and leaves the rest unset, so that merging the result into a text does
// not touch its other styles.
QTextCharFormat styleChange(TRichEditTav::FontStyle style, bool on)
{
    QTextCharFormat format;
    switch (style) {
    case TRichEditTav::fsBold:
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case TRichEditTav::fsItalic:
        format.setFontItalic(on);
        break;
    case TRichEditTav::fsUnderline:
        format.setFontUnderline(on);
        break;
    case TRichEditTav::fsStrikeOut:
        format.setFontStrikeOut(on);
        break;
    }
    return format;
}

// A character counts as bold (italic, underlined) when that style is set and
// it is not struck out.
bool countsAs(const QTextCharFormat &format, TRichEditTav::FontStyle style)
{
    return formatHas(format, style) && !format.fontStrikeOut();
}

} // namespace

TRichEditTav::TRichEditTav(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    // Tab moves on instead of typing a tab character.
    setTabChangesFocus(true);
}

void TRichEditTav::Load(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support)
        return;
    // The null check of the store is left to the overload called here.
    Load(ini, m_ini.section(section), m_ini.key(this));
}

void TRichEditTav::Load(IIniFiler *ini, const QString &section, const QString &key)
{
    if (!ini)
        return;
    const QString value = iniGetString(ini, section, key, toPlainText());
    // setPlainText would drop the styles and the undo history, so a text equal to the stored one
    // keeps them.
    if (value != toPlainText())
        setPlainText(value);
}

void TRichEditTav::Save(IIniFiler *ini, const QString &section)
{
    if (!m_ini.support || !ini)
        return;
    iniSetString(ini, m_ini.section(section), m_ini.key(this), toPlainText());
}

bool TRichEditTav::hasStyle(int position, FontStyle style) const
{
    QTextCursor cursor(document());
    cursor.setPosition(position);
    // charFormat() describes the character before the cursor, so the cursor has to end behind the
    // one asked for. The position must therefore be that of an existing character.
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return formatHas(cursor.charFormat(), style);
}

QString TRichEditTav::ConvertStyleToTag() const
{
    // The three arrays and running share one index, so a style and its tags must stay at the same
    // place in each.
    static const FontStyle order[] = {fsBold, fsUnderline, fsItalic};
    static const char *const openTags[] = {"<b>", "<u>", "<i>"};
    static const char *const closeTags[] = {"</b>", "</u>", "</i>"};
    const QString plain = toPlainText();
    QString result;
    bool running[3] = {false, false, false};
    QTextCursor cursor(document());
    for (int i = 0; i < plain.size(); ++i) {
        cursor.setPosition(i);
        cursor.setPosition(i + 1, QTextCursor::KeepAnchor);
        const QTextCharFormat format = cursor.charFormat();
        // Tags are written before the character at which a style starts or stops. With "ab" bold
        // and "bc" italic in "abcd" the result is "<b>a<i>b</b>c</i>d": runs may overlap without
        // being nested, which ConvertTagToStyle can read because it handles one kind of tag at a
        // time.
        for (int s = 0; s < 3; ++s) {
            const bool has = countsAs(format, order[s]);
            if (has && !running[s]) {
                result += QLatin1String(openTags[s]);
                running[s] = true;
            } else if (!has && running[s]) {
                result += QLatin1String(closeTags[s]);
                running[s] = false;
            }
        }
        result += plain.at(i);
    }
    return result;
}

void TRichEditTav::ConvertTagToStyle(const QString &text)
{
    // The text comes without styles: neither the old characters' nor the
    // insertion style may carry over.
    setCurrentCharFormat(QTextCharFormat());
    setPlainText(text);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.setCharFormat(QTextCharFormat());
    ConvertTagToStyle(QStringLiteral("<b>"), QStringLiteral("</b>"), fsBold);
    ConvertTagToStyle(QStringLiteral("<u>"), QStringLiteral("</u>"), fsUnderline);
    ConvertTagToStyle(QStringLiteral("<i>"), QStringLiteral("</i>"), fsItalic);
}

void TRichEditTav::ConvertTagToStyle(const QString &openTag, const QString &closeTag,
                                     FontStyle style)
{
    qsizetype from = 0;
    for (;;) {
        // The text is read again in each round because removing tags shifts the positions.
        const QString plain = toPlainText();
        const qsizetype p = plain.indexOf(openTag, from, Qt::CaseSensitive);
        // An empty opening tag would be found in every round without anything being removed, and
        // the loop would not end.
        if (p < 0 || openTag.isEmpty())
            return;
        qsizetype q = plain.indexOf(closeTag, p, Qt::CaseSensitive);
        QTextCursor cursor(document());
        if (q < 0) {
            // Without a closing tag the styled part runs to the end of the text.
            q = plain.size();
        } else {
            // The closing tag goes first, since it stands behind the opening one and its removal
            // leaves p valid.
            cursor.setPosition(int(q));
            cursor.setPosition(int(q + closeTag.size()), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.setPosition(int(p));
        cursor.setPosition(int(p + openTag.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // Removing the opening tag moved the end back. In "x<b>ab</b>y" p is 1 and q is 6, which
        // becomes 3, so positions 1 to 3, "ab", get the style.
        q -= openTag.size();
        // An empty pair such as "<b></b>" leaves q equal to p: its tags are gone and there is
        // nothing to style.
        if (q > p) {
            cursor.setPosition(int(p));
            cursor.setPosition(int(q), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(styleChange(style, true));
        }
        // The search goes on from where the opening tag stood, so another one directly behind it
        // is found as well.
        from = p;
    }
}

QString TRichEditTav::GetRawText() const
{
    return toHtml();
}

void TRichEditTav::SetFromRawText(const QString &raw)
{
    ClearAllStyle();
    setHtml(raw);
}

void TRichEditTav::toggleStyle(FontStyle style)
{
    const QTextCursor cursor = textCursor();
    bool all = true;
    if (!cursor.hasSelection()) {
        all = countsAs(cursor.charFormat(), style);
    } else {
        // Stops at the first character without the style. If only "a" of a selected "ab" is bold,
        // all becomes false and the whole selection turns bold; the next call finds both bold and
        // removes it.
        for (int i = cursor.selectionStart(); i < cursor.selectionEnd() && all; ++i) {
            QTextCursor one(document());
            one.setPosition(i);
            one.setPosition(i + 1, QTextCursor::KeepAnchor);
            all = countsAs(one.charFormat(), style);
        }
    }
    // The second argument means remove, so the style is taken away only when the whole selection
    // had it.
    SetStyle(style, all);
}

void TRichEditTav::Bold()
{
    toggleStyle(fsBold);
}

void TRichEditTav::Italics()
{
    toggleStyle(fsItalic);
}

void TRichEditTav::Underline()
{
    toggleStyle(fsUnderline);
}

void TRichEditTav::SetStyle(FontStyle style, bool remove)
{
    QTextCursor cursor = textCursor();
    const QTextCharFormat change = styleChange(style, !remove);
    if (!cursor.hasSelection()) {
        // With no selection only the format for the next typed characters changes, and the focus
        // is left alone.
        mergeCurrentCharFormat(change);
        return;
    }
    // Merging keeps each character's other styles.
    cursor.mergeCharFormat(change);
    setTextCursor(cursor);
    setFocus();
}

void TRichEditTav::SetSelFontSize(int size)
{
    // The size applies to the whole text: the user's selection is replaced here, and everything
    // stays selected afterwards.
    selectAll();
    QTextCharFormat format;
    format.setFontPointSize(size);
    QTextCursor cursor = textCursor();
    cursor.mergeCharFormat(format);
    setTextCursor(cursor);
}

void TRichEditTav::ClearAllStyle()
{
    selectAll();
    QTextCharFormat plain;
    // The normal values are set explicitly because a merge ignores unset properties. Others, such
    // as font size and colour, stay as they are.
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    plain.setFontStrikeOut(false);
    QTextCursor cursor = textCursor();
    cursor.mergeCharFormat(plain);
    setTextCursor(cursor);
}

void TRichEditTav::AddPlainTextAtCursorPosition(const QString &text)
{
    QTextCursor cursor = textCursor();
    // Dropping the selection keeps the selected text from being replaced; the new text goes in at
    // the cursor's end of it.
    cursor.clearSelection();
    // The empty format keeps the new text from taking over the style of its neighbours.
    cursor.insertText(text, QTextCharFormat());
    setTextCursor(cursor);
}

void TRichEditTav::DoEnter()
{
    setFocusColour(this);
    Q_EMIT OnEnter();
}

void TRichEditTav::DoExit()
{
    // Handlers of OnExit run before the focus colour is reset.
    Q_EMIT OnExit();
    resetFocusColour(this);
    viewport()->update();
}

void TRichEditTav::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers shift = event->modifiers();
    if (key == Qt::Key_Escape) {
        event->accept();
        closeOwnerForm(this);
        return;
    }
    // Handled before the read-only test, so everything can be selected in a read-only field too.
    if (isCtrlA(key, shift)) {
        event->accept();
        selectAll();
        return;
    }
    // No tab character can be typed.
    if (key == Qt::Key_Tab && !(shift & (Qt::ControlModifier | Qt::AltModifier))) {
        event->accept();
        return;
    }
    // In a read-only field the style shortcuts change nothing here and go on to QTextEdit.
    if (!isReadOnly()) {
        if (isCtrlB(key, shift) || isCtrlI(key, shift) || isCtrlU(key, shift)) {
            event->accept();
            if (isCtrlB(key, shift))
                Bold();
            else if (isCtrlI(key, shift))
                Italics();
            else
                Underline();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void TRichEditTav::focusInEvent(QFocusEvent *event)
{
    QTextEdit::focusInEvent(event);
    if (m_focus.entering(event))
        DoEnter();
}

void TRichEditTav::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    if (m_focus.leaving(event))
        DoExit();
}
