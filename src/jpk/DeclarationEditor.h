#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class DeclarationClass;

// What the declaration editor does, without its widgets: the boxes' texts, the change rules
// that recompute the dependent boxes while the user types, and the acceptance that writes
// the edited boxes back into the declaration. Boxes are named by their number (P_39 is 39).
// Setting a box to a different text runs its rule at once, rules nest and run to their end;
// a rule that is running is not started again by its own box, and setting a box to the text
// it holds runs nothing, so every cascade settles.
class DeclarationEditor
{
public:
    DeclarationEditor(DeclarationClass &declaration, bool olderBoxSet);

    // Fills the boxes from the declaration in ascending order, each running its rule.
    void create();

    QString text(int box) const { return m_texts.value(box); }
    // Sets a box as typed by the user or by a rule.
    void setText(int box, const QString &text);
    // Called with the box whose text a rule or the filling changed, for the window to show.
    std::function<void(int box)> onTextChanged;

    // The boxes the user can type into; every other box only shows what the rules give.
    static bool isEditable(int box);
    // Every box of the editor, in the order of the form.
    static QList<int> boxes();
    // The refund terms of the radio group.
    QStringList refundTerms() const;
    bool olderBoxSet() const { return m_olderBoxSet; }

    // The value of box P_48: P_39 + the registers' input tax + P_44 … P_47.
    int computeP48() const;
    void setP59(bool ticked);

    struct Choices
    {
        bool confirmed = false;
        int refundItem = -1;
        bool p63 = false, p64 = false, p65 = false, p66 = false, p660 = false, p67 = false;
        QString ordzu;
    };
    enum class Result { Accepted, NeedsConfirmation, InvalidBox };
    // OK: without the confirmation nothing changes; a box that holds no whole amount from 0
    // to 2147483647 where the declaration needs one is named in invalidBox and nothing
    // changes; otherwise the boxes and choices are written into the declaration.
    Result accept(const Choices &choices, int *invalidBox = nullptr);
    // The text that tells the user why the box was refused.
    static QString invalidBoxText(int box);

private:
    int value(int box) const;
    void set(int box, int value);
    void runRule(int box);
    void ruleP48();
    void ruleP49();
    void ruleP50();
    void ruleP52();

    DeclarationClass &m_declaration;
    bool m_olderBoxSet;
    QHash<int, QString> m_texts;
    QSet<int> m_running;
};
