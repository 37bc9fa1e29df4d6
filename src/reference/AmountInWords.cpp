// Amounts in words for the "Słownie" line of the printouts, in the six document
// languages. Each language follows its own grammar: Polish, Czech and Slovak
// choose the form of thousand, million, billion by the number before it; German
// writes everything below a million as one word; Slovak writes every group
// below a million as one word; French has its own rules for 21..99, "cent(s)",
// "mille" and "quatre-vingt(s)".
#include "Dictionary.h"

#include <Converter.h>

#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace {

using Words = std::array<const char16_t *, 10>;

// Largest integer part that is spelled: fifteen digits, more than a document's
// NUMERIC(18,4) amounts can hold.
constexpr std::int64_t maxSpelledInteger = 999'999'999'999'999LL;

// Scales 10^3, 10^6, 10^9 and 10^12, the lowest first.
constexpr int scaleCount = 4;
constexpr std::array<std::int64_t, scaleCount> scaleValues
    = {1'000LL, 1'000'000LL, 1'000'000'000LL, 1'000'000'000'000LL};

QString word(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// The three digits of the group of one scale (0 = units, 1 = thousands ...).
int groupOf(std::int64_t n, int scale)
{
    // Drops the lower groups by division and keeps three digits of the rest: for n = 1 234 567,
    // scale 1 gives 1234 % 1000 = 234 and scale 2 gives 1. n must not be negative, or the group
    // could not index the word tables; the sign travels apart, in Amount.
    std::int64_t divisor = 1;
    for (int i = 0; i < scale; ++i)
        divisor *= 1000;
    return int((n / divisor) % 1000);
}

// Grammatical number of a noun after a count in Polish and Czech: 0 the singular
// (exactly one), 1 the plural of 2..4 (not 12..14), 2 the genitive plural.
int slavicForm(int v)
{
    // Apart from exactly 1, the last two digits decide: 22 gives form 1, but 12 and 112 give 2
    // because their tens digit is 1. 21 and 101 also give 2, since only the number 1 itself is
    // singular.
    if (v == 1)
        return 0;
    const int last = v % 10;
    const int tens = (v / 10) % 10;
    if (last >= 2 && last <= 4 && tens != 1)
        return 1;
    return 2;
}

// ---------------------------------------------------------------- Polish

const Words plUnits = {u"",     u"jeden", u"dwa",    u"trzy",  u"cztery",
                       u"pięć", u"sześć", u"siedem", u"osiem", u"dziewięć"};
// Indexed by the last digit, so entry 0 is ten and entry 9 nineteen; the teens tables of the other
// languages have the same layout.
const Words plTeens
    = {u"dziesięć",   u"jedenaście", u"dwanaście",    u"trzynaście",  u"czternaście",
       u"piętnaście", u"szesnaście", u"siedemnaście", u"osiemnaście", u"dziewiętnaście"};
const Words plTens = {u"",
                      u"",
                      u"dwadzieścia",
                      u"trzydzieści",
                      u"czterdzieści",
                      u"pięćdziesiąt",
                      u"sześćdziesiąt",
                      u"siedemdziesiąt",
                      u"osiemdziesiąt",
                      u"dziewięćdziesiąt"};
const Words plHundreds = {u"",        u"sto",      u"dwieście",  u"trzysta",  u"czterysta",
                          u"pięćset", u"sześćset", u"siedemset", u"osiemset", u"dziewięćset"};
// The row is the scale less one and the column is the result of slavicForm, so the order of the
// forms matters: tysiąc after 1, tysiące after 2, tysięcy after 5.
const std::array<std::array<const char16_t *, 3>, scaleCount> plScales = {{
    {u"tysiąc", u"tysiące", u"tysięcy"},
    {u"milion", u"miliony", u"milionów"},
    {u"miliard", u"miliardy", u"miliardów"},
    {u"bilion", u"biliony", u"bilionów"},
}};

// Hundreds, tens and units as separate words (Polish, Czech, English share this).
void appendGroup(QStringList &out, int v, const Words &hundreds, const Words &tens,
                 const Words &teens, const Words &units)
{
    // A zero digit adds nothing, and a zero group leaves the list as it was. In Polish 342 gives
    // trzysta, czterdzieści, dwa.
    const int h = v / 100;
    const int t = (v / 10) % 10;
    const int u = v % 10;
    if (h > 0)
        out << word(hundreds[size_t(h)]);
    // A tens digit of 1 takes the last digit with it into one word, so the units step must be
    // skipped; otherwise 15 would come out as piętnaście pięć.
    if (t == 1) {
        out << word(teens[size_t(u)]);
        return;
    }
    if (t > 1)
        out << word(tens[size_t(t)]);
    if (u > 0)
        out << word(units[size_t(u)]);
}

// Goes from the highest scale down and skips an empty group together with its scale word, so 2 000
// 015 gives dwa miliony piętnaście. The units group has no scale word and therefore follows the
// loop. Zero yields an empty list, which integerWords prevents.
QStringList polishWords(std::int64_t n)
{
    QStringList out;
    for (int scale = scaleCount; scale >= 1; --scale) {
        const int v = groupOf(n, scale);
        if (v == 0)
            continue;
        appendGroup(out, v, plHundreds, plTens, plTeens, plUnits);
        out << word(plScales[size_t(scale - 1)][size_t(slavicForm(v))]);
    }
    appendGroup(out, groupOf(n, 0), plHundreds, plTens, plTeens, plUnits);
    return out;
}

// ---------------------------------------------------------------- English

const Words enUnits
    = {u"", u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine"};
const Words enTeens = {u"ten",     u"eleven",  u"twelve",    u"thirteen", u"fourteen",
                       u"fifteen", u"sixteen", u"seventeen", u"eighteen", u"nineteen"};
const Words enTens = {u"",      u"",      u"twenty",  u"thirty", u"forty",
                      u"fifty", u"sixty", u"seventy", u"eighty", u"ninety"};
const std::array<const char16_t *, scaleCount> enScales
    = {u"thousand", u"million", u"billion", u"trillion"};

void appendEnglishGroup(QStringList &out, int v)
{
    const int h = v / 100;
    const int r = v % 100;
    if (h > 0)
        out << word(enUnits[size_t(h)]) << QStringLiteral("hundred");
    // Tens and units form one hyphenated word, which appendGroup could not give: 342 becomes
    // three, hundred, forty-two.
    if (r >= 20) {
        QString tens = word(enTens[size_t(r / 10)]);
        if (r % 10 > 0)
            tens += QLatin1Char('-') + word(enUnits[size_t(r % 10)]);
        out << tens;
    } else if (r >= 10) {
        out << word(enTeens[size_t(r - 10)]);
    } else if (r > 0) {
        out << word(enUnits[size_t(r)]);
    }
}

QStringList englishWords(std::int64_t n)
{
    QStringList out;
    for (int scale = scaleCount; scale >= 1; --scale) {
        const int v = groupOf(n, scale);
        if (v == 0)
            continue;
        appendEnglishGroup(out, v);
        out << word(enScales[size_t(scale - 1)]);
    }
    appendEnglishGroup(out, groupOf(n, 0));
    return out;
}

// ---------------------------------------------------------------- German

const Words deUnits
    = {u"", u"ein", u"zwei", u"drei", u"vier", u"fünf", u"sechs", u"sieben", u"acht", u"neun"};
const Words deTeens = {u"zehn",     u"elf",      u"zwölf",    u"dreizehn", u"vierzehn",
                       u"fünfzehn", u"sechzehn", u"siebzehn", u"achtzehn", u"neunzehn"};
const Words deTens = {u"",        u"",        u"zwanzig", u"dreißig", u"vierzig",
                      u"fünfzig", u"sechzig", u"siebzig", u"achtzig", u"neunzig"};
// Million and above are nouns: written apart, capitalised, singular with "eine".
const std::array<std::array<const char16_t *, 2>, scaleCount> deScales = {{
    {u"tausend", u"tausend"},
    {u"Million", u"Millionen"},
    {u"Milliarde", u"Milliarden"},
    {u"Billion", u"Billionen"},
}};

// One compound word for 1..999. A final 1 is "eins" when nothing is joined
// after it (101 = einhunderteins); before "tausend" it stays "ein".
QString germanGroup(int v, bool standsAlone)
{
    const int h = v / 100;
    const int r = v % 100;
    QString s;
    if (h > 0)
        s += word(deUnits[size_t(h)]) + QStringLiteral("hundert");
    // Only a remainder of exactly 1 depends on standsAlone: 101 ends in eins, while 101 000 needs
    // einhunderteintausend. In 21 the one comes from deUnits as ein, giving einundzwanzig.
    if (r == 1)
        s += standsAlone ? QStringLiteral("eins") : QStringLiteral("ein");
    else if (r >= 2 && r < 10)
        s += word(deUnits[size_t(r)]);
    else if (r >= 10 && r < 20)
        s += word(deTeens[size_t(r - 10)]);
    else if (r >= 20) {
        if (r % 10 > 0)
            s += word(deUnits[size_t(r % 10)]) + QStringLiteral("und");
        s += word(deTens[size_t(r / 10)]);
    }
    return s;
}

QStringList germanWords(std::int64_t n)
{
    QStringList out;
    // Stops at scale 2, since thousands and units are merged into one word below.
    for (int scale = scaleCount; scale >= 2; --scale) {
        const int v = groupOf(n, scale);
        if (v == 0)
            continue;
        const auto &forms = deScales[size_t(scale - 1)];
        // A single million or more takes eine, which germanGroup does not produce: 1 000 000 gives
        // eine Million, 2 000 000 zwei Millionen.
        if (v == 1)
            out << QStringLiteral("eine") << word(forms[0]);
        else
            out << germanGroup(v, true) << word(forms[1]);
    }
    const int thousands = groupOf(n, 1);
    const int units = groupOf(n, 0);
    // Thousands and units collect in one string and enter the list as one element, so that the
    // final join puts no blank between them: 1001 gives eintausendeins. For full millions the tail
    // stays empty and is left out, as an empty element would leave a stray blank.
    QString tail;
    if (thousands > 0)
        tail += germanGroup(thousands, false) + word(deScales[0][0]);
    if (units > 0)
        tail += germanGroup(units, true);
    if (!tail.isEmpty())
        out << tail;
    return out;
}

// ---------------------------------------------------------------- Czech

const Words csUnits
    = {u"", u"jedna", u"dva", u"tři", u"čtyři", u"pět", u"šest", u"sedm", u"osm", u"devět"};
const Words csTeens = {u"deset",   u"jedenáct", u"dvanáct",  u"třináct", u"čtrnáct",
                       u"patnáct", u"šestnáct", u"sedmnáct", u"osmnáct", u"devatenáct"};
const Words csTens = {u"",        u"",        u"dvacet",    u"třicet",   u"čtyřicet",
                      u"padesát", u"šedesát", u"sedmdesát", u"osmdesát", u"devadesát"};
const Words csHundreds = {u"",        u"sto",      u"dvě stě",  u"tři sta", u"čtyři sta",
                          u"pět set", u"šest set", u"sedm set", u"osm set", u"devět set"};
const std::array<std::array<const char16_t *, 3>, scaleCount> csScales = {{
    {u"tisíc", u"tisíce", u"tisíc"},
    {u"milion", u"miliony", u"milionů"},
    {u"miliarda", u"miliardy", u"miliard"},
    {u"bilion", u"biliony", u"bilionů"},
}};
// "miliarda" is feminine: jedna miliarda, dvě miliardy; the others masculine.
constexpr std::array<bool, scaleCount> csFeminine = {false, false, true, false};

QStringList czechWords(std::int64_t n)
{
    QStringList out;
    for (int scale = scaleCount; scale >= 1; --scale) {
        const int v = groupOf(n, scale);
        if (v == 0)
            continue;
        const bool feminine = csFeminine[size_t(scale - 1)];
        // 1 is handled apart because csUnits holds the feminine jedna, while thousand, million and
        // billion need jeden: 1000 gives jeden tisíc, 10^9 gives jedna miliarda.
        if (v == 1) {
            out << (feminine ? QStringLiteral("jedna") : QStringLiteral("jeden"));
        } else {
            // The group is built in its own list so that its last word can be swapped. With a last
            // digit of 2 and a tens digit other than 1, that word is the unit dva; for 12 it would
            // be dvanáct, which must stay.
            QStringList group;
            appendGroup(group, v, csHundreds, csTens, csTeens, csUnits);
            // Two before a feminine noun is "dvě" (dvě miliardy, dvacet dvě miliardy).
            if (feminine && v % 10 == 2 && (v / 10) % 10 != 1)
                group.last() = QStringLiteral("dvě");
            out << group;
        }
        out << word(csScales[size_t(scale - 1)][size_t(slavicForm(v))]);
    }
    appendGroup(out, groupOf(n, 0), csHundreds, csTens, csTeens, csUnits);
    return out;
}

// ---------------------------------------------------------------- Slovak

const Words skUnits
    = {u"", u"jeden", u"dva", u"tri", u"štyri", u"päť", u"šesť", u"sedem", u"osem", u"deväť"};
const Words skTeens = {u"desať",   u"jedenásť", u"dvanásť",   u"trinásť",  u"štrnásť",
                       u"pätnásť", u"šestnásť", u"sedemnásť", u"osemnásť", u"devätnásť"};
const Words skTens = {u"",          u"",           u"dvadsať",     u"tridsať",    u"štyridsať",
                      u"päťdesiat", u"šesťdesiat", u"sedemdesiat", u"osemdesiat", u"deväťdesiat"};
const Words skHundreds = {u"",       u"sto",     u"dvesto",   u"tristo",  u"štyristo",
                          u"päťsto", u"šesťsto", u"sedemsto", u"osemsto", u"deväťsto"};
// Singular, 2..4, 5 and more (compound numerals such as 21 or 22 take the last).
const std::array<std::array<const char16_t *, 3>, 3> skScales = {{
    {u"milión", u"milióny", u"miliónov"},
    {u"miliarda", u"miliardy", u"miliárd"},
    {u"bilión", u"bilióny", u"biliónov"},
}};

// Slovak writes a cardinal below a million as one word (stodvadsaťpäť).
QString slovakGroup(int v)
{
    // Uses the shared splitting, then joins without blanks: 342 gives tristo, štyridsať, dva and
    // so tristoštyridsaťdva.
    QStringList parts;
    appendGroup(parts, v, skHundreds, skTens, skTeens, skUnits);
    return parts.join(QString());
}

QStringList slovakWords(std::int64_t n)
{
    QStringList out;
    for (int scale = scaleCount; scale >= 2; --scale) {
        const int v = groupOf(n, scale);
        if (v == 0)
            continue;
        const bool feminine = scale == 3; // miliarda
        // Compares the whole group, not its last digit as slavicForm does: 3 gives milióny, but 22
        // and 103 give miliónov.
        const int form = v == 1 ? 0 : (v <= 4 ? 1 : 2);
        if (v == 1)
            out << (feminine ? QStringLiteral("jedna") : QStringLiteral("jeden"));
        else if (v == 2)
            out << (feminine ? QStringLiteral("dve") : QStringLiteral("dva"));
        else
            out << slovakGroup(v);
        out << word(skScales[size_t(scale - 2)][size_t(form)]);
    }
    const int thousands = groupOf(n, 1);
    const int units = groupOf(n, 0);
    QString tail;
    // 1000 is just tisíc, and 2000 takes dve where slovakGroup would give dva. Larger counts are
    // joined as they are: 5020 gives päťtisícdvadsať.
    if (thousands == 1)
        tail += QStringLiteral("tisíc");
    else if (thousands == 2)
        tail += QStringLiteral("dvetisíc");
    else if (thousands > 0)
        tail += slovakGroup(thousands) + QStringLiteral("tisíc");
    if (units > 0)
        tail += slovakGroup(units);
    if (!tail.isEmpty())
        out << tail;
    return out;
}

// ---------------------------------------------------------------- French

const Words frUnits
    = {u"", u"un", u"deux", u"trois", u"quatre", u"cinq", u"six", u"sept", u"huit", u"neuf"};
const Words frTeens = {u"dix",    u"onze",  u"douze",    u"treize",   u"quatorze",
                       u"quinze", u"seize", u"dix-sept", u"dix-huit", u"dix-neuf"};
// Entries 7 and 9 repeat sixty and eighty, since frenchBelowHundred adds a number from 10 to 19 to
// them.
const Words frTens = {u"",          u"",         u"vingt",    u"trente",       u"quarante",
                      u"cinquante", u"soixante", u"soixante", u"quatre-vingt", u"quatre-vingt"};

QString frenchBelowTwenty(int r)
{
    return r < 10 ? word(frUnits[size_t(r)]) : word(frTeens[size_t(r - 10)]);
}

// 1..99. "quatre-vingts" and "cents" lose their s before "mille", which is an
// adjective, but keep it before the nouns million, milliard, billion.
QString frenchBelowHundred(int r, bool beforeMille)
{
    if (r < 20)
        return frenchBelowTwenty(r);
    const int t = r / 10;
    const int u = r % 10;
    QString s = word(frTens[size_t(t)]);
    if (t == 7 || t == 9) {
        // 70..79 and 90..99 count on from sixty and eighty: soixante et onze,
        // soixante-douze, quatre-vingt-onze.
        const int rest = r - (t == 7 ? 60 : 80);
        // Only 71 takes et; 91 has the same rest of 11 but goes on with a hyphen.
        if (t == 7 && rest == 11)
            return s + QStringLiteral(" et onze");
        return s + QLatin1Char('-') + frenchBelowTwenty(rest);
    }
    // 80 is the one round ten with an s, and only outside the count of thousands: 80 gives
    // quatre-vingts, 80 000 quatre-vingt mille.
    if (u == 0)
        return t == 8 && !beforeMille ? s + QLatin1Char('s') : s;
    // 21, 31, 41, 51 and 61 end in et un; 81 is left to the hyphen below and gives
    // quatre-vingt-un.
    if (u == 1 && t != 8)
        return s + QStringLiteral(" et un");
    return s + QLatin1Char('-') + word(frUnits[size_t(u)]);
}

QString frenchGroup(int v, bool beforeMille)
{
    const int h = v / 100;
    const int r = v % 100;
    QStringList parts;
    if (h > 0) {
        QString cent = QStringLiteral("cent");
        // A single hundred is plain cent, without un. From 200 on the multiplier goes first, and
        // cent takes an s only when nothing follows it: 200 gives deux cents, 201 deux cent un,
        // 200 000 deux cent mille.
        if (h > 1) {
            if (r == 0 && !beforeMille)
                cent += QLatin1Char('s');
            parts << word(frUnits[size_t(h)]);
        }
        parts << cent;
    }
    if (r > 0)
        parts << frenchBelowHundred(r, beforeMille);
    return parts.join(QLatin1Char(' '));
}

QStringList frenchWords(std::int64_t n)
{
    const std::array<std::array<const char16_t *, 2>, 3> nouns = {{
        {u"million", u"millions"},
        {u"milliard", u"milliards"},
        {u"billion", u"billions"},
    }};
    QStringList out;
    for (int scale = scaleCount; scale >= 2; --scale) {
        const int v = groupOf(n, scale);
        if (v == 0)
            continue;
        out << frenchGroup(v, false) << word(nouns[size_t(scale - 2)][v == 1 ? 0 : 1]);
    }
    // Exactly 1000 is mille without a number, 2000 is deux mille. beforeMille is true for this
    // group alone, so the 80 in 80 000 000 keeps its s.
    const int thousands = groupOf(n, 1);
    if (thousands > 1)
        out << frenchGroup(thousands, true);
    if (thousands > 0)
        out << QStringLiteral("mille");
    const int units = groupOf(n, 0);
    if (units > 0)
        out << frenchGroup(units, false);
    return out;
}

// ---------------------------------------------------------------- common

QString zeroWord(int language)
{
    switch (language) {
    case dlGerman:
        return QStringLiteral("null");
    case dlCzech:
    case dlSlovak:
        return QStringLiteral("nula");
    case dlFrench:
        return QStringLiteral("zéro");
    default:
        return QStringLiteral("zero");
    }
}

QString minusWord(int language)
{
    switch (language) {
    case dlFrench:
        return QStringLiteral("moins");
    case dlSlovak:
        return QStringLiteral("mínus");
    default:
        return QStringLiteral("minus");
    }
}

QStringList integerWords(std::int64_t n, int language)
{
    // Needed because the spellers skip empty groups and would return an empty list for 0; an
    // amount such as 0,50 would then begin with the currency.
    if (n == 0)
        return {zeroWord(language)};
    switch (language) {
    case dlEnglish:
        return englishWords(n);
    case dlGerman:
        return germanWords(n);
    case dlCzech:
        return czechWords(n);
    case dlFrench:
        return frenchWords(n);
    case dlSlovak:
        return slovakWords(n);
    default:
        // No caller passes another language; Polish is the program's own.
        return polishWords(n);
    }
}

// An amount split for spelling: integer and cents hold the absolute value, with cents from 0 to 99
// after rounding. The sign is kept apart so that groupOf sees no negative number.
struct Amount
{
    bool negative = false;
    std::int64_t integer = 0;
    int cents = 0;
};

// Reads "[-]digits[,digits]". Decimals beyond the second are rounded half up.
std::optional<Amount> parseAmountText(const QString &text)
{
    qsizetype pos = 0;
    Amount a;
    bool minus = false;
    if (pos < text.size() && text.at(pos) == QLatin1Char('-')) {
        minus = true;
        ++pos;
    }
    QString integerDigits;
    // isDigit also accepts digits of other scripts; the limit to codes below 128 leaves only 0 to
    // 9.
    while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128)
        integerDigits += text.at(pos++);
    QString fraction;
    if (pos < text.size() && text.at(pos) == QLatin1Char(',')) {
        ++pos;
        while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128)
            fraction += text.at(pos++);
    }
    // Text left over, such as a blank between thousands or a decimal point, rejects the whole
    // amount, and so does a lone minus or comma. One side of the comma may be empty: ",5" reads as
    // 0,50 and "5," as 5,00.
    if (pos != text.size() || (integerDigits.isEmpty() && fraction.isEmpty()))
        return std::nullopt;

    // Leading zeros go before the length check, so that it counts only digits that matter; one
    // zero is kept for 000. Fifteen digits fit into 64 bits, so toLongLong cannot overflow.
    while (integerDigits.size() > 1 && integerDigits.startsWith(QLatin1Char('0')))
        integerDigits.remove(0, 1);
    if (integerDigits.size() > 15)
        return std::nullopt;
    a.integer = integerDigits.isEmpty() ? 0 : integerDigits.toLongLong();

    // Padding makes a short fraction count as hundredths: 5 becomes 50, and a missing fraction
    // gives 00.
    const QString twoDigits = QString(fraction + QStringLiteral("00")).left(2);
    a.cents = twoDigits.toInt();
    // The third digit alone decides, which is enough for rounding half up on the absolute value:
    // 12,345 gives 12,35 and -0,005 gives -0,01. Cents that reach 100 carry over: 12,995 gives
    // 13,00.
    if (fraction.size() > 2 && fraction.at(2) >= QLatin1Char('5')) {
        if (++a.cents == 100) {
            a.cents = 0;
            ++a.integer;
        }
    }
    // Checked after rounding because the carry can add a sixteenth digit: 999999999999999,995
    // passes the length check and is rejected here.
    if (a.integer > maxSpelledInteger)
        return std::nullopt;
    // The minus is dropped when only zero is left, so -0,004 is spelled without it.
    a.negative = minus && (a.integer > 0 || a.cents > 0);
    return a;
}

