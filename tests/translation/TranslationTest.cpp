/*
 * Tests the Polish-to-Ukrainian dictionary: exact-key lookup, the fallback to Polish for unknown
 * texts, the reporting of misses and the switch of language. In Ukrainian a lookup that misses
 * gives an empty text, while translate gives the Polish text back and reports the miss if asked.
 * Language and reporter outlive a single test, so the fixture sets the reporter before each test
 * and puts both back afterwards. Some tests check chosen texts, others walk the whole table of
 * pairs and compare it with what the functions return.
 */
#include <Translation.h>
#include <TranslationTable.h>

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// No length is passed, so the text is read up to its terminating zero; table entries and literals
// must end with one.
QString fromTable(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Each test chooses its language and collects the reported lines; the reporter is
// removed again so that no test sees another's lines.
class TranslationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setMissingTranslationReporter([this](const QString &line) { reported.append(line); });
    }
    void TearDown() override
    {
        // The reporter holds a pointer to this fixture, which gtest destroys after the test, so it
        // has to be removed here, before a later miss could call it.
        setMissingTranslationReporter({});
        setLanguage(languagePolish);
    }

    QStringList reported;
};

// One row of a test table: the key and the text it must show. The pointers refer to literals or
// constants, so nothing is owned.
struct Expected
{
    const char16_t *polish;
    const char16_t *ukrainian;
};

} // namespace

TEST_F(TranslationTest, PolishShowsEveryTextUnchangedAndReportsNothing)
{
    setLanguage(languagePolish);
    ASSERT_EQ(getLanguage(), languagePolish);

    EXPECT_EQ(translate(QStringLiteral("Anuluj"), true), QStringLiteral("Anuluj"));
    // This text is in no dictionary and a report is asked for, yet in Polish it is no miss: the
    // text is already in the language shown.
    EXPECT_EQ(translate(QStringLiteral("Tekst spoza słownika"), true),
              QStringLiteral("Tekst spoza słownika"));
    EXPECT_EQ(lookupTranslation(QStringLiteral("Anuluj")), QStringLiteral("Anuluj"));
    EXPECT_EQ(lookupTranslation(QStringLiteral("Tekst spoza słownika")),
              QStringLiteral("Tekst spoza słownika"));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(TranslationTest, UkrainianShowsTheDictionaryText)
{
    setLanguage(languageUkrainian);
    ASSERT_EQ(getLanguage(), languageUkrainian);

    const Expected cases[] = {
        {u"Anuluj", u"Анулювати"},
        {u"Wartość netto", u"Вартість нетто"},
        {u"Szukaj", u"Пошук"},
        {u" Szukaj", u"  Пошук"},
        {u"  Szukaj", u"  Пошук"},
        {u"   BAZA   \r\nDANYCH", u"   БАЗА   \r\nДАНИХ"},
        {u"KSeF", u"KSeF"},
        {u"E - mail", u"E-mail"},
        {u"Adres e-mail - firmowy (widoczny na wydruku)",
         u"\u0415-mail - робочий (видимий на фактурі)"},
        {u"Nota korygująca", u"Коригуюча прим."},
        {u"Nota Korygująca", u"Коригуюча примітка"},
        {u"Veverad", u"Фактури"},
        {u"Numer Veverad", u"Номер фактури"},
        {u"Po korektach i wpłatach pozostało do zapłaty (",
         u"Після коригувань і оплат до сплати ("},
        {u"0,00", u"0"},
        {u"Lp.", u"№"},
        {u"Śr", u"Ср"},
        {u"N", u"Нд"},
        {u"Poniedziałek", u"Понеділок"},
        {u"Wybrany pozycja zostanie ustawiona jako domyślna\r\npodczas tworzenia nowych faktur.",
         u"Вибраний елемент буде встановлено за замовчуванням\r\nпід час створення нових "
         u"рахунків-фактур."},
        {u"      Prefiks", u"      Префікс"},
        {makerWebSiteCaption, makerWebSiteCaption},
    };
    for (const Expected &c : cases) {
        const QString polish = fromTable(c.polish);
        EXPECT_EQ(lookupTranslation(polish), fromTable(c.ukrainian)) << polish.toStdString();
        EXPECT_EQ(translate(polish, true), fromTable(c.ukrainian)) << polish.toStdString();
    }
    // Entries whose text equals the key, such as "KSeF", are found like the others, so they must
    // not be reported as missing.
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'|').toStdString();
}

