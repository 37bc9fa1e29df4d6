/*
 * Holds the numbered questions and the sets of button captions in Polish, and asks them.
 * getQuestion and getQuestionButtons only look entries up; askQuestion, confirmSelectedRows and
 * askCustomQuestion turn an entry into a QuestionRequest, pass its texts through shownText and
 * give the request to showQuestionBox. Translation happens at that last stage, so callers of the
 * two lookups receive Polish text whatever the interface language.
 */
#include "QuestionCatalogue.h"

#include "MessageCatalogue.h"

#include <Translation.h>

namespace {

// In Ukrainian a text the dictionary holds is shown translated; one it lacks stays Polish.
QString shownText(const QString &polish)
{
    // An empty text, such as the cancel caption a button set lacks, stays empty and is not looked
    // up.
    if (getLanguage() != 1 || polish.isEmpty())
        return polish;
    // The Polish text itself is what is looked up, so rewording a literal in this file can leave
    // it untranslated until the dictionary follows.
    const QString translated = lookupTranslation(polish);
    return translated.isEmpty() ? polish : translated;
}

} // namespace

// Returns false for a number without an entry; `result` then holds the defaults with an empty
// text.
bool getQuestion(int number, QuestionResult &result)
{
    // The defaults that the cases below change where needed. The second button is preselected, so
    // pressing Enter by habit declines. stopAnswer is not listed and keeps the value its type
    // gives it.
    result = QuestionResult{QString(), QStringLiteral("Uwaga!"), MB_ICONQUESTION, MB_DEFBUTTON2};
    switch (number) {
    case 0:
        result.text = QStringLiteral("Czy chcesz pobrać i zainstalować najnowszą wersję "
                                     "programu?\nProgram zostanie zamknięty.");
        result.caption = QStringLiteral("Aktualizacja");
        break;
    case 1:
        result.text = QStringLiteral("Błąd połączenia. Informujemy, że nasz program korzysta z "
                                     "zewnętrznych danych udostępnianych przez GUS. "
                                     "Nie bierzemy odpowiedzialności za ich poprawność. "
                                     "Zdarza się, że sposób dostępu do bazy zostaje zmieniony. "
                                     "Jeśli program nie pobiera danych, "
                                     "prosimy spróbować ponownie później.\n"
                                     "Czy chcesz spróbować połączyć ponownie teraz?");
        result.icon = MB_ICONWARNING;
        // 0 preselects the first button, so Enter tries the connection again; nothing is lost by
        // that.
        result.defaultButton = 0;
        break;
    case 2:
        result.text = QStringLiteral(
            "Ta operacja wyczyści WSZYSTKIE zapisane dane i ustawienia\n w programie!\n"
            "Czy na pewno chcesz kontynuować?");
        result.caption = QStringLiteral("UWAGA! TA OPERACJA WYCZYŚCI WSZYSTKIE DANE Z PROGRAMU!");
        result.icon = MB_ICONWARNING;
        break;
    case 3:
        result.text = QStringLiteral("Uwaga! Tworzenie kopii bieżących danych nie powiodło się.\n"
                                     "Czy chcesz kontynuować import danych?");
        break;
    case 4:
        result.text = QStringLiteral("Czy zastąpić aktualne dane, danymi z archiwum?");
        break;
    case 5:
        result.text = QStringLiteral("Ten kontrahent zapisany jest jako odbiorca dla innego "
                                     "kontrahenta. Czy na pewno chcesz go usunąć?");
        break;
    case 6:
        result.text = QStringLiteral("Czy na pewno usunąć wybrany rekord?");
        break;
    case 7:
        result.text = QStringLiteral(
            "Rekord o podanym identyfikatorze już istnieje, czy chcesz go zastąpić?");
        break;
    case 8:
        result.text
            = QStringLiteral("Dokument o podanym numerze już istnieje, czy chcesz go zastąpić?");
        break;
    case 9:
        result.text
            = QStringLiteral("Modyfikowany szablon nie został zapisany. Czy chcesz go zapisać?");
        break;
    case 10:
        result.text
            = QStringLiteral("Edycja numeracji nie została zapisana. Czy chcesz ją zapisać?");
        break;
    case 11:
        result.text = QStringLiteral("Czy chcesz przerwać zapis dla reszty dokumentów?");
        // Here Yes is the answer that stops the work. When the question is held back, the rest of
        // the documents must not go on being saved, so the substitute answer has to be Yes.
        result.stopAnswer = mrYes;
        break;
    case 12:
        result.text = QStringLiteral("Nabywca o podanym numerze NIP nie znajduje się w bazie. "
                                     "\nCzy chcesz dodać nowego nabywcę?");
        break;
    case 13:
        result.text = QStringLiteral("Dokument powiązany z wpłatą KP jest już zapłacony. \nCzy "
                                     "mimo to chcesz zapisać wpłatę?");
        break;
    case 14:
        result.text = QStringLiteral(
            "Edycja szablonu spowoduje zmianę w archiwalnych umowach.\r\n\r\nCzy kontynuować?");
        break;
    case 15:
        result.text = QStringLiteral("Czy chcesz przerwać zapis dla reszty dokumentów KSeF XML?");
        // As with question 11, Yes means stop.
        result.stopAnswer = mrYes;
        break;
    case 16:
        result.text = QStringLiteral(
            "Czy na pewno chcesz usunąć wybrany obrazek?\nNie będzie on dłużej dostępny dla "
            "sprzedawców i przyszłych faktur.\nWystawione faktury pozostaną nienaruszone.");
        break;
    case 17:
        result.text = QStringLiteral("Czy na pewno chcesz nadpisać wybrany obrazek?\nSpowoduje to "
                                     "jego podmianę dla wszystkich sprzedawców i faktur.");
        break;
    case 18:
        result.text = QStringLiteral("Czy zapisać dane nabywcy również dla przyszłych faktur?");
        break;
    case 19:
        result.text = QStringLiteral("Czy chcesz podmienić dany obrazek we wszystkich fakturach?");
        break;
    case 20:
        // Asks for a choice of mode and not for yes or no, and closing the window is one of the
        // replies; askCustomQuestion turns whatever is neither mrYes nor mrNo into mrCancel.
        result.text = QStringLiteral("Wystawiono fakturę z datą inną niż dzisiejsza. Wybierz\ntryb "
                                     "wysyłki do KSeF lub ją anuluj zamykając to okno.");
        break;
    case 21:
        result.text = QStringLiteral("Czy chcesz wyzerować fakturę?");
        break;
    case 22:
        result.text
            = QStringLiteral("Faktura nie spełnia wymagań KSeF. Plik XML nie został wygenerowany, "
                             "a dokument został zapisany w bazie danych.\nUsuń fakturę lub "
                             "zweryfikuj i popraw wskazane pola, a następnie ponów operację.");
        break;
    case 23:
        result.text = QStringLiteral("Wystawiany dokument nie został zapisany.\nCzy zapisać go "
                                     "przed zamknięciem programu?");
        // Saving is preselected here and in question 24, so a hasty Enter keeps the unsaved
        // document.
        result.defaultButton = 0;
        break;
    case 24:
        result.text = QStringLiteral("Wystawiany dokument nie został zapisany, a program przełączy "
                                     "się na wybraną bazę danych.\nCzy zapisać go przed "
                                     "przełączeniem bazy danych?");
        result.defaultButton = 0;
        break;
    default:
        return false;
    }
    return true;
}

