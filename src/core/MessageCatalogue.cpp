/*
 * Turns a message number into a kind and a finished text, and shows that text in a box. Most texts
 * come from a table sorted by number and searched by bisection; number 0 is built from the
 * start-up error state instead. The text is assembled in Polish, exchanged for its translation
 * when the language setting is 1 and the dictionary has one, and, for number 0, headed by the
 * recorded cause. Showing a message first asks an optional, replaceable gate, which can hold it
 * back before any text is built.
 */
#include "MessageCatalogue.h"
#include "MessageGate.h"

#include "StartupError.h"

#include <Translation.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// How an entry's text is built from its two literal pieces.
enum class Composition {
    // The extra text passed by the caller is ignored for these entries, and so is a tail, so a
    // tail written into such a row would never appear.
    Plain,                // head only
    // Either piece may be empty: message 13 starts with the caller's text and message 83 ends with
    // it. Spaces and punctuation around the inserted part belong to the pieces, because nothing is
    // added at the joints.
    WithExtra,            // head, the caller's text, tail
    // The hint takes the place of the tail, which is not read for this composition.
    WithAdministratorHint // head, the administrator hint
};

// One row of the table. It holds pointers to string literals and no QString, which lets the whole
// table be a compile-time constant whose order can be checked while compiling. The defaults below
// make the common row short: number, kind and head are enough for a fixed text.
struct Entry
{
    // The key callers ask by. The sequence has gaps, for example 18 to 20 and 57, so a number
    // cannot serve as an index into the table. Changing a number changes which text its callers
    // get.
    int number;
    // Handed out as the first half of the result; the showing function passes it on to the box as
    // the kind.
    MessageType kind;
    // UTF-8 bytes, decoded when the message is asked for. The Polish wording is also the key for
    // the translation lookup, so changing even a space or a line break here calls for the same
    // change in the dictionary, or the message stays Polish.
    const char *head;
    // Decides which of the other fields are read. A row that gives a tail but leaves this at its
    // default shows the head alone.
    Composition composition = Composition::Plain;
    // Must stay a real string, never null: it is decoded without a check. It is a dictionary key
    // of its own, looked up apart from the head.
    const char *tail = "";
    // The tail where no document stays in a window (a list tab), for the messages whose tail
    // says it does; empty for the others.
    const char *tailWithoutDocument = "";
};

