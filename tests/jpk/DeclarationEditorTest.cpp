/*
 * Tests the editor of a tax declaration, which shows the record's boxes as text and recalculates
 * the dependent ones as the user types. A test fills a record, calls create to load the boxes,
 * changes some with setText and then reads the texts or calls accept. The editor works on the
 * caller's record: most typed values reach it at accept, but the P_48 rule already updates P_51 in
 * it earlier. Two sample records cover the opposite cases, tax to pay and input tax in excess.
 */
#include <DeclarationClass.h>
#include <DeclarationEditor.h>

#include <gtest/gtest.h>

namespace {

// The first example record: output 1000, input 300, payable 700.
DeclarationClass payable(int p51 = 700)
{
    DeclarationClass d;
    d.setP38(1000);
    d.setP48(300);
    d.setP51(p51);
    return d;
}

// The second example record: input above output.
DeclarationClass excess()
{
    DeclarationClass d;
    d.setP38(300);
    d.setP48(1000);
    d.setP53(700);
    d.setP62(700);
    return d;
}

// The choices of a user who has ticked the confirmation and nothing else, which is the least that
// accept asks for.
DeclarationEditor::Choices confirmed()
{
    DeclarationEditor::Choices c;
    c.confirmed = true;
    return c;
}

} // namespace

TEST(DeclarationEditor, OpensWithTheDerivedBoxesOfTheRecord)
{
    // The record is opened once with the right P_51 and once with 0. Both must show 1000 - 300 =
    // 700.
    for (int p51 : {700, 0}) {
        DeclarationClass d = payable(p51);
        DeclarationEditor editor(d, false);
        editor.create();
        EXPECT_EQ(editor.text(48), QStringLiteral("300"));
        // Filling P_39 runs the P_48 rule, which recomputes P_51 even from a record's 0.
        EXPECT_EQ(editor.text(51), QStringLiteral("700"));
        for (int box : {49, 50, 52, 53, 54, 62})
            EXPECT_EQ(editor.text(box), QStringLiteral("0")) << box;
        // The record itself has been corrected by create, without any call to accept.
        EXPECT_EQ(d.getP51(), 700);
    }
    DeclarationClass d = excess();
    DeclarationEditor editor(d, false);
    editor.create();
    EXPECT_EQ(editor.text(51), QStringLiteral("0"));
    EXPECT_EQ(editor.text(53), QStringLiteral("700"));
    EXPECT_EQ(editor.text(62), QStringLiteral("700"));
    // An empty P_61 stays empty: the box did not change, so its rule did not run.
    EXPECT_TRUE(d.getP61().isEmpty());
}

TEST(DeclarationEditor, TypedBoxesCascadeAsTheFormSays)
{
    // Each case starts from a fresh record and lists what is typed, what the boxes then show and
    // what P_51 the record holds. In the first, P_48 becomes 300 + 150 = 450 and P_51 becomes 1000
    // - 450 = 550. With 100 in P_49, P_50 can take at most 700 - 100 = 600, so 900 is cut to that
    // and nothing is left to pay.
    const struct
    {
        const char *name;
        bool excessRecord;
        // A list of pairs and not a map, because the order of typing matters: P_49 changes the
        // limit for P_50, and it resets P_52.
        std::vector<std::pair<int, const char *>> typed;
        std::vector<std::pair<int, const char *>> shown;
        // Typing in P_39 changes the record's P_51 at once. P_49 and P_50 change just the box
        // shown, so the record keeps 700 in those cases.
        int recordP51;
    } cases[] = {
        {"P_39 adds to the input tax", false, {{39, "150"}}, {{48, "450"}, {51, "550"}}, 550},
        {"P_49 is clamped to the tax payable", false, {{49, "800"}}, {{49, "700"}, {51, "0"}}, 700},
        {"P_49 lowers the payable", false, {{49, "100"}}, {{51, "600"}}, 700},
        {"P_50 after P_49", false, {{49, "100"}, {50, "50"}}, {{50, "50"}, {51, "550"}}, 700},
        {"P_50 is clamped too", false, {{49, "100"}, {50, "900"}}, {{50, "600"}, {51, "0"}}, 700},
        {"P_49 without tax payable", true, {{49, "100"}}, {{49, "0"}, {51, "0"}}, 0},
        {"P_52 adds to the excess", true, {{52, "40"}}, {{53, "740"}, {62, "700"}}, 0},
        {"P_52 while tax is payable", false, {{52, "40"}}, {{52, "0"}, {53, "0"}}, 700},
        {"P_49 resets P_52", true, {{52, "40"}, {49, "5"}}, {{52, "0"}, {53, "700"}}, 0},
        {"a negative P_49", false, {{49, "-5"}}, {{49, "0"}, {51, "700"}}, 700},
        {"letters count as 0", false, {{39, "abc"}}, {{48, "300"}, {51, "700"}}, 700},
        {"-0 counts as 0", false, {{39, "-0"}}, {{48, "300"}}, 700},
        {"an overflow counts as 0", false, {{39, "2147483648"}}, {{48, "300"}}, 700},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DeclarationClass d = c.excessRecord ? excess() : payable();
        DeclarationEditor editor(d, false);
        editor.create();
        for (const auto &[box, text] : c.typed)
            editor.setText(box, QString::fromLatin1(text));
        for (const auto &[box, text] : c.shown)
            EXPECT_EQ(editor.text(box), QLatin1String(text)) << box;
        EXPECT_EQ(d.getP51(), c.recordP51);
        // The box may show 450 while the record still has 300, since the typed addition is not
        // mixed into the sum it started from.
        EXPECT_EQ(d.getP48(), c.excessRecord ? 1000 : 300) << "the registers' input tax stays";
    }
}

