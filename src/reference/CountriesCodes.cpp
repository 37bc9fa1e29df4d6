/*
 * Translates between two-letter country codes and Polish country names, in both directions. A
 * constant array is the only source: the constructor copies it once into a vector, which keeps the
 * array's order, and into two hashes, one for each direction of lookup. The single instance is
 * built on the first call of countriesCodes() and is const from then on, so callers can look up
 * but not refill it. The two free functions at the end are shortcuts to that instance.
 */
#include "CountriesCodes.h"

#include <array>

namespace {

// One row of the table, pointing to literals that live as long as the program. The array below
// states its size, so a new row needs the count raised as well: too many rows do not compile,
// while too few leave rows with null pointers at the end, which would become empty entries.
struct CountryPair
{
    const char16_t *code;
    const char16_t *name;
};

// ISO 3166-1 alpha-2, plus XC (Ceuta), XL (Melilla), XK (Kosovo) from the user
// range and the withdrawn AN (Netherlands Antilles) that old records still carry.
constexpr std::array<CountryPair, 250> countryPairs = {{
    {u"AF", u"AFGANISTAN"},
    {u"AX", u"ALAND ISLANDS"},
    {u"AL", u"ALBANIA"},
    {u"DZ", u"ALGIERIA"},
    {u"AD", u"ANDORA"},
    {u"AO", u"ANGOLA"},
    {u"AI", u"ANGUILLA"},
    {u"AQ", u"ANTARKTYDA"},
    {u"AG", u"ANTIGUA I BARBUDA"},
    {u"AN", u"ANTYLE HOLENDERSKIE"},
    {u"SA", u"ARABIA SAUDYJSKA"},
    {u"AR", u"ARGENTYNA"},
    {u"AM", u"ARMENIA"},
    {u"AW", u"ARUBA"},
    {u"AU", u"AUSTRALIA"},
    {u"AT", u"AUSTRIA"},
    {u"AZ", u"AZERBEJDŻAN"},
    {u"BS", u"BAHAMY"},
    {u"BH", u"BAHRAJN"},
    {u"BD", u"BANGLADESZ"},
    {u"BB", u"BARBADOS"},
    {u"BE", u"BELGIA"},
    {u"BZ", u"BELIZE"},
    {u"BJ", u"BENIN"},
    {u"BM", u"BERMUDY"},
    {u"BT", u"BHUTAN"},
    {u"BY", u"BIAŁORUŚ"},
    {u"BO", u"BOLIWIA"},
    {u"BA", u"BOŚNIA I HERCEGOWINA"},
    {u"BW", u"BOTSWANA"},
    {u"BR", u"BRAZYLIA"},
    {u"BN", u"BRUNEI DARUSSALAM"},
    {u"IO", u"BRYTYJSKIE TERYTORIUM OCEANU INDYJSKIEGO"},
    {u"BG", u"BUŁGARIA"},
    {u"BF", u"BURKINA FASO"},
    {u"BI", u"BURUNDI"},
    {u"XC", u"CEUTA"},
    {u"CL", u"CHILE"},
    {u"CN", u"CHINY"},
    {u"HR", u"CHORWACJA"},
    {u"CY", u"CYPR"},
    {u"TD", u"CZAD"},
    {u"ME", u"CZARNOGÓRA"},
    {u"CZ", u"CZECHY"},
    {u"DK", u"DANIA"},
    {u"DM", u"DOMINIKA"},
    {u"DO", u"DOMINIKANA"},
    {u"DJ", u"DŻIBUTI"},
    {u"EG", u"EGIPT"},
    {u"EC", u"EKWADOR"},
    {u"ER", u"ERYTREA"},
    {u"EE", u"ESTONIA"},
    {u"ET", u"ETIOPIA"},
    {u"FK", u"FALKLANDY"},
    {u"FJ", u"FIDŻI REPUBLIKA"},
    {u"PH", u"FILIPINY"},
    {u"FI", u"FINLANDIA"},
    {u"FR", u"FRANCJA"},
    {u"TF", u"FRANCUSKIE TERYTORIUM POŁUDNIOWE"},
    {u"GA", u"GABON"},
    {u"GM", u"GAMBIA"},
    {u"GH", u"GHANA"},
    {u"GI", u"GIBRALTAR"},
    {u"GR", u"GRECJA"},
    {u"GD", u"GRENADA"},
    {u"GL", u"GRENLANDIA"},
    {u"GE", u"GRUZJA"},
    {u"GU", u"GUAM"},
    {u"GG", u"GUERNSEY"},
    {u"GY", u"GUJANA"},
    {u"GF", u"GUJANA FRANCUSKA"},
    {u"GP", u"GWADELUPA"},
    {u"GT", u"GWATEMALA"},
    {u"GN", u"GWINEA"},
    {u"GQ", u"GWINEA RÓWNIKOWA"},
    {u"GW", u"GWINEA-BISSAU"},
    {u"HT", u"HAITI"},
    {u"ES", u"HISZPANIA"},
    {u"HN", u"HONDURAS"},
    {u"HK", u"HONGKONG"},
    {u"IN", u"INDIE"},
    {u"ID", u"INDONEZJA"},
    {u"IQ", u"IRAK"},
    {u"IR", u"IRAN"},
    {u"IE", u"IRLANDIA"},
    {u"IS", u"ISLANDIA"},
    {u"IL", u"IZRAEL"},
    {u"JM", u"JAMAJKA"},
    {u"JP", u"JAPONIA"},
    {u"YE", u"JEMEN"},
    {u"JE", u"JERSEY"},
    {u"JO", u"JORDANIA"},
    {u"KY", u"KAJMANY"},
    {u"KH", u"KAMBODŻA"},
    {u"CM", u"KAMERUN"},
    {u"CA", u"KANADA"},
    {u"QA", u"KATAR"},
    {u"KZ", u"KAZACHSTAN"},
    {u"KE", u"KENIA"},
    {u"KG", u"KIRGISTAN"},
    {u"KI", u"KIRIBATI"},
    {u"CO", u"KOLUMBIA"},
    {u"KM", u"KOMORY"},
    {u"CG", u"KONGO"},
    {u"CD", u"KONGO, REPUBLIKA DEMOKRATYCZNA"},
    {u"KP", u"KOREAŃSKA REPUBLIKA LUDOWO-DEMOKRATYCZNA"},
    {u"XK", u"KOSOWO"},
    {u"CR", u"KOSTARYKA"},
    {u"CU", u"KUBA"},
    {u"KW", u"KUWEJT"},
    {u"LA", u"LAOS"},
    {u"LS", u"LESOTHO"},
    {u"LB", u"LIBAN"},
    {u"LR", u"LIBERIA"},
    {u"LY", u"LIBIA"},
    {u"LI", u"LIECHTENSTEIN"},
    {u"LT", u"LITWA"},
    {u"LV", u"ŁOTWA"},
    {u"LU", u"LUKSEMBURG"},
    {u"MK", u"MACEDONIA"},
    {u"MG", u"MADAGASKAR"},
    {u"YT", u"MAJOTTA"},
    {u"MO", u"MAKAU"},
    {u"MW", u"MALAWI"},
    {u"MV", u"MALEDIWY"},
    {u"MY", u"MALEZJA"},
    {u"ML", u"MALI"},
    {u"MT", u"MALTA"},
    {u"MP", u"MARIANY PÓŁNOCNE"},
    {u"MA", u"MAROKO"},
    {u"MQ", u"MARTYNIKA"},
    {u"MR", u"MAURETANIA"},
    {u"MU", u"MAURITIUS"},
    {u"MX", u"MEKSYK"},
    {u"XL", u"MELILLA"},
    {u"FM", u"MIKRONEZJA"},
    {u"UM", u"MINOR"},
    {u"MD", u"MOŁDOWA"},
    {u"MC", u"MONAKO"},
    {u"MN", u"MONGOLIA"},
    {u"MS", u"MONTSERRAT"},
    {u"MZ", u"MOZAMBIK"},
    {u"MM", u"MYANMAR (BURMA)"},
    {u"NA", u"NAMIBIA"},
    {u"NR", u"NAURU"},
    {u"NP", u"NEPAL"},
    {u"NL", u"NIDERLANDY (HOLANDIA)"},
    {u"DE", u"NIEMCY"},
    {u"NE", u"NIGER"},
    {u"NG", u"NIGERIA"},
    {u"NI", u"NIKARAGUA"},
    {u"NU", u"NIUE"},
    {u"NF", u"NORFOLK"},
    {u"NO", u"NORWEGIA"},
    {u"NC", u"NOWA KALEDONIA"},
    {u"NZ", u"NOWA ZELANDIA"},
    {u"PS", u"OKUPOWANE TERYTORIUM PALESTYNY"},
    {u"OM", u"OMAN"},
    {u"PK", u"PAKISTAN"},
    {u"PW", u"PALAU"},
    {u"PA", u"PANAMA"},
    {u"PG", u"PAPUA NOWA GWINEA"},
    {u"PY", u"PARAGWAJ"},
    {u"PE", u"PERU"},
    {u"PN", u"PITCAIRN"},
    {u"PF", u"POLINEZJA FRANCUSKA"},
    {u"PL", u"POLSKA"},
    {u"GS", u"POŁUDNIOWA GEORGIA I POŁUD.WYSPY SANDWICH"},
    {u"PT", u"PORTUGALIA"},
    {u"PR", u"PORTORYKO"},
    {u"CF", u"REP.ŚRODKOWOAFRYKAŃSKA"},
    {u"CZ", u"REPUBLIKA CZESKA"},
    {u"KR", u"REPUBLIKA KOREI"},
    {u"ZA", u"REPUBLIKA POŁUDNIOWEJ AFRYKI"},
    {u"RE", u"REUNION"},
    {u"RU", u"ROSJA"},
    {u"RO", u"RUMUNIA"},
    {u"RW", u"RWANDA"},
    {u"EH", u"SAHARA ZACHODNIA"},
    {u"BL", u"SAINT BARTHELEMY"},
    {u"KN", u"SAINT KITTS I NEVIS"},
    {u"LC", u"SAINT LUCIA"},
    {u"MF", u"SAINT MARTIN"},
    {u"VC", u"SAINT VINCENT I GRENADYNY"},
    {u"SV", u"SALWADOR"},
    {u"WS", u"SAMOA"},
    {u"AS", u"SAMOA AMERYKAŃSKIE"},
    {u"SM", u"SAN MARINO"},
    {u"SN", u"SENEGAL"},
    {u"RS", u"SERBIA"},
    {u"SC", u"SESZELE"},
    {u"SL", u"SIERRA LEONE"},
    {u"SG", u"SINGAPUR"},
    {u"SK", u"SŁOWACJA"},
    {u"SI", u"SŁOWENIA"},
    {u"SO", u"SOMALIA"},
    {u"LK", u"SRI LANKA"},
    {u"PM", u"SAINT PIERRE I MIQUELON"},
    {u"US", u"STANY ZJEDNOCZONE AMERYKI"},
    {u"SZ", u"SUAZI"},
    {u"SD", u"SUDAN"},
    {u"SR", u"SURINAM"},
    {u"SJ", u"SVALBARD I JAN MAYEN"},
    {u"SH", u"ŚWIĘTA HELENA"},
    {u"SY", u"SYRIA"},
    {u"CH", u"SZWAJCARIA"},
    {u"SE", u"SZWECJA"},
    {u"TJ", u"TADŻYKISTAN"},
    {u"TH", u"TAJLANDIA"},
    {u"TW", u"TAJWAN"},
    {u"TZ", u"TANZANIA"},
    {u"TG", u"TOGO"},
    {u"TK", u"TOKELAU"},
    {u"TO", u"TONGA"},
    {u"TT", u"TRYNIDAD I TOBAGO"},
    {u"TN", u"TUNEZJA"},
    {u"TR", u"TURCJA"},
    {u"TM", u"TURKMENISTAN"},
    {u"TV", u"TUVALU"},
    {u"UG", u"UGANDA"},
    {u"UA", u"UKRAINA"},
    {u"UY", u"URUGWAJ"},
    {u"UZ", u"UZBEKISTAN"},
    {u"VU", u"VANUATU"},
    {u"WF", u"WALLIS I FUTUNA"},
    {u"VA", u"WATYKAN"},
    {u"HU", u"WĘGRY"},
    {u"VE", u"WENEZUELA"},
    {u"GB", u"WIELKA BRYTANIA"},
    {u"VN", u"WIETNAM"},
    {u"IT", u"WŁOCHY"},
    {u"TL", u"WSCHODNI TIMOR"},
    {u"CI", u"WYBRZEŻE KOŚCI SŁONIOWEJ"},
    {u"BV", u"WYSPA BOUVETA"},
    {u"CX", u"WYSPA BOŻEGO NARODZENIA"},
    {u"IM", u"WYSPA MAN"},
    {u"CK", u"WYSPY COOKA"},
    {u"VI", u"WYSPY DZIEWICZE - USA"},
    {u"VG", u"WYSPY DZIEWICZE - W.B."},
    {u"HM", u"WYSPY HEARD I MCDONALD"},
    {u"CC", u"WYSPY KOKOSOWE (KEELINGA)"},
    {u"MH", u"WYSPY MARSHALLA"},
    {u"FO", u"WYSPY OWCZE"},
    {u"SB", u"WYSPY SALOMONA"},
    {u"ST", u"WYSPY ŚWIĘTEGO TOMASZA I KSIĄŻĘCA"},
    {u"TC", u"WYSPY TURKS I CAICOS"},
    {u"ZM", u"ZAMBIA"},
    {u"CV", u"ZIELONY PRZYLĄDEK"},
    {u"ZW", u"ZIMBABWE"},
    {u"AE", u"ZJEDNOCZONE EMIRATY ARABSKIE"},
}};

} // namespace

