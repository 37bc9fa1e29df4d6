#pragma once

#include "Customcontrolslogic.h"

#include <QComboBox>

// What the family's combo boxes share: the ini text, focus colour, Esc and
// Enter, the database fill, and the rule that a choice made with the arrow or
// page keys, or picked from the open list, is taken over at once (leave step,
// then enter step), while a choice that follows typed letters waits for Enter
// or for leaving the field.
class TavComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString IniBlock READ IniBlock WRITE setIniBlock)
    Q_PROPERTY(QString IniRecord READ IniRecord WRITE setIniRecord)
    Q_PROPERTY(bool IniSupport READ IniSupport WRITE setIniSupport)

public:
    explicit TavComboBox(QWidget *parent = nullptr);
    TAV_INI_ACCESSORS

    // Appends the column's values of the statement's rows, trimmed; empty values
    // are skipped. The list is not cleared first. Nothing when the database is
    // not usable or the statement fails.
    void FillFromDatabase(const QString &sql, const QString &column);
    // Fills from the whole column of a table (names given by the program, never
    // by the user) in lower-case order, then selects the item equal to current
    // (letter case ignored), or the first item when the text stays empty.
    void FillFromDatabase(const QString &table, const QString &column, const QString &current);

    // Restores the text: an item equal to the stored text is selected; a stored
    // number selects that item before the old text is put back. Then the change
    // and leave steps run.
    void Load(IIniFiler *ini, const QString &section);
    void Save(IIniFiler *ini, const QString &section);

    virtual void DoEnter();
    virtual void DoExit();

    // True while the item list is open.
    bool DroppedDown() const;
    // Appends the texts as QComboBox::addItems does, in one step over the box's own item
    // model (TavComboItems).
    void addItems(const QStringList &texts);
    // All items, in order.
    QStringList itemTexts() const;
    // Shows a text: in an editable box any text, otherwise the matching item.
    void setShownText(const QString &text);

    void hidePopup() override;

Q_SIGNALS:
    void OnEnter();
    void OnExit();
    // The user changed the text or picked an item; also raised by Load.
    void OnChange();
    // The user picked an item from the list or with the arrow or page keys.
    void OnSelect();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // Key handling shared with the subclasses; true when the key was handled.
    bool handleFamilyKey(QKeyEvent *event);
    void watchUserEdits();
    // The user typed into the line edit.
    virtual void textEditedByUser();

private:
    TavFocusTracker m_focus;
    void itemActivated(int index);

    TavIniBinding m_ini;
    bool m_commitOnSelect = false;
};
