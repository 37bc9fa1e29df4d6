/*
 * Keeps the fixed vocabulary of the printouts in one flat table and answers lookups by term and
 * language. getPrintTerm is the way into the table for the other functions here; the two payment
 * functions use the Polish entry to recognise typed text and the entry of the wanted language as
 * the answer. Row order is therefore part of the contract: the constants below the table, and
 * those in Dictionary.h, are positions in it. The QString table is built on the first lookup and
 * only read afterwards.
 */
#include "Dictionary.h"

#include <array>

namespace {

// Term t in language l sits at t * 6 + l.
constexpr std::array<const char16_t *, printTermCount *printLanguageCount> termTexts = {
    // 0
    u"Całkowita waga paczki",
    u"Total weight of the package",
    u"Gesamtgewicht des Pakets",
    u"Váha zboží v librách",
    u"Le poids total de l'emballage",
    u"Zásielka hmotnosť",
    // 1
    u"Cena brutto",
    u"Unit gross price",
    u"Brutto-Preis",
    u"Cena s DPH",
    u"Prix unit. TVA",
    u"Cena brutto",
    // 2
    u"Cena netto",
    u"Unit net price",
    u"Einzelpreis",
    u"Cena bez DPH",
    u"Prix unit. HT",
    u"Cena netto",
    // 3
    u"Data dostawy/wykonania usługi",
    u"Date of delivery / performance of the service",
    u"Verkaufsdatum",
    u"Datum prodeje/převzetí",
    u"Date de vente",
    u"Dátum predaja/služby",
    // 4
    u"Data i miejsce wystawienia",
    u"Date and place of issue",
    u"Ausstellungsdatum",
    u"Datum a místo vystavení",
    u"Date d'émission",
    u"Dátum a miesto vystavenia",
    // 5
    u"Do zapłaty",
    u"Total Due",
    u"Zu Zahlen",
    u"K platbě",
    u"Total a payer",
    u"Platba spolu",
    // 6
    u"Faktura",
    u"Invoice",
    u"Rechnung",
    u"Faktura",
    u"Facture",
    u"Faktúra",
    // 7
    u"Forma i termin płatności",
    u"Payment by",
    u"Form und Datum der Zahlung",
    u"Způsob úhrady, Datum splatnosti",
    u"Mode, Date de paiement",
    u"Spôsob a termín platby",
    // 8
    u"Ilość",
    u"Qty",
    u"Menge",
    u"Počet",
    u"Quantité",
    u"Množstvo",
    // 9
    u"Kraj",
    u"Country of origin",
    u"Land",
    u"Země",
    u"Pays d'origine",
    u"Země",
    // 10
    u"Kwota VAT",
    u"VAT amount",
    u"MwSt-Wert",
    u"Částka DPH",
    u"Montant TVA",
    u"Suma DPH",
    // 11
    u"Lp.",
    u"No.",
    u"Nr.",
    u"č.j.",
    u"N°",
    u"Lp.",
    // 12
    u"Metoda Kasowa",
    u"Cash basis",
    u"Cash-Basis",
    u"Hotovostní základ",
    u"Base de trésorerie",
    u"Metóda hotovosti",
    // 13
    u"Miara",
    u"Amount",
    u"Zeichen",
    u"Mj.",
    u"L'unité",
    u"Mj.",
    // 14
    u"Nabywca",
    u"Purchaser",
    u"Käufer",
    u"Kupující",
    u"Acheteur",
    u"Kupujúci",
    // 15
    u"Nazwa towaru / usługi",
    u"Name of product / service",
    u"Beschreibung",
    u"Název zboží/služby",
    u"Désignation produit/service",
    u"Názov tovaru/služby",
    // 16
    u"NIP",
    u"VAT",
    u"USt-IdNr.",
    u"DIČ: ",
    u"Numéro de TVA",
    u"DIČ",
    // 17
    u"Odbiorca",
    u"Consignee",
    u"Abnehmer",
    u"Příjemcee",
    u"Destinataire",
    u"Príjemcu",
    // 18
    u"Odwrotne obciążenie",
    u"Reverse charge",
    u"Reverse charge",
    u"Reverse charge",
    u"Autoliquidation",
    u"Prenesenie daňovej povinnosti",
    // 19
    u"Osoba upoważniona do odbioru faktury",
    u"Person authorized to receive the invoice",
    u"den Namen und die Unterschrift einer Person erlaubt, die Rechnung zu akzeptieren",
    u"Osoba oprávněna pro odběr",
    u"Nom et signature de la personne autorisée a la réception de la facture",
    u"Osoba oprávnená preberať",
    // 20
    u"Osoba upoważniona do wystawienia faktury",
    u"Person authorized to issue an invoice",
    u"Unterschrift Verkäufer",
    u"Osoba oprávněna pro vystaveni",
    u"Signature et cachet de la personne habilitée a délivrer la facture",
    u"Osoba oprávnená vydať",
    // 21
    u"Oświadczam, że powyższe informacje są prawdziwe i poprawne zgodnie z moją wiedzą",
    u"I declare that the above information is true and correct to the best of my knowledge",
    u"Ich erkläre, dass die obigen Informationen wahrheitsgemäß und korrekt nach bestem Wissen und "
    u"Gewissen gemacht",
    u"Prohlašuji, že výše uvedené údaje jsou pravdivé a správné podle mého nejlepšího vědomí",
    u"Je déclare que les informations ci-dessus sont véridiques et exacts au meilleur de ma "
    u"connaissance",
    u"Vyhlasujem, že vyššie uvedené údaje sú pravdivé a správne podľa môjho najlepšieho vedomia",
    // 22
    u"PKWiU",
    u"PKWiU",
    u"PCGS",
    u"PKWiU",
    u"PKWiU",
    u"PKWiU",
    // 23
    u"Kod Towaru",
    u"Code",
    u"",
    u"",
    u"",
    u"",
    // 24
    u"Podatek od wartości dodanej (VAT) będzie rozliczony przez nabywcę",
    u"Value Added Tax (VAT) will be paid by buyer",
    u"Die Mehrwertsteuer (MwSt) wird vom Käufer bezahlt werden",
    u"Daň z přidané hodnoty (DPH) bude zaplacena podle kupujícím",
    u"Taxe sur la valeur ajoutée (TVA) sera payé par l'acheteur",
    u"Daň z přidané hodnoty (DPH) budete hradí podľa kupujúci",
    // 25
    u"Pozostało",
    u"Left",
    u"Offen bleibt",
    u"Levý",
    u"Gauche",
    u"Levý",
    // 26
    u"Procedura marży dla biur podróży",
    u"The margin scheme for travel agents",
    u"Die Differenzbesteuerung für Reisebüros",
    u"Zvláštní režim pro cestovní kanceláře",
    u"Le régime de la marge pour les agents de voyages",
    u"Zvláštní režim pro cestovní kanceláře",
    // 27
    u"Procedura marży - dzieła sztuki",
    u"The margin scheme - works of art",
    u"Die Differenzbesteuerung - Kunstwerke",
    u"Režim ziskové přirážky - umělecká díla",
    u"Le régime de la marge - des oeuvres d'art",
    u"Režim ziskové přirážky - umělecká díla",
    // 28
    u"Procedura marży - przedmioty kolekcjonerskie i antyki",
    u"The margin scheme - collectors items and antiques",
    u"Die Differenzbesteuerung - Sammlungsstücke und Antiquitäten",
    u"Položky Režim zdanění ziskové přirážky, sběratelské předměty a starožitnosti",
    u"D'antiquité et de la marge régime collecteurs d'",
    u"Položky Režim zdanění ziskové přirážky, sběratelské předměty a starožitnosti",
    // 29
    u"Procedura marży - towary używane",
    u"The margin scheme - second-hand goods",
    u"Die Differenzbesteuerung - Second-Hand-Waren",
    u"Režim ziskové přirážky - použité zboží",
    u"Le régime de la marge - biens d'occasion",
    u"Režim ziskové přirážky - použité zboží",
    // 30
    u"Rabat",
    u"Discount",
    u"Rabatt",
    u"Sleva",
    u"Réduction",
    u"Zľava",
    // 31
    u"Razem",
    u"Total",
    u"Gesamtsumme",
    u"Celkem",
    u"Total",
    u"Spolu",
    // 32
    u"Samofakturowanie",
    u"Self-billing",
    u"Self-Billing",
    u"Self-Billing",
    u"Auto-facturation",
    u"Self-Billing",
    // 33
    u"Słownie",
    u"In words",
    u"In worten",
    u"Částka slovy",
    u"Montant en lettres",
    u"Suma slovom",
    // 34
    u"Sprzedawca",
    u"Vendor",
    u"Verkäufer",
    u"Prodejce",
    u"Vendeur",
    u"Predávajúci",
    // 35
    u"Taryfa celna",
    u"Customs Commodity code",
    u"Zolltarif",
    u"Kód zboží",
    u"Code des marchandises",
    u"Kód colný sadzobník",
    // 36
    u"uwagi",
    u"remarks",
    u"kommentare",
    u"poznámky",
    u"commentaires",
    u"poznámky",
    // 37
    u"VAT",
    u"VAT",
    u"MwSt",
    u"Sazba DPH",
    u"TVA",
    u"DPH",
    // 38
    u"Wartość brutto",
    u"Gross value",
    u"Bruttowert",
    u"Částka s DPH",
    u"Total TTC",
    u"Suma brutto",
    // 39
    u"Wartość netto",
    u"Net value",
    u"Nettowert",
    u"Částka bez DPH",
    u"Montant HT",
    u"Suma netto",
    // 40
    u"Warunki dostawy/dodatkowe informacje",
    u"Delivery terms/additional information",
    u"Lieferbedingungen / weitere Informationen",
    u"Dodací podmínky / dodatečné informace",
    u"Conditions de livraison/des informations supplémentaires",
    u"Dodacie podmienky / dodatočné informácie",
    // 41
    u"Wpłacono",
    u"Paid",
    u"Bezahlt worden",
    u"Byla vyplacena",
    u"été payé",
    u"Byla vyplacena",
    // 42
    u"w dniu dostawy",
    u"the delivery date",
    u"nach Erhalt",
    u"v den dodání",
    u"le jour de la livraison",
    u"dňom doručenia",
    // 43
    u"W tym",
    u"In it",
    u"Inklusive",
    u"Včetně",
    u"Dans ce",
    u"V to",
    // 44
    u"zgodnie z umową",
    u"according the contract",
    u"Übereinstimmung mit dem Vertrag",
    u"podľa objednávky",
    u"en conformité avec le contrat",
    u"podle dohody",
    // 45
    u"Zlecenie",
    u"Order nr.",
    u"Bestellnummer",
    u"Číslo objednávky",
    u"Nr. de commande",
    u"Číslo objednávky",
    // 46
    u"Numer dowodu osobistego",
    u"Number of the identity card",
    u"Nummer des Personalausweises",
    u"Osobné identifikačné číslo",
    u"Numéro d'identification personnel",
    u"Osobní identifikační číslo",
    // 47
    u"wydany przez",
    u"issued by",
    u"ausgegeben durch",
    u"prepustený",
    u"publié par",
    u"propuštěn",
    // 48
    u"dnia",
    u"with date",
    u"an Tag",
    u"v deň",
    u"le jour de la",
    u"v den",
    // 49
    u"Ulica",
    u"Street",
    u"Strasse",
    u"Ulice",
    u"Rue",
    u"Ulice",
    // 50
    u"Miejscowość",
    u"City",
    u"Stadt",
    u"Miesto",
    u"Ville",
    u"Místo",
    // 51
    u"Faktura Korygująca",
    u"Corrective Invoice",
    u"Korrekturrechnung",
    u"Faktúra - Oprava",
    u"Facture - Correction",
    u"Faktura - Oprava",
    // 52
    u"Numer dokumentu korygowanego",
    u"Corrected document",
    u"Document korrigiert",
    u"Dokument opraveno",
    u"Document corrigé",
    u"Dokument opraveno",
    // 53
    u"Data dokumentu korygowanego",
    u"Date of corrected document",
    u"Belegdatum korrigiert",
    u"Dátum dokumentu opraveny",
    u"Date du document corrigé",
    u"Datum dokumentu opraveny",
    // 54
    u"Kwoty po przeliczeniu",
    u"Amounts restated",
    u"Beträge angepasst",
    u"Přepracované sumy",
    u"Montants retraités",
    u"Přepracované částky",
    // 55
    u"Przyczyna korekty",
    u"Reason for correction",
    u"Grund für die Korrektur",
    u"Důvod k nápravě",
    u"Raison pour la correction",
    u"Důvod k nápravě",
    // 56
    u"Po korekcie",
    u"After correction",
    u"Nach der Korrektur",
    u"Po oprave",
    u"Apres correction",
    u"Po úpravě",
    // 57
    u"Przed korektą",
    u"Before correction",
    u"Vor der Korrektur",
    u"Pred opravou",
    u"Avant de correction",
    u"Před opravou",
    // 58
    u"Różnica między dokumentem korygowanym a korektą",
    u"The difference between the corrected document and the correction",
    u"Der Unterschied zwischen korrigiert Document und die Korrektur",
    u"Rozdiel medzi opravené a korekčného dokumente",
    u"La différence entre le document corrigé et la correction",
    u"Rozdíl mezi opraveny a odstranění dokumentu",
    // 59
    u"Wartość faktury przed korektą",
    u"Invoice value before correction",
    u"Rechnungsbetrag vor der Korrektur",
    u"Faktura hodnota pred opravou",
    u"Montant de la facture avant correction",
    u"Faktura hodnota před opravou",
    // 60
    u"Wartość faktury po korekcie",
    u"Invoice value after correction",
    u"Rechnungsbetrag nach der Korrektur",
    u"Faktura hodnota po oprave",
    u"Valeur de la facture apres correction",
    u"Faktura hodnota po úpravě",
    // 61
    u"Konto",
    u"Bank account",
    u"Kontonummer",
    u"Bankový účet",
    u"Compte en banque",
    u"Bankovní účet",
    // 62
    u"gotówką",
    u"cash",
    u"Bargeld",
    u"hotovost",
    u"cash",
    u"hotovost",
    // 63
    u"zapłacono gotówką",
    u"paid by cash",
    u"Bargeld bezahlt",
    u"splatné v hotovosti",
    u"payable en especes",
    u"splatné v hotovosti",
    // 64
    u"przelewem",
    u"money transfer",
    u"Überweisung",
    u"Bankovní převod",
    u"virement bancaires",
    u"Bankový prevod",
    // 65
    u"zapłacono przelewem",
    u"paid by money transfer",
    u"per Überweisung bezahlt",
    u"splatné v bankovní převod",
    u"virement bancaires",
    u"splatné v bankový prevod",
    // 66
    u"czekiem",
    u"cheque",
    u"Scheck",
    u"šekem",
    u"cheque",
    u"šekem",
    // 67
    u"kartą płatniczą",
    u"charge card",
    u"Zahlungskarte",
    u"kreditní karta",
    u"carte de paiement",
    u"platobnou kartou",
    // 68
    u"kartą kredytową",
    u"credit card",
    u"Kreditkarte",
    u"kreditní karta",
    u"carte bancaire",
    u"platobnou kartou",
    // 69
    u"za pobraniem",
    u"cash on delivery",
    u"Nachnahme",
    u"paiement a la livraison",
    u"dobírka",
    u"na dobierku",
    // 70
    u"przekaz pocztowy",
    u"postal order",
    u"Postanweisung",
    u"mandat postal",
    u"poštové",
    u"poštovní poukázku",
    // 71
    u"wekslem",
    u"promissory note",
    u"Wechsel",
    u"směnka",
    u"lettre de change",
    u"zmenka",
    // 72
    u"akredytywą",
    u"letter of credit",
    u"Akkreditiv",
    u"akreditivu",
    u"accréditif",
    u"akreditív",
    // 73
    u"kompensata",
    u"compensation",
    u"Entschädigung",
    u"vzájemný zápočet",
    u"compensation",
    u"odškodnenie",
    // 74
    u"tysiąc ",
    u"thousand ",
    u"tausend",
    u"tisíc ",
    u"mille ",
    u"tisíc ",
    // 75
    u"milion ",
    u"million ",
    u"millionen",
    u"milion ",
    u"million ",
    u"milión ",
    // 76
    u"miliard ",
    u"billion ",
    u"milliarden",
    u"miliarda ",
    u"milliard ",
    u"miliarda ",
    // 77
    u"dni",
    u"days",
    u"Tage",
    u"dny",
    u"jours",
    u"dni",
    // 78
    u"Data odbioru",
    u"Date of receipt",
    u"Datum des Eingangs",
    u"Datum přijetí",
    u"Date de réception",
    u"Dátum prijatia",
    // 79
    u"Kwoty w złotych (PLN)",
    u"Amounts in Polish złoty (PLN)",
    u"Beträge in polnischen Złoty (PLN)",
    u"Částky v polských zlotých (PLN)",
    u"Montants en zlotys polonais (PLN)",
    u"Sumy v poľských zlotých (PLN)",
    // 80
    u"Kurs",
    u"Exchange rate",
    u"Wechselkurs",
    u"Směnný kurz",
    u"Taux de change",
    u"Výmenný kurz",
    // 81
    u"tabela",
    u"table",
    u"Tabelle",
    u"tabulka",
    u"tableau",
    u"tabuľka",
    // 82
    u"z dnia",
    u"of",
    u"vom",
    u"ze dne",
    u"du",
    u"zo dňa",
};

// Built once: the printouts ask for the same terms over and over.
const std::array<QString, printTermCount * printLanguageCount> &termTable()
{
    // The first call runs the lambda, and C++ makes other threads wait until it is done. Later
    // calls cost no conversion.
    static const auto table = [] {
        // Both arrays have 83 * 6 = 498 slots, so an index carries over unchanged. The compiler
        // rejects too many entries in termTexts but not too few: a comma lost between two literals
        // would join them, move each later text one slot forward and leave the last pointer null.
        // The German and French texts of term 21 are two literals joined into one entry in this
        // way.
        std::array<QString, printTermCount * printLanguageCount> t;
        // No length is passed, so fromUtf16 reads up to the terminating zero; a blank at the end,
        // as in "tysiąc ", stays part of the text.
        for (size_t i = 0; i < termTexts.size(); ++i)
            t[i] = QString::fromUtf16(termTexts[i]);
        return t;
    }();
    return table;
}

// Payment forms in the order they are tried: terms 62 to 73.
constexpr int firstPaymentFormTerm = 62;
// Inclusive end of the range that getPaymentFormText walks. A form added to the table outside 62
// to 73 is not recognised until the range covers it, and whatever lies inside is taken for a
// payment form.
constexpr int lastPaymentFormTerm = 73;
// The Polish text of this row, "w dniu dostawy", is compared with lower-cased input, so a capital
// in the table would stop the match. The same holds for term 44.
constexpr int termDeliveryDay = 42;
constexpr int termByContract = 44;
constexpr int termRemarks = 36;
// Supplies only the replacement word. The Polish word searched for is a literal in
// getPaymentTermText, so a change to this row's Polish text does not change what is recognised.
constexpr int termDays = 77;

} // namespace