// Sorted by number; message 0 is built from the start-up error state instead.
constexpr std::array entries = std::to_array<Entry>({
    {1, mtError,
     "Wystąpił błąd podczas startowania programu. Proszę zainstalować program ponownie."},
    {2, mtInformation,
     "Brak możliwości określenia danych firmy,\nponieważ osoba fizyczna prowadzi więcej niż jedną "
     "działalność."},
    {3, mtInformation, "Nie znaleziono wyników w bazie GUS!"},
    {4, mtInformation, "Wprowadzono niepoprawny kod Captcha! Wpisz go ponownie."},
    {5, mtInformation, "Numer NIP jest niepoprawny!"},
    {6, mtInformation, "Brak połączenia z internetem!"},
    {7, mtInformation, "Hasło jest nieodpowiedniej długości."},
    {8, mtInformation, "Tylko wielkie lub małe litery!"},
    {9, mtInformation, "Aby zapamiętać hasło,", Composition::WithAdministratorHint, ""},
    {10, mtInformation, "Hasło jest niepoprawne."},
    {11, mtInformation, "Aby usunąć hasło,", Composition::WithAdministratorHint, ""},
    {12, mtInformation, "Wybrano niewłaściwy adres e-mail"},
    {13, mtInformation, "", Composition::WithExtra, " - nie posiada przypisanego adresu e-mail!"},
    {14, mtInformation,
     "Błąd połączenia. Proszę sprawdzić połączenie z internetem oraz poprawność serwera."},
    {15, mtInformation, "Błąd połączenia. Proszę sprawdzić e-mail nadawcy oraz wprowadzone hasło."},
    {16, mtInformation,
     "Podczas edycji treści wysyłanej wiadomości można wykorzystać poniższe wyrażenia:\n        "
     "<NR> - numer dokumentu\n        <DATA_WYST> - data wystawienia\n        <DATA_PL> - data "
     "płatności\n        <DATA_SP> - data sprzedaży\n        <ZAMOWIENIE> - numer zamówienia\n     "
     "   <WARTOSC> - wartość brutto\n        <WPLACONO> - wpłacona kwota\n        <POZOSTALO> - "
     "kwota pozostała do zapłaty\n        <KSEF_NR> numer dokumentu nadany w KSeF"},
    {17, mtWarning, "Archiwizacja automatyczna nie powiodła się. \nWskazany folder nie istnieje."},
    {21, mtInformation, "Numer PESEL jest niepoprawny!"},
    {22, mtError,
     "Brak połączenia z serwerem. \nSprawdź urządzenia oraz konfigurację i spróbuj ponownie."},
    {23, mtInformation, "Dane zostały zarchiwizowane w folderze:\n ", Composition::WithExtra,
     "\n\nReset danych programu został zakończony powodzeniem.\n"
     "Program zostanie zamknięty. Proszę uruchomić go ponownie."},
    {24, mtInformation,
     "Ta operacja może zostać wykonana tylko na komputerze pełniącym funkcję serwera."},
    {25, mtError,
     "Błąd podczas wczytywania obrazu. Wybierz plik z rozszerzeniem \".bmp\" lub \".jpg\"."},
    {26, mtInformation,
     "Operacje import/eksport można wykonać tylko na komputerze pełniącym funkcję serwera."
     "\nNa komputerach klienckich, prosimy odznaczyć opcję automatycznej archiwizacji (zakładka "
     "\"Ustawienia\")."},
    {27, mtInformation, "Nie znaleziono programu archiwizującego!"},
    {28, mtInformation, "Archiwizacja zakończona powodzeniem!"},
    {29, mtError, "Wystąpił błąd podczas archiwizacji danych"},
    {30, mtError, "Wybrano błędny plik! Proszę wskazać plik *.zip lub *.fdb."},
    {31, mtError, "Błąd podczas dearchiwizacji: ", Composition::WithExtra,
     "\nNie udało się wczytać danych."},
    {32, mtInformation, "Nie znaleziono pliku z bazą danych w archiwum!"},
    {33, mtInformation, "Dearchiwizacja zakończona powodzeniem!"},
    {34, mtError, "Automatyczna archiwizacja danych zakończona niepowodzeniem!"},
    {35, mtInformation, "Nie znaleziono programu dearchiwizującego!"},
    {36, mtError,
     "UWAGA! Czyszczenie danych nie powiodło się.\n"
     "Dane zostały zarchiwizowane w folderze:\n ",
     Composition::WithExtra, "\n\nProgram zostanie zamknięty. Proszę uruchomić go ponownie."},
    {37, mtInformation, "Nie wybrano żadnej pozycji!"},
    // A failed delete must not end in a blank box.
    {38, mtError, "Nie udało się usunąć rekordu."},
    {39, mtInformation, "Wprowadź numer rejestracyjny"},
    {40, mtInformation, "Wybierz właściciela"},
    {41, mtInformation, "Pole 'Identyfikator' nie może być puste!"},
    {42, mtInformation, "Pole Trasa nie może być puste!"},
    {43, mtInformation, "Identyfikator jest już zajęty, proszę wprowadzić inny Identyfikator."},
    {44, mtInformation, "Pole 'Ilość sztuk' nie może być puste!"},
    {45, mtInformation, "Pole 'Towar' nie może być puste!"},
    {46, mtInformation, "Niedozwolony znak '#' został usunięty z wprowadzonego tekstu."},
    {47, mtInformation, "Pole numer KP nie może być puste!"},
    {48, mtInformation, "Proszę wybrać rodzaj dokumentu."},
    {49, mtInformation, "Przyczyna korekty nie może być pusta."},
    {50, mtInformation, "Proszę wybrać ID numeracji."},
    {51, mtInformation, "Należy wybrać fakturę z listy!"},
    {52, mtWarning, "Kopiowanie rekordu ", Composition::WithExtra, " nie powiodło się!"},
    {53, mtInformation, "Kopiowanie zakończone powodzeniem!"},
    {54, mtWarning, "Nie wprowadzono kwoty zaliczki!"},
    {55, mtWarning, "Nie można modyfikować towarów na kontynuacji faktury zaliczkowej"},
    {56, mtWarning, "Nie znaleziono dokumentu"},
    {58, mtWarning,
     "Nie można usunąć dokumentu. Aby usunąć wybrany dokument proszę przejść do zakładki "
     "\"Veverad\"."},
    {59, mtInformation, "Nie znaleziono grupy."},
    {60, mtInformation,
     "Grupa o takim identyfikatorze już istnieje!\nProszę wprowadzić inny identyfikator."},
    {61, mtInformation, "Nie znaleziono konta bankowego"},
    {62, mtInformation, "Nie można usunąć banku przypisanego do dokumentów archiwalnych."},
    {63, mtInformation, "Nie można usunąć banku przypisanego do innych sprzedawców lub nabywców."},
    {64, mtInformation,
     "Konto bankowe o takim identyfikatorze już istnieje!\nProszę wprowadzić inny identyfikator."},
    {65, mtError,
     "Wystąpił błąd podczas zapisywania.\nProszę sprawdzić wprowadzone dane i spróbować ponownie."},
    {66, mtInformation, "Wybierz strukturę."},
    {67, mtError, "Błąd podczas wczytywania sprzedawcy."},
    {68, mtInformation, "Sprzedawca o takim identyfikatorze już istnieje."},
    {69, mtError, "Błąd podczas wczytywania nabywcy."},
    {70, mtInformation,
     "Nabywca o takim identyfikatorze już istnieje lub znajduje się w zbiorze nabywców "
     "niewidocznych!\nProszę wprowadzić inny identyfikator."},
    {71, mtInformation,
     "Numeracja wymaga wpisania znaków specjalnych #N oraz #Y. Przykładowy format numeracji: "
     "#N/#MM/#YYYY."},
    {72, mtInformation, "Plik został wygenerowany poprawnie!"},
    {73, mtInformation, "Generowanie pliku zakończone niepowodzeniem!"},
    {74, mtInformation, "Uzupełnij dane sprzedawcy!"},
    {75, mtInformation, "Wpisz podstawę do zwolnienia z VAT"},
    {76, mtWarning,
     "Nie można zapisać dokumentu. Faktura o takim numerze już istnieje w bazie danych."},
    {77, mtInformation, "Nie znaleziono numeracji."},
    {78, mtInformation,
     "Po włączeniu tej opcji, faktury unijne bedą wykorzystywać numerację faktur podstawowych."},
    {79, mtInformation,
     "Automatyczna numeracja w miesiącu możliwa jest tylko gdy w formacie numeracji istnieje znak "
     "specjalny '#M'."},
    {80, mtWarning, "Nie można usunąć numeracji przypisanej do innych sprzedawców."},
    {81, mtError, "Błąd podczas wczytywania numeracji."},
    {82, mtWarning,
     "Numeracja o takim identyfikatorze już istnieje!\nProszę wprowadzić inny identyfikator."},
    {83, mtInformation,
     "Edycja numeracji dozwolona wyłącznie dla bieżącego miesiąca: ", Composition::WithExtra, ""},
    {84, mtWarning,
     "Zbyt długa numeracja, proszę zmniejszyć ilość znaków w polu prefiks lub sufiks."},
    {85, mtWarning, "Dokument nie został wybrany."},
    {86, mtInformation,
     "Naprawa bazy danych przebiegła pomyślnie.\nProszę uruchomić program ponownie."},
    {87, mtError, "Naprawa bazy danych zakończona niepowodzeniem."},
    {89, mtInformation, "Proszę wprowadzić numer dokumentu."},
    {90, mtError,
     "Wystąpił błąd bazy danych. Proszę uruchomić program na serwerze, a następnie włączyć "
     "operację naprawy (zakładka Ustawienia -> Napraw bazę danych)."},
    {93, mtWarning,
     "Towar o takim identyfikatorze już istnieje!\nProszę wprowadzić inny identyfikator."},
    {94, mtError, "Błąd podczas wczytywania towaru."},
    {95, mtWarning, "Nie można usunąć towaru, który należy do opakowania zbiorczego."},
    {96, mtInformation, "Ilość towarów spadła poniżej zera. Zweryfikuj stan magazynu."},
    {97, mtInformation, "Brak towaru (", Composition::WithExtra, ") w magazynie."},
    {98, mtInformation, "Brak wystarczającej ilości towaru w magazynie !\nStan magazynu: ",
     Composition::WithExtra, ""},
    {99, mtInformation, "Niewłaściwe daty"},
    {100, mtInformation, "Nie znaleziono noty księgowej."},
    {101, mtInformation, "Nie znaleziono dokumentu korygowanego."},
    {102, mtInformation, "Nie można odnaleźć wpisu."},
    {103, mtInformation,
     "Faktura korygująca, może być wystawiona jedynie do faktury zaliczkowej - końcowej."},
    {104, mtInformation, "Nie znaleziono osoby w bazie danych."},
    {105, mtInformation, "Nie można usunąć danej osoby, ponieważ jest do niej przypisany pojazd."},
    {106, mtInformation, "Uzupełnij dane!"},
    {109, mtInformation,
     "Istnieją dokumenty powiązane z wybranym rekordem. Rekord nie może zostać usuniety, będzie "
     "jedynie niewidoczny."},
    {110, mtWarning,
     "Wybrany rekord jest oznaczony jako ukryty. Aby wczytać go do faktury, kliknij najpierw "
     "przycisk \"Pokaż/Ukryj rekord\""},
    {111, mtInformation, "Rekord nie został wybrany."},
    {112, mtWarning, "Nie znaleziono rekordu"},
    {113, mtError, "Wystąpił błąd podaczas usuwania rekordu"},
    {114, mtInformation, "Preferowany rozmiar pliku to: 200x100 pikseli."},
    {115, mtInformation, "Preferowany rozmiar pliku to: 200x70 pikseli."},
    {116, mtInformation, "Nie udało się zaktualizować kursów walut."},
    {117, mtInformation, "Wybrano dokumenty różnych nabywców!"},
    {118, mtInformation, "Archiwalny wpis nie został wybrany."},
    {119, mtInformation,
     "Nie można usuwać pozycji na fakturze korygującej.\nIlość zostanie ustawiona na 0."},
    {120, mtInformation, "Operacja niedozwolona na fakturze korygującej."},
    {121, mtError, "Błąd podczas wczytywania dokumentu."},
    {122, mtError, "Wystąpił błąd podczas usuwania dokumentu."},
    {123, mtInformation,
     "Przed kontyowaniem wysyłania upewnij się, że wybrane dokumenty należą do jednego sprzedawcy. "
     "W innym wypadku wysyłanie nie powiedzie się"},
    {124, mtInformation, "Pole Numer rejestracyjny nie może być puste!"},
    {125, mtInformation, "Pole Model/Marka nie może być puste!"},
    {126, mtInformation, "Uzupełnij dane kierowcy!"},
    {127, mtInformation,
     "Wybrano dokumenty wystawione przez różnych zamawiających. Proszę wybrać dokumenty wystawione "
     "przez jednego zamawiającego."},
    {128, mtInformation, "Wzór o podanym identyfikatorze już istnieje!"},
    {129, mtInformation,
     "Brak miejsca dla nowego paragrafu. \nMaksymalna ilośc paragrafów wynosi 14"},
    {130, mtInformation, "Nie można usunąć jedynego paragrafu!"},
    {131, mtInformation, "Nie znaleziono kilometrowki w bazie!"},
    {132, mtInformation, "Wybierz dokładnie jeden dokument"},
    {133, mtInformation, "Wybrano dokumenty w różnych walutach!"},
    {134, mtInformation, "Preferowany rozmiar pliku to: 250x90 piksele."},
    {136, mtError, "Błąd podczas zapisywania."},
    {137, mtInformation,
     "Wybrano dokumenty wystawione przez różnych sprzedawców, proszę zaznaczyć dokumenty "
     "wystawione przez jednego sprzedawcę."},
    {138, mtError, "Błąd podczas generowania wykresów."},
    {139, mtInformation, "Termin płatności nie minął."},
    {140, mtInformation, "Faktura oznaczona jako zapłacona."},
    {141, mtInformation, "Zlecenie nie zostało wybrane."},
    {142, mtInformation, "Nie odnaleziono strony www z kursami walut."},
    {143, mtInformation,
     "Zalecany rozmiar pliku to: 794x1123 pikseli. Wskazany obraz powinien być w trybie skali "
     "szarości(desaturacja), z białym tłem oraz posiadać rozszerzenie bmp."},
    {144, mtWarning, "Błąd podczas usuwania pojazdu."},
    {145, mtWarning, "Nie wybrano pojazdu"},
    {146, mtWarning, "Błąd obliczeń"},
    {147, mtWarning, "Nie wybrano osoby"},
    {148, mtInformation, "Uzupełnij dane firmy!"},
    {149, mtWarning, "Wystąpił błąd podczas wczytywania trasy."},
    {150, mtWarning, "Wystąpił błąd podczas wczytywania pojazdu."},
    {151, mtWarning, "Trasa już istnieje."},
    {152, mtWarning, "Brak trasy."},
    {153, mtWarning, "Nie znaleziono pojazdu w bazie danych."},
    {154, mtWarning, "Brak identyfikatora modelu/marki pojazdu."},
    {155, mtWarning, "Identyfikator modelu/marki pojazdu już istnieje."},
    {156, mtWarning, "Trasa nie jest dodana do bazy danych."},
    {157, mtInformation, "Wybierz jednego kierowcę!"},
    {158, mtError, "Błąd podczas wczytywania noty księgowej."},
    {159, mtWarning, "Tryb edycji jest wyłączony"},
    {160, mtInformation, "Brak możliwości usunięcia faktury ", Composition::WithExtra,
     ", ponieważ wystawiona została do niej faktura korygująca."},
    {161, mtInformation, "Brak możliwości usunięcia faktury ", Composition::WithExtra,
     ", ponieważ jest powiązana z innym dokumentem."},
    {162, mtInformation, "Brak możliwości usunięcia faktury ", Composition::WithExtra,
     ", ponieważ wystawiona została do niej wpłata KP."},
    {163, mtInformation, "Brak możliwości usunięcia faktury ", Composition::WithExtra,
     ", ponieważ wystawiona została do niej nota korygująca."},
    {164, mtWarning, "Brak wpisów w ewidencji"},
    {165, mtInformation,
     "Cenę towaru należy wprowadzać zgodnie z ustawieniem opcji 'Licz od'!\nW przypadku licz od "
     "netto, należy wprowadzić kwotę netto jednostkową, w przypadku licz od brutto, brutto "
     "jednostkową."},
    {166, mtInformation, "Data zakończenia nie może przekraczać dzisiejszej daty."},
    {167, mtInformation, "Niepoprawne pole, proszę sprawdzić ustawienia licz od brutto/netto."},
    {168, mtInformation, "Niepoprawna stawka VAT!"},
    {169, mtInformation, "Wprowadzono niepoprawny identyfikator."},
    {170, mtInformation, "Nie znaleziono tablicy ", Composition::WithExtra, ""},
    {171, mtInformation,
     "Opcja zablokowana dla wczytanego dokumentu. Proszę rozpocząć wystawianie nowego dokumentu "
     "poprzez naciśnięcie przycisku 'Nowy'"},
    {172, mtInformation, "Proszę o zaakceptowanie pouczenia."},
    {173, mtInformation, "Nieprawidłowa wartość pola w JPK."},
    {175, mtInformation,
     "Wystąpił błąd komunikacji z serwerem banku, prawdopodobnie połączenie zostało przerwane lub "
     "nie można go nawiązać."},
    {176, mtInformation,
     "Wystąpił błąd komunikacji z serwerem bazy GUS, prawdopodobnie połączenie zostało przerwane "
     "lub nie można go nawiązać."},
    {177, mtInformation, "Wybrano dokumenty z róznymi statusami płatności."},
    {178, mtWarning, "Wybrano dokumenty różnych typów!"},
    {179, mtWarning, "Zbyt długa nazwa zlecenia.\nAutomatyczne przycięcie."},
    {180, mtWarning, "Nie wprowadzono numeru KSeF faktury korygowanej."},
    {181, mtWarning, "Podano błędną ścieżkę zapisu"},
    {182, mtInformation, "Preferowany rozmiar pliku to: 257x117 pikseli."},
    {183, mtWarning,
     "Obrazek archiwalny, niedostępny do edycji"
     "\n(Obrazek został usunięty przez użytkownika,"
     "\n obecnie jest dostępny tylko do wglądu"
     "\n w archiwalnych fakturach)"},
    {184, mtWarning, "Obrazek musi posiadać nazwę"},
    {185, mtWarning, "Nie można podmienić obrazka na pusty"},
    {186, mtError, "Nie udało się podmienić obrazka"},
    {187, mtError, "Nie udało się załadować podanej operacji"},
    {188, mtError, "Nie udało się zapisać podanej operacji"},
    {189, mtWarning, "Nie podano tytułu operacji!"},
    {190, mtInformation,
     "Aby zmiana języka weszła w życie, uruchom ponownie program."
     "\n\nЩоб зміна мови набула чинності, перезапустіть програму."},
    {191, mtWarning, "Błąd podczas generowania kodu QR!"},
    {192, mtInformation,
     "Wezwanie do zapłaty może być wystawione jedynie do faktury zaliczkowej - końcowej."},
    {193, mtInformation,
     "Aby wygenerować kod QR do płatności, proszę zapisać numer konta bankowego w edycji "
     "sprzedawcy."},
    {194, mtInformation,
     "Sesja nie została nawiązana. Sprawdź zgodność wygenerowanego tokena z NIPem sprzedawcy!"},
    {195, mtInformation, "Dokument ", Composition::WithExtra,
     " nie został poprawnie zaszyfrowany. Spróbuj ponownie."},
    {196, mtInformation, "Dokument ", Composition::WithExtra,
     " nie został wysłany do KSeF. Sprawdź poprawność danych, połączenie internetowe oraz "
     "dostępność serwerów KSeF, a następnie spróbuj ponownie."},
    {197, mtInformation,
     "Token w Krajowym Systemie e-Faktur ma niepoprawny format lub jest pusty. Sprawdź, czy "
     "wprowadziłeś pełny token w nowym formacie KSeF."},
    {198, mtInformation, "Błąd żądania autoryzacyjnego. Sprawdź poprawność numeru NIP!"},
    {199, mtInformation,
     "Lista faktur zawiera dokumenty od więcej niż jednego sprzedawcy. Aby nawiązać sesję z KSEF, "
     "wszystkie faktury muszą mieć ten sam NIP sprzedawcy."},
    {200, mtInformation,
     "Veverad wysłanej do KSeF nie można modyfikować. Jeśli chcesz wprowadzić zmiany, wystaw "
     "fakturę korygującą!"},
    {201, mtWarning, "Błąd podczas sprawdzania kontrahenta na Białej Liście!"},
    // Ends with the contact page of the KSeF help line.
    {202, mtInformation,
     "Nie udało się nawiązać połączenia z KSeF. Sprawdź swoje połączenie internetowe oraz "
     "dostępność serwerów KSeF, a następnie spróbuj ponownie.\n\nJeśli problem będzie się "
     "powtarzał, skontaktuj się z infolinią KSeF: "
     "https://ksef.podatki.gov.pl/kontakt-zadzwon-lub-napisz/"},
    {203, mtInformation,
     "Nie udało się pobrać statusu faktury z KSeF. Sprawdź połączenie internetowe oraz dostępność "
     "serwerów KSeF i spróbuj ponownie."},
    {204, mtWarning,
     "Faktura nie spełnia wymagań KSeF. Plik XML nie został wygenerowany, a dokument został "
     "zapisany w bazie danych.\nProszę zweryfikować i poprawić wskazane pola, a następnie ponowić "
     "operację."},
    {205, mtInformation, "Stawka VAT jest niezgodna ze strukturą logiczną FA(3) KSeF."},
    {206, mtInformation,
     "Nieprawidłowy numer rachunku. W edycji sprzedawcy, w sekcji Konta bankowe, w polu Numer "
     "rachunku bankowego wpisz tylko numer konta lub IBAN (10-34 znaki) i spróbuj ponownie."},
    {207, mtInformation,
     "Nieprawidłowy kod SWIFT. W edycji sprzedawcy, w sekcji Konta bankowe, w polu SWIFT wpisz "
     "tylko kod SWIFT (8 lub 11 znaków) i spróbuj ponownie."},
    // The caller names the invoice and its date first.
    {208, mtWarning, "", Composition::WithExtra,
     "KSeF nie przyjmuje faktur z przyszłą datą wystawienia."},
    {209, mtInformation,
     "Należy zaznaczyć w przypadku braku dobrowolnego udziału w systemie KSeF za dany okres."},
    {210, mtInformation,
     "Tryb łączony:\nFaktury są automatycznie przesyłane do systemu KSeF bezpośrednio po ich "
     "zapisaniu.            \n\nTryb osobny:\nPo zapisaniu faktury należy ją wysłać do systemu "
     "KSeF ręcznie, używając przycisku w panelu Veverad."},
    {211, mtInformation,
     "Tryb łączony:\nPo zapisaniu faktury system automatycznie generuje plik XML gotowy do wysyłki "
     "zewnętrznym programem.            \n\nTryb osobny:\nPlik XML jest generowany na żądanie "
     "użytkownika po zapisaniu faktury, używając przycisku w panelu Veverad."},
    {212, mtInformation, "Aby wyzerować towar proszę wpisać w ilości zero."},
    {213, mtInformation, "Faktura nie może zawierać pozycji o zerowej ilości."},
    // Followed by the document's number.
    {231, mtWarning,
     "Oznaczenie zapłaty nie zostało zmienione: dokument został w tym czasie zmieniony "
     "(korekta, wpłata lub oznaczenie zapłaty na innym stanowisku) i jego kwota do zapłaty lub "
     "stan zapłaty nie są już takie, jak pokazywała lista. Lista została odczytana ponownie; "
     "sprawdź kwotę i zaznacz ponownie. Dokument:"},
    // Followed by the number and the kind of the invoice that carries it.
    {232, mtWarning,
     "Dwie faktury sprzedaży nie mogą mieć tego samego numeru. Dokument nie "
     "został zapisany; zmień jego numer. Ten numer ma już zapisana faktura:"},
    {240, mtWarning,
     "Poprzednie odtwarzanie bazy danych zostało przerwane, zanim zastąpiło bazę. Baza danych "
     "jest taka jak przed nim; usunięto jego niedokończoną kopię:"},
    {241, mtInformation,
     "Poprzednie odtwarzanie lub naprawa bazy danych zostały przerwane w trakcie zastępowania "
     "bazy. Program je dokończył: baza danych zawiera dane, które miała otrzymać."},
    {242, mtError,
     "Nie udało się dokończyć przerwanego odtwarzania bazy danych. Baza danych nie zostanie "
     "otwarta, dopóki się to nie uda; jej nowa zawartość czeka na serwerze w pliku:"},
    {243, mtWarning,
     "Baza danych jest właśnie odtwarzana lub naprawiana na innym stanowisku. Proszę poczekać, "
     "aż ta operacja się zakończy, i spróbować ponownie; program nie musi być zamykany. "
     "Odtwarza ją:"},
    // Followed by the table's date and the cause.
    {260, mtWarning,
     "Nie udało się pobrać kursu średniego NBP (tabela A) z ostatniego dnia roboczego przed "
     "datą dokumentu. Kurs z tabeli z tego dnia lub późniejszej nie może przeliczać dokumentu."},
    // Followed by the server and the path of the database there, as the note names them.
    {270, mtWarning,
     "Dane tego komputera zostały przeniesione na serwer bazy danych. Wczytanie archiwum w ich "
     "dawne miejsce utworzyłoby drugą, osobną kopię danych, dlatego nie zostało wykonane. "
     "Archiwum można wczytać po połączeniu z bazą danych na serwerze (BAZA DANYCH → "
     "Połączenie z bazą danych). Baza danych na serwerze:"},
    // The server and the file of the database whose connection was lost.
    {280, mtError, "Utracono połączenie z serwerem bazy danych ", Composition::WithExtra,
     ". Proszę uruchomić serwer bazy danych na komputerze z bazą (na Debianie: sudo systemctl "
     "start firebird3.0) albo sprawdzić sieć; program połączy się ponownie sam przy następnej "
     "czynności. Dokument pozostaje w oknie.",
     ". Proszę uruchomić serwer bazy danych na komputerze z bazą (na Debianie: sudo systemctl "
     "start firebird3.0) albo sprawdzić sieć; program połączy się ponownie sam przy następnej "
     "czynności."},
    // The server, then why connecting to it again failed.
    {281, mtError, "Nadal brak połączenia z serwerem bazy danych ", Composition::WithExtra,
     " Dokument pozostaje w oknie; program spróbuje połączyć się ponownie przy następnej "
     "czynności.",
     " Program spróbuje połączyć się ponownie przy następnej czynności."},

});

