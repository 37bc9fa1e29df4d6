/*
 * Checks how a message number becomes a kind and a text, and how that pair reaches the user as a
 * captioned box. getMessageInformation() composes the Polish text, puts in the caller's extra text
 * where the entry has a place for it, and looks for a translation; showNumberedMessage() passes
 * the result on to be shown. Message 0 is special because it describes the start-up error recorded
 * last. That record and the interface language are process-wide, so the tests that change them
 * must restore them.
 */
#include <MessageCatalogue.h>
#include <StartupError.h>
#include <Translation.h>

#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

namespace {

// Starts with a blank because it is appended straight after the comma that ends an entry such as
// "Aby usunąć hasło,".
const QString hint = QStringLiteral(
    " proszę uruchomić program jako Administrator (kliknąć prawym przyciskiem myszy na ikonie "
    "programu i wybrać z listy Uruchom jako Administrator).");

struct MessageCase
{
    int number;
    QString extra;
    MessageType kind;
    QString text;
};

// The message-0 tests record start-up errors; leave the process state clean.
class StartupErrorGuard
{
public:
    // Clearing on entry matters as much as on exit: an error recorded earlier in the process would
    // otherwise change what message 0 says.
    StartupErrorGuard() { resetStartupError(); }
    ~StartupErrorGuard() { resetStartupError(); }
};

} // namespace

TEST(MessageCatalogue, ComposesKindAndTextByNumber)
{
    // Rows cover each way an entry is built: fixed text, fixed text plus the administrator hint,
    // and the extra text at the start, in the middle or at the end. A number without an entry,
    // negative ones included, gives an information message with empty text and not a failure.
    const MessageCase cases[] = {
        {37, QString(), mtInformation, QStringLiteral("Nie wybrano żadnej pozycji!")},
        // A plain entry drops the caller's text.
        {5, QStringLiteral("1234567890"), mtInformation,
         QStringLiteral("Numer NIP jest niepoprawny!")},
        {1, QString(), mtError,
         QStringLiteral("Wystąpił błąd podczas startowania programu. Proszę zainstalować program "
                        "ponownie.")},
        {17, QString(), mtWarning,
         QStringLiteral(
             "Archiwizacja automatyczna nie powiodła się. \nWskazany folder nie istnieje.")},
        {25, QString(), mtError,
         QStringLiteral(
             "Błąd podczas wczytywania obrazu. Wybierz plik z rozszerzeniem \".bmp\" lub "
             "\".jpg\".")},
        {9, QStringLiteral("ignored"), mtInformation,
         QStringLiteral("Aby zapamiętać hasło,") + hint},
        {11, QString(), mtInformation, QStringLiteral("Aby usunąć hasło,") + hint},
        // The caller's text goes in unchanged: no trimming, no separator.
        {52, QStringLiteral("ABC"), mtWarning,
         QStringLiteral("Kopiowanie rekordu ABC nie powiodło się!")},
        {97, QStringLiteral(" T1 "), mtInformation,
         QStringLiteral("Brak towaru ( T1 ) w magazynie.")},
        {13, QStringLiteral("Firma X"), mtInformation,
         QStringLiteral("Firma X - nie posiada przypisanego adresu e-mail!")},
        {83, QStringLiteral("2026-08"), mtInformation,
         QStringLiteral("Edycja numeracji dozwolona wyłącznie dla bieżącego miesiąca: 2026-08")},
        {160, QStringLiteral("FV 7/08/2026"), mtInformation,
         QStringLiteral(
             "Brak możliwości usunięcia faktury FV 7/08/2026, ponieważ wystawiona została "
             "do niej faktura korygująca.")},
        {31, QString(), mtError,
         QStringLiteral("Błąd podczas dearchiwizacji: \nNie udało się wczytać danych.")},
        {23, QStringLiteral("/home/u/kopia"), mtInformation,
         QStringLiteral("Dane zostały zarchiwizowane w folderze:\n /home/u/kopia\n\nReset danych "
                        "programu został zakończony powodzeniem.\nProgram zostanie zamknięty. "
                        "Proszę uruchomić go ponownie.")},
        {36, QStringLiteral("X"), mtError,
         QStringLiteral(
             "UWAGA! Czyszczenie danych nie powiodło się.\nDane zostały zarchiwizowane w "
             "folderze:\n X\n\nProgram zostanie zamknięty. Proszę uruchomić go "
             "ponownie.")},
        {183, QString(), mtWarning,
         QStringLiteral("Obrazek archiwalny, niedostępny do edycji\n(Obrazek został usunięty przez "
                        "użytkownika,\n obecnie jest dostępny tylko do wglądu\n w archiwalnych "
                        "fakturach)")},
        {190, QString(), mtInformation,
         QStringLiteral("Aby zmiana języka weszła w życie, uruchom ponownie program.\n\nЩоб зміна "
                        "мови набула чинності, перезапустіть програму.")},
        {16, QString(), mtInformation,
         QStringLiteral("Podczas edycji treści wysyłanej wiadomości można wykorzystać poniższe "
                        "wyrażenia:\n        <NR> - numer dokumentu\n        <DATA_WYST> - data "
                        "wystawienia\n        <DATA_PL> - data płatności\n        <DATA_SP> - data "
                        "sprzedaży\n        <ZAMOWIENIE> - numer zamówienia\n        <WARTOSC> - "
                        "wartość brutto\n        <WPLACONO> - wpłacona kwota\n        <POZOSTALO> "
                        "- kwota pozostała do zapłaty\n        <KSEF_NR> numer dokumentu nadany w "
                        "KSeF")},
        {213, QString(), mtInformation,
         QStringLiteral("Faktura nie może zawierać pozycji o zerowej ilości.")},
        // A failed delete says so instead of showing a blank box.
        {38, QString(), mtError, QStringLiteral("Nie udało się usunąć rekordu.")},
        // Numbers without an entry.
        {57, QStringLiteral("x"), mtInformation, QString()},
        {214, QString(), mtInformation, QString()},
        {174, QString(), mtInformation, QString()},
        {-1, QString(), mtInformation, QString()},
    };
    for (const MessageCase &c : cases) {
        // The number identifies the failing row, since several rows share a kind and differ only
        // in their long texts.
        SCOPED_TRACE(c.number);
        const Information information = getMessageInformation(c.number, c.extra);
        EXPECT_EQ(information.first, c.kind);
        // Both sides become std::string so that a mismatch is printed as readable text.
        EXPECT_EQ(information.second.toStdString(), c.text.toStdString());
    }
}

