/*
 * Keeps the values of one VAT declaration between the code that fills them, the editor that
 * completes them and the writer that outputs them. The class only stores: it checks no ranges and
 * derives no box from another, as those rules sit in DeclarationEditor. That editor works on a
 * reference to one object, writes some boxes while the user types and the others when the
 * declaration is accepted. Most yes/no boxes are plain booleans, while three use DeclarationFlag
 * to remember whether they were set at all.
 */
#pragma once

#include <QString>

#include <cstdint>

// A yes/no box of the declaration forms of 2022 and later: the writer leaves out a flag that
// was never set, and tells it apart from one set to false.
class DeclarationFlag
{
public:
    // A default flag is unset and reads false.
    DeclarationFlag() = default;
    // Giving a value, even false, marks the flag as set. The constructor is explicit so that a
    // plain bool does not turn into a set flag by accident.
    explicit DeclarationFlag(bool value)
        : m_value(value)
        , m_set(true)
    {}
    bool isSet() const { return m_set; }
    // Also false for a flag that was never set, so isSet has to be asked where the difference
    // matters.
    bool value() const { return m_value; }
    // Compares both members, so an unset flag is not equal to one set to false.
    bool operator==(const DeclarationFlag &) const = default;

private:
    bool m_value = false;
    // Turned on by the constructor with a value only; going back to unset means assigning a
    // default flag.
    bool m_set = false;
};

// The boxes of the VAT declaration part ("Deklaracja") of a JPK_V7M or JPK_V7K file: whole
// złoty amounts, yes/no boxes and the two texts. Filled from the registers by the writer,
// completed in the declaration editor, written by the writer; it lives for one generation.
class DeclarationClass
{
public:
    // A new object has zero amounts, false boxes, unset flags and empty texts.
    DeclarationClass() = default;

    // The amounts are plain integers, so a getter cannot tell a box that was never filled from one
    // filled with 0.
    std::int32_t getP10() const { return P_10; }
    std::int32_t getP11() const { return P_11; }
    std::int32_t getP12() const { return P_12; }
    std::int32_t getP13() const { return P_13; }
    std::int32_t getP14() const { return P_14; }
    std::int32_t getP15() const { return P_15; }
    std::int32_t getP16() const { return P_16; }
    std::int32_t getP17() const { return P_17; }
    std::int32_t getP18() const { return P_18; }
    std::int32_t getP19() const { return P_19; }
    std::int32_t getP20() const { return P_20; }
    std::int32_t getP21() const { return P_21; }
    std::int32_t getP22() const { return P_22; }
    std::int32_t getP23() const { return P_23; }
    std::int32_t getP24() const { return P_24; }
    // P_25 and P_26 have no setter and therefore read 0; the same holds for P_33 to P_36.
    std::int32_t getP25() const { return P_25; }
    std::int32_t getP26() const { return P_26; }
    std::int32_t getP27() const { return P_27; }
    std::int32_t getP28() const { return P_28; }
    std::int32_t getP29() const { return P_29; }
    std::int32_t getP30() const { return P_30; }
    std::int32_t getP31() const { return P_31; }
    std::int32_t getP32() const { return P_32; }
    std::int32_t getP33() const { return P_33; }
    std::int32_t getP34() const { return P_34; }
    std::int32_t getP35() const { return P_35; }
    std::int32_t getP36() const { return P_36; }
    std::int32_t getP37() const { return P_37; }
    std::int32_t getP38() const { return P_38; }
    std::int32_t getP39() const { return P_39; }
    std::int32_t getP40() const { return P_40; }
    std::int32_t getP41() const { return P_41; }
    std::int32_t getP42() const { return P_42; }
    std::int32_t getP43() const { return P_43; }
    std::int32_t getP44() const { return P_44; }
    std::int32_t getP45() const { return P_45; }
    std::int32_t getP46() const { return P_46; }
    std::int32_t getP47() const { return P_47; }
    // DeclarationEditor::computeP48 adds the boxes 39 and 44 to 47 to this value, so it must not
    // take in a new total while the editor is still recalculating.
    std::int32_t getP48() const { return P_48; }
    std::int32_t getP49() const { return P_49; }
    std::int32_t getP50() const { return P_50; }
    // While the declaration is being edited this is the amount due before P_49 and P_50 are taken
    // off; accept replaces it with the final amount.
    std::int32_t getP51() const { return P_51; }
    std::int32_t getP52() const { return P_52; }
    std::int32_t getP53() const { return P_53; }
    std::int32_t getP54() const { return P_54; }
    // Returns the whole flag and not a bool, so the caller can see whether it was set.
    DeclarationFlag getP540() const { return P_540; }
    // Has no unset state: false means either never touched or set to false.
    bool getP55() const { return P_55; }
    bool getP56() const { return P_56; }
    DeclarationFlag getP560() const { return P_560; }
    bool getP57() const { return P_57; }
    bool getP58() const { return P_58; }
    bool getP59() const { return P_59; }
    std::int32_t getP60() const { return P_60; }
    // A text, although the editor stores a whole number in it; it stays empty until something is
    // entered.
    QString getP61() const { return P_61; }
    std::int32_t getP62() const { return P_62; }
    bool getP63() const { return P_63; }
    bool getP64() const { return P_64; }
    bool getP65() const { return P_65; }
    bool getP66() const { return P_66; }
    DeclarationFlag getP660() const { return P_660; }
    bool getP67() const { return P_67; }
    std::int32_t getP68() const { return P_68; }
    std::int32_t getP69() const { return P_69; }
    QString getOrdzu() const { return P_ORDZU; }