// Checked while compiling, so a row inserted in the wrong place stops the build and does not
// become a message that the search misses. Two rows with the same number would pass this check,
// and the search would then find the first of them; keeping numbers unique is up to whoever adds a
// row.
static_assert(std::is_sorted(entries.begin(), entries.end(),
                             [](const Entry &a, const Entry &b) { return a.number < b.number; }),
              "the lookup below relies on the order by number");

// Builds the Polish text of message 0 from the recorded start-up level and detail. It neither
// translates nor adds the cause; getMessageInformation does both afterwards, in that order. Levels
// without a case of their own, such as 3 and 5, take the general text of the default branch, so
// the result is never empty.
QString startupErrorText()
{
    // Only levels 1 and 4 put this number into their text; for the others it is read and left
    // unused.
    const int detail = startupErrorDetail();
    switch (startupErrorLevel()) {
    case 0:
        return QStringLiteral("Nie znaleziono serwera bazy danych Firebird. Prosimy przeinstalować "
                              "program.");
    // Same advice as level 0, with the detail on a line of its own: a detail of 5 ends the text
    // with "Kod błędu: 5".
    case 1:
        return QStringLiteral("Nie znaleziono serwera bazy danych Firebird. Prosimy przeinstalować "
                              "program.\nKod błędu: ")
               + QString::number(detail);
    // The remedy is shared with messages 9 and 11 through administratorHint, so a change of its
    // wording reaches all three texts.
    case 2:
        return QStringLiteral("Brak uprawnień, ") + administratorHint();
    // The detail follows the colon directly, so a detail of 12 gives "Błąd podczas przebudowy bazy
    // danych: 12".
    case 4:
        return QStringLiteral("Błąd podczas przebudowy bazy danych: ") + QString::number(detail);
    case 6:
        return QStringLiteral("Błąd podczas wczytywania ustawień.");
    // Catches each level not listed above. The two builds differ here, so a translation needs one
    // dictionary entry for the short text and another for the long Windows text.
    default:
#ifndef Q_OS_WIN
        // The rest of the text sends the user to antivirus settings, "Run as Administrator"
        // and the Windows installer, none of which exists or helps here; the cause line
        // that comes before this text says what to do instead.
        return QStringLiteral("Program nie może nawiązać połączenia z bazą danych.");
#else
        // The adjacent literals join into one string, and the line breaks inside them are part of
        // the translation key. The first sentence equals the whole text used on other systems, but
        // the lookup is made with the complete text, so an entry for the short form does not serve
        // this one.
        return QStringLiteral(
            "Program nie może nawiązać połączenia z bazą danych."
            "\nNajczęściej jest to spowodowane zablokowaniem dostępu do bazy danych przez "
            "oprogramowanie antywirusowe. Proszę sprawdzić ustawienia zapory oraz zainstalowanego "
            "oprogramowania."
            "\nJeżeli oprogramowanie antywirusowe nie blokuje aplikacji, proszę uruchomić program "
            "ponownie z uprawnieniami administratora (kliknąć prawym przyciskiem myszy na ikonie "
            "programu i wybrać z listy Uruchom jako Administrator), a następnie przeinstalować "
            "program (zakładka Ustawienia -> Sprawdź Wersję -> Przeinstaluj/Aktualizuj).");
#endif
    }
}

} // namespace