TEST(MessageCatalogue, KsefHelpLineMessageEndsWithTheContactPage)
{
    const Information information = getMessageInformation(202, QString());
    EXPECT_EQ(information.first, mtInformation);
    EXPECT_TRUE(information.second.startsWith(QStringLiteral(
        "Nie udało się nawiązać połączenia z KSeF. Sprawdź swoje połączenie internetowe oraz "
        "dostępność serwerów KSeF, a następnie spróbuj ponownie.\n\nJeśli problem będzie się "
        "powtarzał, skontaktuj się z infolinią KSeF: https://")));
    EXPECT_TRUE(information.second.endsWith(QStringLiteral("/kontakt-zadzwon-lub-napisz/")));
}

TEST(MessageCatalogue, MessageZeroDescribesTheRecordedStartupError)
{
    // The advice about antivirus programs, "Run as Administrator" and the Windows installer
    // cannot apply on this platform and is not given.
    const QString connection
        = QStringLiteral("Program nie może nawiązać połączenia z bazą danych.");
    const QString noServer = QStringLiteral(
        "Nie znaleziono serwera bazy danych Firebird. Prosimy przeinstalować program.");
    // The level selects the sentence and the detail is a code that only some levels show. Level 1
    // adds it on a line of its own, as with 1060, and level 4 puts it after the colon, as with
    // 206. Level 2 has detail 5 here, and its text does not mention it. Levels 3, 5 and 7 share
    // one sentence.
    const struct
    {
        int level;
        int detail;
        QString text;
    } cases[] = {
        {0, 0, noServer},
        {1, 1060, noServer + QStringLiteral("\nKod błędu: 1060")},
        // Two blanks after the comma: the hint brings its own.
        {2, 5,
         QStringLiteral("Brak uprawnień,  proszę uruchomić program jako Administrator "
                        "(kliknąć prawym przyciskiem myszy na ikonie programu i wybrać z "
                        "listy Uruchom jako Administrator).")},
        {3, 0, connection},
        {4, 206, QStringLiteral("Błąd podczas przebudowy bazy danych: 206")},
        {5, 0, connection},
        {6, 0, QStringLiteral("Błąd podczas wczytywania ustawień.")},
        {7, 0, connection},
    };
    StartupErrorGuard guard;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        // Each row starts from a clean record, so its text cannot come from the row before.
        resetStartupError();
        recordStartupError(c.level, c.detail);
        // Stops here if the level was not stored, because the text compared below would then
        // belong to another error.
        ASSERT_EQ(startupErrorLevel(), c.level);
        // Message 0 takes its content from the record, so the caller's extra text must not appear
        // in it.
        const Information information = getMessageInformation(0, QStringLiteral("ignored"));
        EXPECT_EQ(information.first, mtError);
        EXPECT_EQ(information.second.toStdString(), c.text.toStdString());
    }
}