// Set numbers are separate from question numbers; the caller pairs them. The captions are given by
// position, so their order must follow the fields of QuestionButtonResult. Sets 1 and 2 have no
// cancel caption.
bool getQuestionButtons(int set, QuestionButtonResult &result)
{
    result = QuestionButtonResult{};
    switch (set) {
    case 0:
        result = {QStringLiteral("Dodaj z GUS"), QStringLiteral("Dodaj"), QStringLiteral("Anuluj")};
        return true;
    case 1:
        result
            = {QStringLiteral("Popraw datę"), QStringLiteral("Wystaw w trybie offline"), QString()};
        return true;
    case 2:
        result = {QStringLiteral("Ok"), QStringLiteral("Usuń"), QString()};
        return true;
    case 3:
        result
            = {QStringLiteral("Zapisz"), QStringLiteral("Nie zapisuj"), QStringLiteral("Anuluj")};
        return true;
    default:
        return false;
    }
}

bool askQuestion(int number)
{
    return askQuestion(number, QString());
}

// True only when the answer is mrYes. An unknown number gives false without showing a box, which a
// caller cannot tell from No.
bool askQuestion(int number, const QString &addition)
{
    QuestionResult question;
    if (!getQuestion(number, question))
        return false;
    // In the interface's language, as the button questions are.
    QuestionRequest request;
    request.text = shownText(question.text);
    // Appended after the translation, because the text with the addition would no longer be the
    // one the dictionary knows. The addition itself is shown as the caller wrote it.
    if (!addition.isEmpty())
        request.text += QStringLiteral("\n\n") + addition;
    request.caption = shownText(question.caption);
    request.icon = question.icon;
    request.defaultButton = question.defaultButton;
    // For questions 11 and 15 this is mrYes, so a held-back question makes this function return
    // true, and true there means stop.
    request.heldBackAnswer = question.stopAnswer;
    return showQuestionBox(request) == mrYes;
}