// Gives the shared ending that tells the user to run the program as administrator. Used both by
// the start-up text for level 2 and by the entries composed with the hint.
const QString &administratorHint()
{
    // Built on the first call and kept until the program ends, which is what makes returning a
    // reference valid. The leading space is needed by the entries that end in a comma: "Aby usunąć
    // hasło," is joined to it with nothing in between.
    static const QString hint = QStringLiteral(
        " proszę uruchomić program jako Administrator (kliknąć prawym przyciskiem myszy na ikonie "
        "programu i wybrać z listy Uruchom jako Administrator).");
    // Callers get the one shared string, not a copy of their own; appending it to another text
    // leaves it unchanged.
    return hint;
}

// Shorthand for callers that have no view on whether a document stays open: they get the ordinary
// tail, which for messages 280 and 281 says that the document remains in the window.
Information getMessageInformation(int number, const QString &extra)
{
    return getMessageInformation(number, extra, true);
}

// Does the real work: finds the entry, joins its pieces, translates the result and, for number 0,
// puts the cause on top. The order matters, because the translation is looked up by the finished
// Polish text. An unknown number gives an information kind with an empty text, and no known number
// does, so an empty text tells the two apart. The last parameter matters only for entries that
// have a second tail.
Information getMessageInformation(int number, const QString &extra, bool documentInWindow)
{
    // Also the answer for an unknown number, which leaves the function before anything overwrites
    // it.
    Information result{mtInformation, QString()};
    // Number 0 has no row in the table, so it has to be taken out before the search. The caller's
    // extra text and the document flag have no effect on it.
    if (number == 0) {
        result = {mtError, startupErrorText()};
    } else {
        // Finds the first entry whose number is not below the wanted one, by halving the range.
        // For 52 that is entry 52 itself; for 18, which has no row, it is entry 21; for a number
        // above the last row it is the end of the table.
        const auto it = std::lower_bound(
            entries.begin(), entries.end(), number,
            [](const Entry &entry, int wanted) { return entry.number < wanted; });
        // The search gives a neighbour when the number is absent, so the number has to be
        // compared: asking for 18 lands on 21 and is rejected here. The end test must come first,
        // since the end position has no entry to read.
        if (it == entries.end() || it->number != number)
            return result;
        // Starts as the head alone; the branches below extend or replace it. Decoding as UTF-8 is
        // what keeps the Polish letters of the literal intact.
        QString text = QString::fromUtf8(it->head);
        // The second tail is taken only when no document stays open and the entry has one; its
        // first character is tested, so it must be an empty string and not null where absent. With
        // the flag false, message 280 loses its closing sentence about the document, while message
        // 52 has no second tail and keeps its only one.
        const char *const tailText
            = !documentInWindow && *it->tailWithoutDocument ? it->tailWithoutDocument : it->tail;
        // Each branch leaves the complete text in one variable. There is no default branch, so a
        // new composition needs its own case here, or its entries would show their head alone.
        switch (it->composition) {
        // The head is already the full text. The caller's extra is not added here, not even to
        // entries such as 231 that end in a colon.
        case Composition::Plain:
            break;
        case Composition::WithExtra:
            // The caller's part (a name, a path) is in no dictionary: the catalogue's parts are
            // translated around it when the dictionary has them.
            if (getLanguage() == 1) {
                // The head is looked up exactly as it stands in the table, with its closing space:
                // for message 52 the key is "Kopiowanie rekordu " and not the trimmed words.
                const QString head = lookupTranslation(text);
                // Looks up the tail chosen above, so an entry with two tails needs both in the
                // dictionary to be translated in either situation.
                const QString tail = lookupTranslation(QString::fromUtf8(tailText));
                // The pieces are used only together, so that a sentence never starts in one
                // language and ends in the other. An empty head, as in message 13, has nothing to
                // translate and does not block the translated tail; a head with words in it but no
                // translation does.
                if ((text.isEmpty() || !head.isEmpty()) && !tail.isEmpty()) {
                    // The caller's part goes in unchanged between the translated pieces. The text
                    // is then no longer the Polish one, so the lookup of the whole text further
                    // down normally finds nothing and leaves it as built here.
                    text = head + extra + tail;
                    break;
                }
            }
            // Reached for any other language setting and when a piece has no translation. With "7"
            // as the extra, message 52 becomes "Kopiowanie rekordu 7 nie powiodło się!". An empty
            // extra simply joins the two pieces.
            text += extra + QString::fromUtf8(tailText);
            break;
        case Composition::WithAdministratorHint:
            // Head and hint are joined before the lookup, so the dictionary key for messages 9 and
            // 11 is the whole sentence including the hint, not the two parts.
            text += administratorHint();
            break;
        }
        // The kind comes from the table as it is; neither the extra text nor the language changes
        // it.
        result = {it->kind, text};
    }
    // Handles the texts that were not translated piece by piece: fixed entries, those with the
    // hint, and message 0. The finished text is the key, so it must be complete at this point and
    // must not yet carry the start-up cause.
    if (getLanguage() == 1) {
        // A text the dictionary lacks stays Polish: an empty box tells the user nothing.
        const QString translated = lookupTranslation(result.second);
        if (!translated.isEmpty())
            result.second = translated;
    }
    // The cause comes first: which file, why, and what to do, so that the user (or whoever
    // helps) reads it before the general text.
    if (number == 0) {
        // Added after the translation on purpose: with the cause in front, the text would no
        // longer match its dictionary entry and the general part would stay Polish. The cause
        // itself is not looked up here.
        const QString cause = startupErrorCause();
        // Without a recorded cause the general text stands alone, with no blank line above it.
        // With one, the cause takes the first line and the general text starts on the next.
        if (!cause.isEmpty())
            result.second = cause + QLatin1Char('\n') + result.second;
    }
    return result;
}