// Turns the pair into one index: term 77 in German is 77 * 6 + 2 = 464, "Tage". The result is a
// QString of its own, so a caller may change it without touching the table.
QString getPrintTerm(int term, int language)
{
    // Each number is tested on its own because a check of the final index would let wrong pairs
    // through: term 0 with language 6 gives index 6, the Polish text of term 1.
    if (term < 0 || term >= printTermCount || language < 0 || language >= printLanguageCount)
        return QString();
    return termTable()[size_t(term * printLanguageCount + language)];
}

// Tries the two whole phrases first, then a date, then the word "dni" inside the text; the first
// that fits decides. In English "14 dni" becomes "14 days" and "Zgodnie z umową" becomes
// "according the contract".
QString getPaymentTermText(const QString &text, int language)
{
    // Lower case makes the comparisons independent of how the text was typed. The results are made
    // from this copy too, so typed capitals do not come back, not even in Polish.
    const QString lower = text.toLower();
    if (lower == getPrintTerm(termDeliveryDay, dlPolish))
        return getPrintTerm(termDeliveryDay, language);
    if (lower == getPrintTerm(termByContract, dlPolish))
        return getPrintTerm(termByContract, language);
    // A date such as 14.05.2025 is written with slashes on English printouts.
    if (language == dlEnglish && lower.count(QLatin1Char('.')) == 2)
        return QString(lower).replace(QLatin1Char('.'), QLatin1Char('/'));

    // Only the word "dni" is translated: a longer word that starts with the same
    // letters ("dniu") is left alone rather than turned into a half-translated one.
    const QString days = QStringLiteral(" dni");
    // The blank in front is part of the search, so "14dni" or a text that begins with "dni" is not
    // found and changes only to lower case. A result of -1 skips the loop.
    qsizetype at = lower.indexOf(days);
    while (at >= 0) {
        const qsizetype after = at + days.size();
        // The length is tested first because at() must not be called past the end. The word counts
        // when it ends the text or a non-letter follows, as in "14 dni od dostawy".
        if (after >= lower.size() || !lower.at(after).isLetter()) {
            QString result = lower;
            // Replacing starts behind the blank and covers the three letters of "dni", so the
            // spacing stays: "30 dni" gives "30 Tage". The return that follows leaves a second
            // "dni" in the text untranslated.
            result.replace(at + 1, 3, getPrintTerm(termDays, language));
            return result;
        }
        // Going on from the next character passes the rejected spot and keeps the loop finite. In
        // "w dniu 14 dni" the hit at 1 is followed by "u", the next one at 9 ends the text, and
        // English gives "w dniu 14 days".
        at = lower.indexOf(days, at + 1);
    }
    // Reached when nothing was recognised, for example by a date in a language other than English:
    // "14.05.2025" stays as it is.
    return lower;
}