TEST(MessageCatalogue, MessageZeroFollowsTheLatestRecord)
{
    StartupErrorGuard guard;
    recordStartupError(6);
    EXPECT_EQ(getMessageInformation(0, QString()).second,
              QStringLiteral("Błąd podczas wczytywania ustawień."));
    // Recorded without a reset in between: the new level and detail replace the old ones, and the
    // text moves from the settings error to the database rebuild with code 180.
    recordStartupError(4, 180);
    EXPECT_EQ(getMessageInformation(0, QString()).second,
              QStringLiteral("Błąd podczas przebudowy bazy danych: 180"));
}

TEST(MessageCatalogue, ShowNumberedMessageUsesTheCaptionOfItsKind)
{
    // The recorder must exist before the first message is shown, since it collects the messages in
    // place of real boxes.
    MessageRecorder recorder;
    showNumberedMessage(52, QStringLiteral("ABC"));
    showNumberedMessage(37);
    showNumberedMessage(136, QString());
    // This number has no entry, yet a box is still raised, with the information caption and no
    // text.
    showNumberedMessage(214, QString());
    const QList<MessageRecorder::Message> expected = {
        {mtWarning, QStringLiteral("Uwaga!"),
         QStringLiteral("Kopiowanie rekordu ABC nie powiodło się!")},
        {mtInformation, QStringLiteral("Informacja"),
         QStringLiteral("Nie wybrano żadnej pozycji!")},
        {mtError, QStringLiteral("Błąd aplikacji!"), QStringLiteral("Błąd podczas zapisywania.")},
        {mtInformation, QStringLiteral("Informacja"), QString()},
    };
    // Compares the whole list, so an extra, missing or reordered message fails as well as a wrong
    // caption.
    EXPECT_EQ(recorder.messages(), expected);
}