TEST_F(TranslationTest, ATextThatIsNoKeyStaysPolishAndIsReportedWhenAsked)
{
    setLanguage(languageUkrainian);

    // Near misses of real keys: a key matches only character for character.
    const char16_t *misses[] = {
        u"anuluj",
        u"Anuluj ",
        u"   Szukaj",
        u"  BAZA   \r\nDANYCH",
        u"   BAZA   \nDANYCH",
        u"Wartosc netto",
        u"Zażółć gęślą jaźń",
    };
    for (const char16_t *miss : misses) {
        const QString text = fromTable(miss);
        // Emptied for each text, so the count of one below belongs to this text alone.
        reported.clear();
        // A lookup on its own shows the miss by an empty result and doesn't report it.
        EXPECT_TRUE(lookupTranslation(text).isEmpty()) << text.toStdString();
        EXPECT_TRUE(reported.isEmpty()) << text.toStdString();

        EXPECT_EQ(translate(text, false), text);
        EXPECT_TRUE(reported.isEmpty()) << text.toStdString();

        EXPECT_EQ(translate(text, true), text);
        // Fatal on purpose: first() below needs a list that isn't empty.
        ASSERT_EQ(reported.size(), 1) << text.toStdString();
        // The text is reported exactly as asked for, so "Anuluj " keeps its trailing space inside
        // the quotes and the near miss can be seen.
        EXPECT_EQ(reported.first(), QStringLiteral("Brakujace tlumaczenie: '") + text + u'\'');
    }
}

// Misses aren't remembered: two calls with the same text give two equal lines, in the order of the
// calls.
TEST_F(TranslationTest, TheSameMissTwiceIsReportedTwice)
{
    setLanguage(languageUkrainian);
    translate(QStringLiteral("Nieznany tekst"), true);
    translate(QStringLiteral("Nieznany tekst"), true);
    EXPECT_EQ(reported, QStringList({QStringLiteral("Brakujace tlumaczenie: 'Nieznany tekst'"),
                                     QStringLiteral("Brakujace tlumaczenie: 'Nieznany tekst'")}));
}

TEST_F(TranslationTest, AMissWithoutAReporterStillFallsBackToPolish)
{
    // SetUp has already set a reporter, so it is taken away first; asking for a report must then
    // change nothing in the result.
    setMissingTranslationReporter({});
    setLanguage(languageUkrainian);
    EXPECT_EQ(translate(QStringLiteral("Nieznany tekst"), true), QStringLiteral("Nieznany tekst"));
}