// Finds the Polish text among the payment forms and takes the same row in the other language:
// "przelewem" is term 64, so German gives "Überweisung", or " - Überweisung" with the separator.
QString getPaymentFormText(const QString &text, int language, bool withSeparator)
{
    if (language == dlPolish)
        return text;
    QString translation;
    // Kept apart from the translation so that an empty table entry would still count as found and
    // not as an unknown form.
    bool found = false;
    // The flag ends the walk at the first match, so if two rows shared a Polish text the lower
    // number would win.
    for (int term = firstPaymentFormTerm; term <= lastPaymentFormTerm && !found; ++term) {
        // The comparison is exact, capitals included, unlike that of the payment term: "Przelewem"
        // is not recognised. "zapłacono przelewem" matches its own row, 65, and not 64 by its last
        // word.
        if (text == getPrintTerm(term, dlPolish)) {
            translation = getPrintTerm(term, language);
            found = true;
        }
    }
    // These two forms have no row in the table. They are printed unchanged but count as found, so
    // with the separator they still give a suffix, " - bacs".
    if (!found && (text == QLatin1String("bacs") || text == QLatin1String("paypall"))) {
        translation = text;
        found = true;
    }
    // An unknown form leaves nothing to append to the Polish text, hence the empty suffix; a
    // caller that prints the result on its own gets the typed text instead of a gap.
    if (!found)
        return withSeparator ? QString() : text;
    return withSeparator ? QStringLiteral(" - ") + translation : translation;
}

// Labels in other languages keep the Polish word and add the translation in brackets: English
// gives "Uwagi (remarks):".
QString getRemarksLabel(int language)
{
    // Polish is answered apart, or the label would repeat itself as "Uwagi (uwagi):".
    if (language == dlPolish)
        return QStringLiteral("Uwagi:");
    return QStringLiteral("Uwagi (") + getPrintTerm(termRemarks, language) + QStringLiteral("):");
}
