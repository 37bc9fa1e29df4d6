/*
 * Holds the declaration's boxes as texts and recalculates the dependent ones whenever one changes.
 * create loads the record, setText stores a text, reports it through onTextChanged and runs the
 * rule of that box, and a rule may set further boxes in turn. Some rules write to the record at
 * once, and accept checks the texts and copies the rest. The record's P_48 and P_51 serve as fixed
 * starting amounts during editing, so accept is the last step.
 */
#include "DeclarationEditor.h"

#include "DeclarationClass.h"

#include <Converter.h>

#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace {

// The boxes whose schema type holds no negative amount, among those the user or the record
// can change.
const int kNonNegative[] = {39, 49, 50, 52, 54, 60};

// Empty text passes, as the box is then simply not filled in. "12" passes; "-5", "1 000" and
// "2147483648" do not.
bool isWholeNonNegative(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    // Eighteen digits always fit a qlonglong, so the conversion cannot overflow and the upper
    // limit can be tested on the number itself.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!whole.match(trimmed).hasMatch())
        return false;
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    return ok && value >= 0 && value <= INT_MAX;
}

} // namespace

// Keeps a reference, so the declaration must outlive the editor.
DeclarationEditor::DeclarationEditor(DeclarationClass &declaration, bool olderBoxSet)
    : m_declaration(declaration)
    , m_olderBoxSet(olderBoxSet)
{}

QList<int> DeclarationEditor::boxes()
{
    QList<int> list;
    for (int box = 10; box <= 54; ++box)
        list << box;
    // 55 to 59 and 63 to 67 are yes/no boxes and have no text here.
    list << 60 << 61 << 62 << 68 << 69;
    return list;
}

bool DeclarationEditor::isEditable(int box)
{
    return box == 39 || box == 49 || box == 50 || box == 52;
}

QStringList DeclarationEditor::refundTerms() const
{
    if (m_olderBoxSet)
        return {QStringLiteral("25 dni - zwrot na rachunek VAT"),
                QStringLiteral("25 dni - art. 87 ust. 6 ustawy"), QStringLiteral("60 dni"),
                QStringLiteral("180 dni")};
    // The position in this list, or in the shorter one above, is the refundItem that accept turns
    // into a flag. Lists and switches must be changed together.
    return {QStringLiteral("15 dni"),
            QStringLiteral("25 dni - zwrot na rachunek VAT"),
            QStringLiteral("25 dni - art. 87 ust. 6 ustawy"),
            QStringLiteral("40 dni"),
            QStringLiteral("60 dni"),
            QStringLiteral("180 dni")};
}

int DeclarationEditor::value(int box) const
{
    return toIntOrZero(m_texts.value(box));
}

void DeclarationEditor::set(int box, int v)
{
    setText(box, QString::number(v));
}

void DeclarationEditor::setText(int box, const QString &text)
{
    // Stops on an unchanged text, which ends chains of rules and lets a listener write the same
    // text back without harm.
    if (m_texts.value(box) == text)
        return;
    m_texts.insert(box, text);
    if (onTextChanged)
        onTextChanged(box);
    // A rule may correct its own box: the new text is stored and reported, but the rule does not
    // start again inside itself. Rules of other boxes still run.
    if (m_running.contains(box))
        return;
    m_running.insert(box);
    runRule(box);
    m_running.remove(box);
}

void DeclarationEditor::runRule(int box)
{
    switch (box) {
    // A change in any of these boxes gives a new P_48, whose own rule then works out the boxes
    // from 49 on.
    case 39:
    case 44:
    case 45:
    case 46:
    case 47:
        set(48, computeP48());
        break;
    case 48:
        ruleP48();
        break;
    case 49:
        ruleP49();
        break;
    case 50:
        ruleP50();
        break;
    case 52:
        ruleP52();
        break;
    // The refund cannot exceed the surplus: with P_53 at 300, an entry of 500 becomes 300.
    case 54:
        set(54, std::min(value(54), value(53)));
        break;
    case 60:
        m_declaration.setP60(value(60));
        break;
    case 61:
        // Stored as the number read from the text, so "012" arrives as "12".
        m_declaration.setP61(QString::number(value(61)));
        break;
    case 62:
        m_declaration.setP62(value(62));
        break;
    default:
        break;
    }
}

int DeclarationEditor::computeP48() const
{
    // Starts from the record's P_48 and not from the text of box 48; otherwise every recalculation
    // would add the other boxes once more.
    return value(39) + m_declaration.getP48() + value(44) + value(45) + value(46) + value(47);
}

// A new P_48 makes earlier reductions and refunds void, so they go back to 0. With P_38 at 1000
// and P_48 at 700, 300 is payable and P_53 is 0; with the two swapped, P_51 is 0 and P_53 is 300.
void DeclarationEditor::ruleP48()
{
    set(49, 0);
    set(50, 0);
    // Comes after the resets of 49 and 50, because their rules write box 51 from the old amount in
    // the record.
    const int payable = std::max(value(38) - value(48), 0);
    set(51, payable);
    // Keeps the unreduced amount, from which the rules of 49 and 50 subtract each time, so
    // repeated edits do not add up.
    m_declaration.setP51(payable);
    set(52, 0);
    set(53, std::max(value(48) - value(38), 0));
    set(54, 0);
    set(62, std::max(value(53) - value(54), 0));
}

void DeclarationEditor::ruleP49()
{
    // The reduction is limited to the amount due. With P_38 at 1000 and P_48 at 700, an entry of
    // 500 becomes 300 and P_51 drops to 0. The later boxes 50 and 52 start over.
    const int d = value(38) - value(48);
    if (d <= 0) {
        set(49, 0);
    } else {
        set(49, std::max(std::min(value(49), d), 0));
        set(51, std::max(m_declaration.getP51() - value(49), 0));
    }
    set(50, 0);
    set(52, 0);
}