// A database out of reach (a stopped server, a refused password, a missing file) is told
// as such in the caption; the program's own failures keep the error caption.
TEST(MessageCatalogue, MessageZeroNamesAMissingConnectionInItsCaption)
{
    // Level 5 has the same sentence as level 3 but keeps the error caption, so the caption has to
    // follow the level and not the text.
    const struct
    {
        int level;
        QString caption;
    } cases[] = {
        {0, QStringLiteral("Brak połączenia z bazą danych")},
        {3, QStringLiteral("Brak połączenia z bazą danych")},
        {4, QStringLiteral("Błąd aplikacji!")},
        {5, QStringLiteral("Błąd aplikacji!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        resetStartupError();
        recordStartupError(c.level);
        // A new recorder for each row keeps the count at one message.
        MessageRecorder recorder;
        showNumberedMessage(0);
        ASSERT_EQ(recorder.messages().size(), 1);
        // Only the caption changes for a lost connection; the kind remains an error.
        EXPECT_EQ(recorder.messages().first().kind, mtError);
        EXPECT_EQ(recorder.messages().first().caption, c.caption);
        EXPECT_EQ(recorder.messages().first().text, getMessageInformation(0, QString()).second);
    }
    resetStartupError();
}

TEST(MessageCatalogue, KindOutsideTheThreeShowsNothing)
{
    // The kind picks the caption, and neither 3 nor -1 has one, so the call is dropped without a
    // box. This differs from a number without an entry, which has a valid kind and is shown.
    MessageRecorder recorder;
    showMessageBox(3, QStringLiteral("tekst"));
    showMessageBox(-1, QStringLiteral("tekst"));
    EXPECT_TRUE(recorder.messages().isEmpty());
}

class MessageCatalogueUkrainian : public ::testing::Test
{
protected:
    // Language 1 is Ukrainian and 0 is Polish. The setting is process-wide, and the tests on
    // Polish texts rely on 0. TearDown() runs even after a failed assertion in the test body, so
    // the language does not leak into them.
    void SetUp() override { setLanguage(1); }
    void TearDown() override { setLanguage(0); }
};

TEST_F(MessageCatalogueUkrainian, TranslatesTheComposedTextAndKeepsPolishWithoutEntry)
{
    // The full Polish sentence is the key of the dictionary, so it must match the composed text
    // letter for letter.
    const QString polish78 = QStringLiteral(
        "Po włączeniu tej opcji, faktury unijne bedą wykorzystywać numerację faktur podstawowych.");
    ASSERT_EQ(getLanguage(), 1);
    const QString ukrainian78 = lookupTranslation(polish78);
    // These two assertions keep the test meaningful. Without a real entry for this sentence, the
    // comparison below could succeed with no translation done.
    ASSERT_FALSE(ukrainian78.isEmpty());
    ASSERT_NE(ukrainian78, polish78);

    const Information translated = getMessageInformation(78, QString());
    EXPECT_EQ(translated.first, mtInformation);
    EXPECT_EQ(translated.second, ukrainian78);

    // Texts the dictionary does not hold are shown in Polish rather than as a blank box.
    EXPECT_EQ(getMessageInformation(52, QStringLiteral("ABC")).second,
              QStringLiteral("Kopiowanie rekordu ABC nie powiodło się!"));
    // This text already holds both languages, because it is read just as the language is being
    // changed, and it needs no dictionary entry.
    EXPECT_EQ(getMessageInformation(190, QString()).second,
              QStringLiteral("Aby zmiana języka weszła w życie, uruchom ponownie program.\n\nЩоб "
                             "зміна мови набула чинності, перезапустіть програму."));
    // An empty text stays empty in Ukrainian too, and the kind does not change.
    EXPECT_EQ(getMessageInformation(214, QString()), Information(mtInformation, QString()));
}

// Every numbered message a send to KSeF may show (its checks, login, session, file, the
// selection and the deletion it offers) reads wholly in Ukrainian under a Ukrainian caption:
// no Polish word is left in the box.
TEST_F(MessageCatalogueUkrainian, EveryNumberedMessageOfAKsefSendIsUkrainian)
{
    // Covers the Unicode Cyrillic block, U+0400 to U+04FF. One such letter is enough for the text
    // to count as Ukrainian.
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    // Only letters with Polish marks count as Polish. Plain Latin letters have to be allowed,
    // because the file name passed below is written in them.
    static const QRegularExpression polish(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
    for (const int number :
         {73, 85, 122, 181, 194, 195, 196, 197, 198, 199, 202, 203, 204, 205, 206, 207, 208, 212}) {
        SCOPED_TRACE(number);
        MessageRecorder recorder;
        // The same file name goes to every number; entries that have no place for extra text
        // ignore it. It contains no Polish letters, so it cannot trip the check for them.
        showNumberedMessage(number, QStringLiteral("e-Faktura_KSeF_1_03_2026.xml"));
        ASSERT_EQ(recorder.messages().size(), 1);
        // Copied from the list only after the assertion above, since first() on an empty QList is
        // not allowed.
        const MessageRecorder::Message shown = recorder.messages().first();
        EXPECT_TRUE(shown.text.contains(cyrillic)) << shown.text.toStdString();
        EXPECT_FALSE(shown.text.contains(polish)) << shown.text.toStdString();
        // The caption is translated apart from the text, so it needs a check of its own.
        EXPECT_TRUE(shown.caption.contains(cyrillic)) << shown.caption.toStdString();
    }
}

TEST(MessageCatalogue, PolishInterfaceLeavesTextsAsComposed)
{
    // Fails early if another test has left the language changed, instead of reporting a puzzling
    // text mismatch. The sentence is the one translated above, so the dictionary does hold it and
    // only the language setting keeps it Polish here.
    ASSERT_EQ(getLanguage(), 0);
    EXPECT_EQ(getMessageInformation(78, QString()).second,
              QStringLiteral("Po włączeniu tej opcji, faktury unijne bedą wykorzystywać numerację "
                             "faktur podstawowych."));
}