TEST(DeclarationEditor, OkWritesTheBoxesBackOnlyWhenConfirmed)
{
    DeclarationClass d = excess();
    DeclarationEditor editor(d, false);
    editor.create();
    editor.setText(52, QStringLiteral("40"));
    DeclarationEditor::Choices choices;
    choices.refundItem = 0;
    choices.p63 = true;
    choices.ordzu = QStringLiteral("Korekta omyłki");
    // Without the confirmation accept returns before it writes, so the boxes and choices set above
    // are not in the record yet.
    EXPECT_EQ(editor.accept(choices), DeclarationEditor::Result::NeedsConfirmation);
    EXPECT_EQ(d.getP52(), 0);
    EXPECT_FALSE(d.getP63());
    // The same editor can be accepted again. It has kept the typed 40, so nothing needs to be
    // entered twice.
    choices.confirmed = true;
    EXPECT_EQ(editor.accept(choices), DeclarationEditor::Result::Accepted);
    EXPECT_EQ(d.getP52(), 40);
    EXPECT_EQ(d.getP53(), 740);
    // The P_62 box stays at 700 when P_52 is typed. Accepting brings it to 740, equal to P_53
    // because P_54 is 0.
    EXPECT_EQ(d.getP62(), 740);
    EXPECT_TRUE(d.getP63());
    EXPECT_EQ(d.getOrdzu(), QStringLiteral("Korekta omyłki"));
    // With P_54 at 0 no refund term is recorded, whatever item is chosen.
    EXPECT_FALSE(d.getP540().isSet());
    EXPECT_FALSE(d.getP55());
}

// Bad text that counts as 0 in the live calculation is still refused at OK. An empty box and "-0"
// pass, and 2147483647, the largest 32-bit integer, passes while the next number does not. For
// P_49 and P_52 the rule has already replaced the text before accept looks at it.
TEST(DeclarationEditor, BoxesTheSchemaHoldsNonNegativeAreRefusedAtOk)
{
    const struct
    {
        int box;
        const char *text;
        bool refused;
    } cases[] = {
        {39, "-5", true},   {39, "1 000", true}, {39, "abc", true}, {39, "2147483648", true},
        {39, "12.5", true}, {39, "-0", false},   {39, "", false},   {39, "2147483647", false},
        {49, "-1", false}, // the P_49 rule puts it back to 0 at once
        {52, "x", false},  // the P_52 rule writes 0 over it at once
        {50, "7", false},
    };
    for (const auto &c : cases) {
        DeclarationClass d = payable();
        DeclarationEditor editor(d, false);
        editor.create();
        editor.setText(c.box, QString::fromLatin1(c.text));
        // Receives the number of the refused box, so the caller can point the user to it.
        int invalid = 0;
        const auto result = editor.accept(confirmed(), &invalid);
        EXPECT_EQ(result == DeclarationEditor::Result::InvalidBox, c.refused)
            << c.box << " " << c.text;
        if (c.refused) {
            EXPECT_EQ(invalid, c.box);
            EXPECT_EQ(d.getP39(), 0) << "nothing is written";
        }
    }
    EXPECT_TRUE(DeclarationEditor::invalidBoxText(39).contains(QStringLiteral("P_39")));
}

TEST(DeclarationEditor, RefundTermsOfTheTwoFormSets)
{
    DeclarationClass d;
    // The second argument picks the older set of forms, which offers four refund terms where the
    // newer one offers six.
    EXPECT_EQ(DeclarationEditor(d, true).refundTerms().size(), 4);
    EXPECT_EQ(DeclarationEditor(d, false).refundTerms().size(), 6);
    EXPECT_EQ(DeclarationEditor(d, false).refundTerms().first(), QStringLiteral("15 dni"));
    // The P_660 statement belongs to the newer forms.
    for (const bool older : {true, false}) {
        DeclarationClass record = payable();
        DeclarationEditor editor(record, older);
        editor.create();
        auto choices = confirmed();
        choices.p660 = true;
        ASSERT_EQ(editor.accept(choices), DeclarationEditor::Result::Accepted);
        // On the older forms the choice is dropped without an error: accept succeeds and P_660
        // stays unset.
        EXPECT_EQ(record.getP660().isSet(), !older);
    }
    EXPECT_TRUE(DeclarationEditor::isEditable(39));
    // These boxes come from the registers or from the rules, so the user cannot type in them.
    for (int box : {38, 48, 51, 53, 54, 60, 61, 62})
        EXPECT_FALSE(DeclarationEditor::isEditable(box)) << box;
}