namespace {

// Holds the one gate of the program and hands out a reference to it, so that installing a gate and
// asking it work on the same object.
NumberedMessageGate &numberedMessageGate()
{
    // Created on first use, so a gate can be installed even while other static objects are still
    // being set up. Until one is installed the slot holds a default gate.
    static NumberedMessageGate gate;
    return gate;
}

} // namespace

// Installs a gate and hands back the one it replaces, so a temporary gate can be undone by passing
// the returned one in again. There is only one slot: gates do not stack, and a new gate that wants
// the old one's judgement has to keep it and call it itself.
NumberedMessageGate setNumberedMessageGate(NumberedMessageGate gate)
{
    // The exchange puts the new gate in and takes the old one out in one expression. Both are
    // moved, so the parameter must not be used after this.
    return std::exchange(numberedMessageGate(), std::move(gate));
}

// A function, so that other code that reports a failed connection can use the same words. The text
// is Polish and is not looked up in the dictionary here.
QString connectionFailureCaption()
{
    return QStringLiteral("Brak połączenia z bazą danych");
}

// The way from a number to a box on the screen: gate, text, caption, box. Returns when the box
// function returns, or at once when the gate holds the message back; the caller is not told which
// of the two happened. It uses the form without a document flag, so messages 280 and 281 shown
// from here say that the document stays in the window.
void showNumberedMessage(int number, const QString &extra)
{
    // An installed gate decides by number alone and answers true to let the message through; with
    // none installed, each message passes. It is asked for message 0 too, and before the text is
    // built, so a message held back costs no lookup. The name refers to the shared slot, not to a
    // copy: a gate that installs another one while it runs replaces the very object being called.
    if (const NumberedMessageGate &gate = numberedMessageGate(); gate && !gate(number))
        return;
    // First is the kind, second the finished text, already in the language of the interface where
    // a translation exists. The start-up level is read again below, so it has to stay unchanged
    // between building the text and choosing the caption.
    const Information information = getMessageInformation(number, extra);
    // Message 0 over a database that could not be reached names that in its caption.
    if (number == 0 && startupErrorLevel() <= int(StartupErrorLevel::NoConnection)) {
        // Keeps the error kind of message 0 and changes only the caption. Start-up levels above
        // the limit tested here go on to the ordinary caption of their kind.
        showTitledMessageBox(information.first, connectionFailureCaption(), information.second);
        // Needed so that the same message is not shown a second time by the general call below.
        return;
    }
    // The caption in the language of the text under it.
    showInterfaceMessageBox(information.first, information.second);
}