CountriesCodes::CountriesCodes()
{
    fill();
}

// Builds the vector and both hashes in one pass, so they always come from the same rows. Names
// have to be stored in upper case, because codeOf() upper-cases only the text it is asked for.
void CountriesCodes::fill()
{
    // A second run would append all rows to the vector again and show each country twice in lists
    // made from pairs().
    if (!m_pairs.empty())
        return;
    m_pairs.reserve(countryPairs.size());
    for (const CountryPair &p : countryPairs) {
        // fromUtf16 without a length reads up to the terminating zero and copies the text, so the
        // hashes own their strings.
        const QString code = QString::fromUtf16(p.code);
        const QString name = QString::fromUtf16(p.name);
        m_pairs.emplace_back(code, name);
        // insert() on a QHash replaces the value of a key that is already there. Without this test
        // the later row "REPUBLIKA CZESKA" would take the place of "CZECHY" as the name of "CZ";
        // with it, the first row of a code wins, so the order of such rows matters.
        if (!m_nameByCode.contains(code))
            m_nameByCode.insert(code, name);
        // No test is needed in this direction: both Czech names are separate keys, and both lead
        // to "CZ".
        m_codeByName.insert(name, code);
    }
}

// Upper-casing makes the lookup independent of the case typed: "Polska" becomes "POLSKA" and gives
// "PL". A blank before or after the name makes it unknown, and an unknown or empty name gives
// "--", so a caller has to test for that text and not for an empty one.
QString CountriesCodes::codeOf(const QString &name) const
{
    return m_codeByName.value(name.toUpper(), QStringLiteral("--"));
}

// Unlike codeOf(), this changes nothing in its argument: "PL" gives "POLSKA", while "pl" gives the
// empty text. The same empty text comes back for "--", so the result of a failed codeOf() can be
// passed in without harm.
QString CountriesCodes::nameOf(const QString &code) const
{
    return m_nameByCode.value(code);
}

const CountriesCodes &countriesCodes()
{
    // A function-local static is built at the first call, and C++ lets only one thread build it
    // while others wait. The reference returned stays valid until static objects are destroyed at
    // program exit.
    static const CountriesCodes table;
    return table;
}

// Follows the rules of codeOf(), so "--" stands for an unknown name.
QString getCountryCode(const QString &name)
{
    return countriesCodes().codeOf(name);
}

QString getCountryName(const QString &code)
{
    return countriesCodes().nameOf(code);
}