void DeclarationEditor::ruleP50()
{
    // Limited to what P_49 leaves: with 300 due and 100 in P_49, an entry of 250 becomes 200 and
    // P_51 becomes 0.
    const int d = value(38) - value(48) - value(49);
    if (d <= 0) {
        set(50, 0);
    } else {
        set(50, std::max(std::min(value(50), d), 0));
        set(51, std::max(m_declaration.getP51() - value(49) - value(50), 0));
    }
    set(52, 0);
}

void DeclarationEditor::ruleP52()
{
    // Allowed only when nothing is payable. With P_38 at 700, P_48 at 1000 and 50 entered here,
    // P_53 becomes 350; the refund is cleared because its limit has moved.
    if (value(51) != 0) {
        set(52, 0);
    } else {
        set(52, std::max(value(52), 0));
        set(53, std::max(std::max(value(48) - value(38), 0) + value(52), 0));
    }
    set(54, 0);
}

void DeclarationEditor::setP59(bool ticked)
{
    m_declaration.setP59(ticked);
}

void DeclarationEditor::create()
{
    const DeclarationClass &d = m_declaration;
    // Entry 0 is box 10, and the entries must follow the box numbers without a gap. Loading in
    // ascending order matters too: the rule of 48 clears 49, 50, 52 and 54, so their values have
    // to come after it.
    const std::int32_t values[]
        = {d.getP10(), d.getP11(), d.getP12(), d.getP13(), d.getP14(), d.getP15(), d.getP16(),
           d.getP17(), d.getP18(), d.getP19(), d.getP20(), d.getP21(), d.getP22(), d.getP23(),
           d.getP24(), d.getP25(), d.getP26(), d.getP27(), d.getP28(), d.getP29(), d.getP30(),
           d.getP31(), d.getP32(), d.getP33(), d.getP34(), d.getP35(), d.getP36(), d.getP37(),
           d.getP38(), d.getP39(), d.getP40(), d.getP41(), d.getP42(), d.getP43(), d.getP44(),
           d.getP45(), d.getP46(), d.getP47(), d.getP48(), d.getP49(), d.getP50(), d.getP51(),
           d.getP52(), d.getP53(), d.getP54()};
    // Each value is read as the box is reached: the rules of earlier boxes write P_51 and
    // P_62 into the record on the way.
    for (int box = 10; box <= 54; ++box) {
        std::int32_t v = values[box - 10];
        if (box == 51)
            v = m_declaration.getP51();
        set(box, v);
    }
    set(60, m_declaration.getP60());
    // An empty text equals the missing entry, so no rule runs and the record keeps its empty text
    // instead of getting "0".
    setText(61, m_declaration.getP61());
    set(62, m_declaration.getP62());
    set(68, m_declaration.getP68());
    set(69, m_declaration.getP69());
}

QString DeclarationEditor::invalidBoxText(int box)
{
    return QStringLiteral("Pole P_%1 musi zawierać kwotę w pełnych złotych od 0 do 2147483647 "
                          "(same cyfry, bez spacji).")
        .arg(box);
}

DeclarationEditor::Result DeclarationEditor::accept(const Choices &choices, int *invalidBox)
{
    // Both refusals come before the first write below, so a refused call changes nothing in the
    // record.
    if (!choices.confirmed)
        return Result::NeedsConfirmation;
    for (int box : kNonNegative) {
        if (!isWholeNonNegative(m_texts.value(box))) {
            // The caller may pass null if it does not need the box number; the first invalid box
            // ends the check.
            if (invalidBox)
                *invalidBox = box;
            return Result::InvalidBox;
        }
    }
    // Boxes 60 and 61 are not copied here, as their rules have already written them to the record.
    DeclarationClass &d = m_declaration;
    d.setP39(value(39));
    d.setP44(value(44));
    d.setP45(value(45));
    d.setP46(value(46));
    d.setP47(value(47));
    d.setP48(value(48));
    d.setP49(value(49));
    d.setP50(value(50));
    d.setP51(value(51));
    d.setP52(value(52));
    d.setP53(value(53));
    d.setP54(value(54));
    // A refund term counts only with a refund above 0, and a negative refundItem means none was
    // chosen.
    if (d.getP54() > 0 && choices.refundItem >= 0) {
        if (m_olderBoxSet) {
            switch (choices.refundItem) {
            case 0:
                d.setP55(true);
                break;
            case 1:
                d.setP56(true);
                break;
            case 2:
                d.setP57(true);
                break;
            case 3:
                d.setP58(true);
                break;
            default:
                break;
            }
        } else {
            // The longer list has 15 days first and 40 days fourth, so the same position means
            // another box: 0 is P_540 here but P_55 above.
            switch (choices.refundItem) {
            case 0:
                d.setP540(true);
                break;
            case 1:
                d.setP55(true);
                break;
            case 2:
                d.setP56(true);
                break;
            case 3:
                d.setP560(true);
                break;
            case 4:
                d.setP57(true);
                break;
            case 5:
                d.setP58(true);
                break;
            default:
                break;
            }
        }
    }
    // Worked out again because the rule of box 54 does not update box 62: a surplus of 300 with a
    // refund of 100 leaves 200.
    d.setP62(std::max(d.getP53() - d.getP54(), 0));
    d.setP63(choices.p63);
    d.setP64(choices.p64);
    d.setP65(choices.p65);
    d.setP66(choices.p66);
    // The statement exists on the forms of 2022 and later only.
    if (!m_olderBoxSet && choices.p660)
        d.setP660(true);
    d.setP67(choices.p67);
    d.setP38(value(38));
    d.setOrdzu(choices.ordzu);
    return Result::Accepted;
}