// Covers both the null and the empty string, in both languages: an empty text isn't treated as a
// missing key.
TEST_F(TranslationTest, AnEmptyTextStaysEmptyWithoutAReport)
{
    for (const int language : {languagePolish, languageUkrainian}) {
        setLanguage(language);
        EXPECT_TRUE(translate(QString(), true).isEmpty());
        EXPECT_TRUE(translate(QStringLiteral(""), true).isEmpty());
        EXPECT_TRUE(lookupTranslation(QString()).isEmpty());
    }
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(TranslationTest, OnlyZeroAndOneChangeTheLanguage)
{
    setLanguage(languageUkrainian);
    // The last value is the language already chosen: setting it again has to leave the dictionary
    // working, just as the refused values do.
    for (const int ignored : {2, -1, 100, int(languageUkrainian)}) {
        setLanguage(ignored);
        EXPECT_EQ(getLanguage(), languageUkrainian) << ignored;
        EXPECT_EQ(translate(QStringLiteral("Anuluj"), true), QStringLiteral("Анулювати"));
    }

    setLanguage(languagePolish);
    for (const int ignored : {2, -1, int(languagePolish)}) {
        setLanguage(ignored);
        EXPECT_EQ(getLanguage(), languagePolish) << ignored;
    }
    // The dictionary stays filled, but Polish never reads it.
    EXPECT_EQ(lookupTranslation(QStringLiteral("Anuluj")), QStringLiteral("Anuluj"));
    EXPECT_EQ(translate(QStringLiteral("Wartość netto"), true), QStringLiteral("Wartość netto"));

    setLanguage(languageUkrainian);
    EXPECT_EQ(translate(QStringLiteral("Anuluj"), true), QStringLiteral("Анулювати"));
    EXPECT_TRUE(reported.isEmpty());
}

// The dictionary's data: every key distinct from the others counted once, each with
// a text of its own, and the first text of a key that comes again is the one shown.
TEST_F(TranslationTest, TheDictionaryHoldsEveryKeyWithItsFirstText)
{
    QHash<QString, QString> firstText;
    for (const TranslationPair &pair : translationPairs()) {
        const QString key = fromTable(pair.polish);
        // An empty text in the table couldn't be told from a miss, since a lookup answers a miss
        // with an empty text.
        EXPECT_FALSE(fromTable(pair.ukrainian).isEmpty()) << key.toStdString();
        // The check is needed because insert would replace the value, leaving the last text of a
        // repeated key and not the first.
        if (!firstText.contains(key))
            firstText.insert(key, fromTable(pair.ukrainian));
    }
    // Counts distinct keys, so a new key in the table changes this number, while another pair for
    // an existing key doesn't.
    EXPECT_EQ(firstText.size(), 952);

    setLanguage(languageUkrainian);
    fillDictionary(); // a second fill must change nothing
    for (auto it = firstText.cbegin(); it != firstText.cend(); ++it) {
        EXPECT_EQ(translate(it.key(), true), it.value()) << it.key().toStdString();
    }
    EXPECT_TRUE(reported.isEmpty()) << reported.join(u'|').toStdString();
}

// Guards the order of the table: if a later pair replaced an earlier one, "Drukuj" would show
// "Друкувати" where "Роздрукувати" is expected.
TEST_F(TranslationTest, ALaterDifferentTextOfAKeyIsIgnored)
{
    setLanguage(languageUkrainian);
    const Expected cases[] = {
        {u"Wartość netto", u"Вартість нетто"}, // not "Вартість брутто"
        {u"Podgląd", u"Перегляд"},             // not "Вигляд"
        {u"  Szukaj", u"  Пошук"},             // not " Пошук"
        {u"E - mail", u"E-mail"},              // not the key itself
        {u"Drukuj", u"Роздрукувати"},          // not "Друкувати"
        {u"Identyfikator", u"Ідентифік."},     // not "Ідентифікатор"
    };
    for (const Expected &c : cases)
        EXPECT_EQ(lookupTranslation(fromTable(c.polish)), fromTable(c.ukrainian));
}

TEST_F(TranslationTest, OnlyNamesAndAddressesTranslateToThemselves)
{
    QSet<QString> selfTranslated;
    QSet<QString> seen;
    for (const TranslationPair &pair : translationPairs()) {
        const QString key = fromTable(pair.polish);
        // Only the first pair of a key is shown, so only that one counts. "E - mail" comes again
        // with itself as its text, but its first text is "E-mail", so it stays out of the set.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        if (key == fromTable(pair.ukrainian))
            selfTranslated.insert(key);
    }
    const QSet<QString> expected = {
        QStringLiteral("KSeF"),
        QStringLiteral("PDF"),
        QStringLiteral("Split payment"),
        QStringLiteral("Jpk"),
        QStringLiteral("NBP"),
        QStringLiteral("ECB"),
        QStringLiteral("Label12"),
        QStringLiteral("Dropbox"),
        QStringLiteral("Google Drive"),
        QStringLiteral("PKWiU"),
        QStringLiteral("SWIFT"),
        QStringLiteral("OK"),
        QStringLiteral("Veverad Zelto"),
        QStringLiteral("NIP"),
        QStringLiteral("Regon"),
        QStringLiteral("KP"),
        QStringLiteral("REGON"),
        QStringLiteral("PESEL"),
        QStringLiteral("BDO"),
        QStringLiteral("..."),
        fromTable(makerWebSiteCaption),
        fromTable(dropboxPageCaption),
        fromTable(dropboxDownloadCaption),
        fromTable(googleSignUpCaption),
        fromTable(googleDrivePageCaption),
    };
    // Comparing whole sets fails both ways: when a new pair repeats its Polish key as its text,
    // and when a listed name gets a different text or leaves the table.
    EXPECT_EQ(selfTranslated, expected);
}