    void setP10(std::int32_t v) { P_10 = v; }
    void setP11(std::int32_t v) { P_11 = v; }
    void setP12(std::int32_t v) { P_12 = v; }
    void setP13(std::int32_t v) { P_13 = v; }
    void setP14(std::int32_t v) { P_14 = v; }
    void setP15(std::int32_t v) { P_15 = v; }
    void setP16(std::int32_t v) { P_16 = v; }
    void setP17(std::int32_t v) { P_17 = v; }
    void setP18(std::int32_t v) { P_18 = v; }
    void setP19(std::int32_t v) { P_19 = v; }
    void setP20(std::int32_t v) { P_20 = v; }
    void setP21(std::int32_t v) { P_21 = v; }
    void setP22(std::int32_t v) { P_22 = v; }
    void setP23(std::int32_t v) { P_23 = v; }
    void setP24(std::int32_t v) { P_24 = v; }
    void setP27(std::int32_t v) { P_27 = v; }
    void setP28(std::int32_t v) { P_28 = v; }
    void setP29(std::int32_t v) { P_29 = v; }
    void setP30(std::int32_t v) { P_30 = v; }
    void setP31(std::int32_t v) { P_31 = v; }
    void setP32(std::int32_t v) { P_32 = v; }
    void setP37(std::int32_t v) { P_37 = v; }
    void setP38(std::int32_t v) { P_38 = v; }
    void setP39(std::int32_t v) { P_39 = v; }
    void setP40(std::int32_t v) { P_40 = v; }
    void setP41(std::int32_t v) { P_41 = v; }
    void setP42(std::int32_t v) { P_42 = v; }
    void setP43(std::int32_t v) { P_43 = v; }
    void setP44(std::int32_t v) { P_44 = v; }
    void setP45(std::int32_t v) { P_45 = v; }
    void setP46(std::int32_t v) { P_46 = v; }
    void setP47(std::int32_t v) { P_47 = v; }
    // The editor calls this in accept only, after its last recalculation.
    void setP48(std::int32_t v) { P_48 = v; }
    void setP49(std::int32_t v) { P_49 = v; }
    void setP50(std::int32_t v) { P_50 = v; }
    // Called by the editor's P_48 rule with the amount due before reductions, and by accept with
    // the reduced amount.
    void setP51(std::int32_t v) { P_51 = v; }
    void setP52(std::int32_t v) { P_52 = v; }
    void setP53(std::int32_t v) { P_53 = v; }
    void setP54(std::int32_t v) { P_54 = v; }
    // Passing false still marks the flag as set. To keep it unset, do not call the setter; the
    // editor calls it with true only.
    void setP540(bool v) { P_540 = DeclarationFlag(v); }
    void setP55(bool v) { P_55 = v; }
    void setP56(bool v) { P_56 = v; }
    // Marks the flag as set for either value, as setP540 does.
    void setP560(bool v) { P_560 = DeclarationFlag(v); }
    void setP57(bool v) { P_57 = v; }
    void setP58(bool v) { P_58 = v; }
    // The editor passes this box on at once, without waiting for accept.
    void setP59(bool v) { P_59 = v; }
    void setP60(std::int32_t v) { P_60 = v; }
    // Takes the text as it is; the conversion to a number and back happens in the editor.
    void setP61(const QString &v) { P_61 = v; }
    // Written on each change of box 62 in the editor, and once more in accept as P_53 less P_54.
    void setP62(std::int32_t v) { P_62 = v; }
    void setP63(bool v) { P_63 = v; }
    void setP64(bool v) { P_64 = v; }
    void setP65(bool v) { P_65 = v; }
    void setP66(bool v) { P_66 = v; }
    // The P_660 statement of the 2022 and later forms, ticked in the declaration editor.
    void setP660(bool v) { P_660 = DeclarationFlag(v); }
    void setP67(bool v) { P_67 = v; }
    void setP68(std::int32_t v) { P_68 = v; }
    void setP69(std::int32_t v) { P_69 = v; }
    // Stores the text unchanged; accept hands it over without checking it.
    void setOrdzu(const QString &v) { P_ORDZU = v; }

private:
    // The initial zeros matter: create copies every one of these boxes into the editor, whether or
    // not it was filled.
    std::int32_t P_10 = 0, P_11 = 0, P_12 = 0, P_13 = 0, P_14 = 0, P_15 = 0, P_16 = 0, P_17 = 0,
                 P_18 = 0, P_19 = 0, P_20 = 0, P_21 = 0, P_22 = 0, P_23 = 0, P_24 = 0, P_25 = 0,
                 P_26 = 0, P_27 = 0, P_28 = 0, P_29 = 0, P_30 = 0, P_31 = 0, P_32 = 0, P_33 = 0,
                 P_34 = 0, P_35 = 0, P_36 = 0, P_37 = 0, P_38 = 0, P_39 = 0, P_40 = 0, P_41 = 0,
                 P_42 = 0, P_43 = 0, P_44 = 0, P_45 = 0, P_46 = 0, P_47 = 0, P_48 = 0, P_49 = 0,
                 P_50 = 0, P_51 = 0, P_52 = 0, P_53 = 0, P_54 = 0;
    // Starts unset, unlike the plain booleans below, which start as false.
    DeclarationFlag P_540;
    bool P_55 = false;
    bool P_56 = false;
    DeclarationFlag P_560;
    bool P_57 = false;
    bool P_58 = false;
    bool P_59 = false;
    std::int32_t P_60 = 0;
    QString P_61;
    std::int32_t P_62 = 0;
    bool P_63 = false;
    bool P_64 = false;
    bool P_65 = false;
    bool P_66 = false;
    DeclarationFlag P_660;
    bool P_67 = false;
    std::int32_t P_68 = 0;
    std::int32_t P_69 = 0;
    QString P_ORDZU;
};