// Asks before an action on the selected rows: 1 prints, 2 saves, 3 sends, 5 deletes. The answer is
// true when the action may go ahead.
bool confirmSelectedRows(int action, int count)
{
    // The question is read whole in the interface's language: each form is one text with its
    // place for the count.
    QString one;
    QString few;
    QString many;
    switch (action) {
    case 1:
        one = QStringLiteral("Czy wydrukować wybraną pozycję?");
        few = QStringLiteral("Czy wydrukować %1 wybrane pozycje?");
        many = QStringLiteral("Czy wydrukować %1 wybranych pozycji?");
        break;
    case 2:
        one = QStringLiteral("Czy zapisać wybraną pozycję?");
        few = QStringLiteral("Czy zapisać %1 wybrane pozycje?");
        many = QStringLiteral("Czy zapisać %1 wybranych pozycji?");
        break;
    case 3:
        one = QStringLiteral("Czy wysłać wybraną pozycję?");
        few = QStringLiteral("Czy wysłać %1 wybrane pozycje?");
        many = QStringLiteral("Czy wysłać %1 wybranych pozycji?");
        break;
    case 5:
        one = QStringLiteral("Czy na pewno usunąć wybraną pozycję?");
        few = QStringLiteral("Czy na pewno usunąć %1 wybrane pozycje?");
        many = QStringLiteral("Czy na pewno usunąć %1 wybranych pozycji?");
        break;
    // Any other action, 4 included, needs no confirmation and is let through before the count is
    // looked at, even with nothing selected.
    default:
        return true;
    }
    QuestionRequest request;
    // Deleting gets the warning icon and has the second button preselected; for the other actions
    // Enter confirms.
    if (action == 5) {
        request.caption = shownText(QStringLiteral("Uwaga"));
        request.icon = MB_ICONWARNING;
        request.defaultButton = MB_DEFBUTTON2;
    } else {
        request.caption = shownText(QStringLiteral("Potwierdzenie"));
        request.icon = MB_ICONQUESTION;
        request.defaultButton = 0;
    }
    // With no rows there is nothing to ask: the user gets message 37 and the action is refused.
    if (count == 0) {
        showNumberedMessage(37, QString());
        return false;
    }
    // Polish needs separate forms by count. For action 2, a count of 1 gives the form without a
    // number, 3 gives "Czy zapisać 3 wybrane pozycje?" and 12 gives "Czy zapisać 12 wybranych
    // pozycji?". The count goes in after the lookup, since the dictionary is asked for the text
    // with %1 still in it.
    if (count == 1)
        request.text = shownText(one);
    else if (count >= 2 && count <= 4)
        request.text = shownText(few).arg(count);
    else
        request.text = shownText(many).arg(count);
    return showQuestionBox(request) == mrYes;
}

// Asks question `number` with the captions of button set `set`. Returns -1 without showing
// anything when either is unknown, otherwise mrYes, mrNo or mrCancel, so callers have to tell -1
// from a cancelled dialog.
int askCustomQuestion(int number, int set, bool withCancel)
{
    QuestionResult question;
    QuestionButtonResult buttons;
    if (!getQuestion(number, question) || !getQuestionButtons(set, buttons))
        return -1;
    // The dialog shows only the text: no icon, and the caption and default
    // button of the dialog itself.
    QuestionRequest request;
    request.text = shownText(question.text);
    // The icon, caption and default button that getQuestion supplied are left unused on purpose;
    // only its text and stopAnswer go into the request.
    request.icon = 0;
    request.defaultButton = 0;
    request.custom = true;
    request.withCancel = withCancel;
    request.yesCaption = shownText(buttons.yesCaption);
    request.noCaption = shownText(buttons.noCaption);
    request.cancelCaption = shownText(buttons.cancelCaption);
    request.heldBackAnswer = question.stopAnswer;
    const int answer = showQuestionBox(request);
    // Every other result counts as a cancel, so callers need not know what else the box may
    // return.
    if (answer == mrYes || answer == mrNo)
        return answer;
    return mrCancel;
}