QString spellAmount(const Amount &a, const QString &currency, int language)
{
    // For example, -1234,5 with PLN in Polish gives minus jeden tysiąc dwieście trzydzieści cztery
    // zł 50/100. Cents are padded to two digits, so 5 is written 05/100.
    QStringList parts;
    if (a.negative)
        parts << minusWord(language);
    parts << integerWords(a.integer, language);
    const QString shownCurrency
        = currency == QLatin1String("PLN") ? QStringLiteral("zł") : currency;
    // An empty currency is left out, since joining it would put two blanks before the cents.
    if (!shownCurrency.isEmpty())
        parts << shownCurrency;
    parts << QStringLiteral("%1/100").arg(a.cents, 2, 10, QLatin1Char('0'));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Text that parseAmountText refuses gives an empty string, so a caller can tell it from zero,
// which is spelled out.
QString amountTextInWords(const QString &amountText, const QString &currency, int language)
{
    const std::optional<Amount> amount = parseAmountText(amountText);
    if (!amount)
        return QString();
    return spellAmount(*amount, currency, language);
}

// The formatted text goes through parseAmountText, so formatFixed has to deliver a decimal comma
// and no blanks between thousands; otherwise the result is empty.
QString amountInWords(double value, const QString &currency, int language)
{
    // The same rounding and digits as the amount printed beside the words.
    return amountTextInWords(formatFixed(value, 2), currency, language);
}
