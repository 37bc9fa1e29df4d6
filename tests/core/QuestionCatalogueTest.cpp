/*
 * Checks the question catalogue from lookup to answer. getQuestion and getQuestionButtons fill
 * result structs; askQuestion, askCustomQuestion and confirmSelectedRows turn such texts into a
 * QuestionRequest, pass it to the current presenter and translate its answer for the caller. A
 * MessageRecorder takes the presenter's place: it must exist before the call, answers from its
 * queue or its default, and keeps the requests for inspection. The language and the message gate
 * are global settings, so a test that changes one also puts it back.
 */
#include <MessageCatalogue.h>
#include <MessageGate.h>
#include <QuestionCatalogue.h>

#include "MessageRecorder.h"

#include <Translation.h>

#include <gtest/gtest.h>

#include <QString>

TEST(QuestionCatalogue, GetQuestionGivesTextCaptionIconAndDefault)
{
    const struct
    {
        int number;
        // Filled in the order text, caption, icon, default button. A default of 0 leaves Yes
        // preselected, as for the retry in question 1, while MB_DEFBUTTON2 preselects No.
        QuestionResult expected;
    } cases[] = {
        {0,
         {QStringLiteral("Czy chcesz pobrać i zainstalować najnowszą wersję programu?\nProgram "
                         "zostanie zamknięty."),
          QStringLiteral("Aktualizacja"), MB_ICONQUESTION, MB_DEFBUTTON2}},
        {1,
         {QStringLiteral("Błąd połączenia. Informujemy, że nasz program korzysta z zewnętrznych "
                         "danych udostępnianych przez GUS. Nie bierzemy odpowiedzialności za ich "
                         "poprawność. Zdarza się, że sposób dostępu do bazy zostaje zmieniony. "
                         "Jeśli program nie pobiera danych, prosimy spróbować ponownie później.\n"
                         "Czy chcesz spróbować połączyć ponownie teraz?"),
          QStringLiteral("Uwaga!"), MB_ICONWARNING, 0}},
        {2,
         {QStringLiteral("Ta operacja wyczyści WSZYSTKIE zapisane dane i ustawienia\n w "
                         "programie!\nCzy na pewno chcesz kontynuować?"),
          QStringLiteral("UWAGA! TA OPERACJA WYCZYŚCI WSZYSTKIE DANE Z PROGRAMU!"), MB_ICONWARNING,
          MB_DEFBUTTON2}},
        {6,
         {QStringLiteral("Czy na pewno usunąć wybrany rekord?"), QStringLiteral("Uwaga!"),
          MB_ICONQUESTION, MB_DEFBUTTON2}},
        {12,
         {QStringLiteral("Nabywca o podanym numerze NIP nie znajduje się w bazie. \nCzy chcesz "
                         "dodać nowego nabywcę?"),
          QStringLiteral("Uwaga!"), MB_ICONQUESTION, MB_DEFBUTTON2}},
        {14,
         {QStringLiteral("Edycja szablonu spowoduje zmianę w archiwalnych umowach.\r\n\r\nCzy "
                         "kontynuować?"),
          QStringLiteral("Uwaga!"), MB_ICONQUESTION, MB_DEFBUTTON2}},
        {20,
         {QStringLiteral("Wystawiono fakturę z datą inną niż dzisiejsza. Wybierz\ntryb wysyłki do "
                         "KSeF lub ją anuluj zamykając to okno."),
          QStringLiteral("Uwaga!"), MB_ICONQUESTION, MB_DEFBUTTON2}},
        {22,
         {QStringLiteral("Faktura nie spełnia wymagań KSeF. Plik XML nie został wygenerowany, a "
                         "dokument został zapisany w bazie danych.\nUsuń fakturę lub zweryfikuj "
                         "i popraw wskazane pola, a następnie ponów operację."),
          QStringLiteral("Uwaga!"), MB_ICONQUESTION, MB_DEFBUTTON2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        QuestionResult result;
        ASSERT_TRUE(getQuestion(c.number, result));
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(result.text.toStdString(), c.expected.text.toStdString());
        EXPECT_EQ(result.caption, c.expected.caption);
        EXPECT_EQ(result.icon, c.expected.icon);
        EXPECT_EQ(result.defaultButton, c.expected.defaultButton);
    }
}

TEST(QuestionCatalogue, EveryNumberFromZeroToTwentyFourHasAQuestion)
{
    // 24 is the last number in use; the next test relies on 25 being unknown.
    for (int number = 0; number <= 24; ++number) {
        QuestionResult result;
        EXPECT_TRUE(getQuestion(number, result)) << number;
        EXPECT_FALSE(result.text.isEmpty()) << number;
    }
}

TEST(QuestionCatalogue, UnknownNumberLeavesTheDefaults)
{
    for (int number : {25, -1, 100}) {
        // Prefilled with other values to show that a failed lookup still overwrites every field.
        // The caller gets an empty text with the usual caption, icon and default, so only the
        // returned bool tells that there is no question.
        QuestionResult result{QStringLiteral("stale"), QStringLiteral("stale"), 0, 0};
        EXPECT_FALSE(getQuestion(number, result));
        EXPECT_EQ(result.text, QString());
        EXPECT_EQ(result.caption, QStringLiteral("Uwaga!"));
        EXPECT_EQ(result.icon, MB_ICONQUESTION);
        EXPECT_EQ(result.defaultButton, MB_DEFBUTTON2);
    }
}

TEST(QuestionCatalogue, ButtonSets)
{
    const struct
    {
        int set;
        bool exists;
        // Sets 1 and 2 have no cancel caption, so they suit dialogs asked without Cancel.
        QString yes, no, cancel;
    } cases[] = {
        {0, true, QStringLiteral("Dodaj z GUS"), QStringLiteral("Dodaj"), QStringLiteral("Anuluj")},
        {1, true, QStringLiteral("Popraw datę"), QStringLiteral("Wystaw w trybie offline"),
         QString()},
        {2, true, QStringLiteral("Ok"), QStringLiteral("Usuń"), QString()},
        {3, true, QStringLiteral("Zapisz"), QStringLiteral("Nie zapisuj"),
         QStringLiteral("Anuluj")},
        {4, false, QString(), QString(), QString()},
        {-1, false, QString(), QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        // The old captions must be gone afterwards even for an unknown set, and a set without a
        // cancel caption must clear that field as well.
        QuestionButtonResult result{QStringLiteral("stale"), QStringLiteral("stale"),
                                    QStringLiteral("stale")};
        EXPECT_EQ(getQuestionButtons(c.set, result), c.exists);
        EXPECT_EQ(result.yesCaption, c.yes);
        EXPECT_EQ(result.noCaption, c.no);
        EXPECT_EQ(result.cancelCaption, c.cancel);
    }
}

TEST(QuestionCatalogue, AskQuestionIsTrueOnlyForYes)
{
    MessageRecorder recorder;
    // Answers are used up in the order they were queued: Yes for question 2, then No and Cancel
    // for the two calls with question 6. Cancel counts as not confirmed, just like No.
    recorder.queueAnswer(mrYes);
    recorder.queueAnswer(mrNo);
    recorder.queueAnswer(mrCancel);
    EXPECT_TRUE(askQuestion(2));
    EXPECT_FALSE(askQuestion(6));
    EXPECT_FALSE(askQuestion(6));

    const QList<QuestionRequest> asked = recorder.questions();
    // Stops the test here if a request is missing, since the indexing below would run past the end
    // of the list.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_FALSE(asked[0].custom);
    EXPECT_EQ(asked[0].caption,
              QStringLiteral("UWAGA! TA OPERACJA WYCZYŚCI WSZYSTKIE DANE Z PROGRAMU!"));
    EXPECT_EQ(asked[0].icon, MB_ICONWARNING);
    EXPECT_EQ(asked[0].defaultButton, MB_DEFBUTTON2);
    EXPECT_EQ(asked[1].text, QStringLiteral("Czy na pewno usunąć wybrany rekord?"));
    EXPECT_TRUE(recorder.messages().isEmpty());
}

// A question the gate holds back (the database server lost, the loss told) is answered with
// the choice that stops the action: Yes to "przerwać?", No (Cancel) to any other.
TEST(QuestionCatalogue, AQuestionHeldBackStopsTheAction)
{
    MessageRecorder recorder;
    // A question that slipped past the gate would be answered Yes, which would break the cases
    // expecting false. For those expecting true, the empty request list at the end is the proof.
    recorder.setDefaultAnswer(mrYes);
    // Refuses only the kind mtQuestionGate and lets every other kind through. The gate that was
    // set before is returned and kept for restoring.
    const MessageBoxGate before
        = setMessageBoxGate([](int kind, const QString &) { return kind != mtQuestionGate; });
    // Question 15 asks whether to break off saving the remaining documents, so Yes is the answer
    // that stops. Question 6 asks whether to delete a record, so there No stops.
    const struct
    {
        int number;
        bool yes;
    } cases[] = {{11, true}, {15, true}, {6, false}, {8, false}, {13, false}, {23, false}};
    for (const auto &c : cases)
        EXPECT_EQ(askQuestion(c.number), c.yes) << c.number;
    // The custom form keeps the same rule but returns the button code. For an ordinary question
    // that code is mrCancel, even though askQuestion reports the same refusal as false.
    EXPECT_EQ(askCustomQuestion(15, 0, false), mrYes);
    EXPECT_EQ(askCustomQuestion(6, 0, true), mrCancel);
    setMessageBoxGate(before);
    EXPECT_TRUE(recorder.questions().isEmpty());
}

TEST(QuestionCatalogue, AskQuestionWithoutQuestionShowsNothing)
{
    MessageRecorder recorder;
    // Were a request sent despite the missing question, this default would turn the result into
    // true.
    recorder.setDefaultAnswer(mrYes);
    EXPECT_FALSE(askQuestion(25));
    EXPECT_FALSE(askQuestion(-1));
    EXPECT_TRUE(recorder.questions().isEmpty());
}

// In Polish and, read whole with the count in its place, in Ukrainian.
TEST(QuestionCatalogue, ConfirmSelectedRowsComposesTheQuestion)
{
    const QString confirm = QStringLiteral("Potwierdzenie");
    const QString confirmUk = QString::fromUtf8("Підтвердження");
    const struct
    {
        int language;
        // Actions 1, 2 and 3 print, save and send: a question icon with Yes preselected. Action 5
        // deletes, so it warns and preselects No.
        int action;
        // A count of 1 leaves the number out of the sentence, 2 to 4 take one plural form, and 5,
        // 12 or 22 take the other.
        int count;
        QString text;
        QString caption;
        int icon;
        int defaultButton;
    } cases[] = {
        {0, 1, 1, QStringLiteral("Czy wydrukować wybraną pozycję?"), confirm, MB_ICONQUESTION, 0},
        {0, 1, 3, QStringLiteral("Czy wydrukować 3 wybrane pozycje?"), confirm, MB_ICONQUESTION, 0},
        {0, 1, 12, QStringLiteral("Czy wydrukować 12 wybranych pozycji?"), confirm, MB_ICONQUESTION,
         0},
        {0, 2, 2, QStringLiteral("Czy zapisać 2 wybrane pozycje?"), confirm, MB_ICONQUESTION, 0},
        {0, 3, 4, QStringLiteral("Czy wysłać 4 wybrane pozycje?"), confirm, MB_ICONQUESTION, 0},
        {0, 3, 5, QStringLiteral("Czy wysłać 5 wybranych pozycji?"), confirm, MB_ICONQUESTION, 0},
        // Only the whole number counts: 22 reads like 5.
        {0, 5, 22, QStringLiteral("Czy na pewno usunąć 22 wybranych pozycji?"),
         QStringLiteral("Uwaga"), MB_ICONWARNING, MB_DEFBUTTON2},
        {0, 5, 1, QStringLiteral("Czy na pewno usunąć wybraną pozycję?"), QStringLiteral("Uwaga"),
         MB_ICONWARNING, MB_DEFBUTTON2},
        {1, 5, 1, QString::fromUtf8("Ви дійсно бажаєте видалити вибрану позицію?"),
         QString::fromUtf8("Увага"), MB_ICONWARNING, MB_DEFBUTTON2},
        {1, 5, 3, QString::fromUtf8("Ви дійсно бажаєте видалити 3 вибрані позиції?"),
         QString::fromUtf8("Увага"), MB_ICONWARNING, MB_DEFBUTTON2},
        {1, 1, 7, QString::fromUtf8("Надрукувати 7 вибраних позицій?"), confirmUk, MB_ICONQUESTION,
         0},
        {1, 2, 1, QString::fromUtf8("Зберегти вибрану позицію?"), confirmUk, MB_ICONQUESTION, 0},
        {1, 3, 2, QString::fromUtf8("Надіслати 2 вибрані позиції?"), confirmUk, MB_ICONQUESTION, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each case runs once with Yes and once with No. The recorder is created inside the loop,
        // so exactly one request is expected each time.
        for (int answer : {mrYes, mrNo}) {
            MessageRecorder recorder;
            recorder.queueAnswer(answer);
            setLanguage(c.language);
            const bool confirmed = confirmSelectedRows(c.action, c.count);
            // Put back before any check, because a failing ASSERT leaves the test at once and
            // would otherwise leave Ukrainian on for the tests that follow.
            setLanguage(languagePolish);
            EXPECT_EQ(confirmed, answer == mrYes);
            const QList<QuestionRequest> asked = recorder.questions();
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked[0].text.toStdString(), c.text.toStdString());
            EXPECT_EQ(asked[0].caption, c.caption);
            EXPECT_EQ(asked[0].icon, c.icon);
            EXPECT_EQ(asked[0].defaultButton, c.defaultButton);
            EXPECT_FALSE(asked[0].custom);
        }
    }
}

TEST(QuestionCatalogue, ConfirmSelectedRowsWithNothingSelectedShowsMessage37)
{
    MessageRecorder recorder;
    recorder.setDefaultAnswer(mrYes);
    // With a count of 0 there is nothing to confirm, so the call shows the notice and returns
    // false without asking. The default answer of Yes would reveal a question that was asked after
    // all.
    EXPECT_FALSE(confirmSelectedRows(5, 0));
    EXPECT_FALSE(confirmSelectedRows(1, 0));
    EXPECT_TRUE(recorder.questions().isEmpty());
    const MessageRecorder::Message notice{mtInformation, QStringLiteral("Informacja"),
                                          QStringLiteral("Nie wybrano żadnej pozycji!")};
    // Two calls, so the same notice appears twice; it is not suppressed the second time.
    EXPECT_EQ(recorder.messages(), (QList<MessageRecorder::Message>{notice, notice}));
}

TEST(QuestionCatalogue, ConfirmSelectedRowsOtherActionsGoAheadUnasked)
{
    MessageRecorder recorder;
    // These actions return true for every count tried, including 0. The notice about an empty
    // selection therefore belongs to the actions that ask, not to the count alone.
    for (int action : {0, 4, 6, 8, 9})
        for (int count : {0, 1, 7})
            EXPECT_TRUE(confirmSelectedRows(action, count)) << action << " " << count;
    EXPECT_TRUE(recorder.questions().isEmpty());
    EXPECT_TRUE(recorder.messages().isEmpty());
}

TEST(QuestionCatalogue, AskCustomQuestionUsesTheButtonSet)
{
    const struct
    {
        int number;
        int set;
        bool withCancel;
        // What the recorder returns in place of the user; expected is what the caller must
        // receive. They differ only for the answer 0, which becomes mrCancel.
        int answer;
        int expected;
        QString yes, no, cancel;
    } cases[] = {
        {12, 0, true, mrCancel, mrCancel, QStringLiteral("Dodaj z GUS"), QStringLiteral("Dodaj"),
         QStringLiteral("Anuluj")},
        {12, 0, true, mrYes, mrYes, QStringLiteral("Dodaj z GUS"), QStringLiteral("Dodaj"),
         QStringLiteral("Anuluj")},
        {20, 1, false, mrNo, mrNo, QStringLiteral("Popraw datę"),
         QStringLiteral("Wystaw w trybie offline"), QString()},
        {22, 2, false, mrYes, mrYes, QStringLiteral("Ok"), QStringLiteral("Usuń"), QString()},
        // A dialog closed some other way counts as Cancel.
        {22, 2, false, 0, mrCancel, QStringLiteral("Ok"), QStringLiteral("Usuń"), QString()},
        {23, 3, true, mrNo, mrNo, QStringLiteral("Zapisz"), QStringLiteral("Nie zapisuj"),
         QStringLiteral("Anuluj")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        MessageRecorder recorder;
        recorder.queueAnswer(c.answer);
        EXPECT_EQ(askCustomQuestion(c.number, c.set, c.withCancel), c.expected);
        const QList<QuestionRequest> asked = recorder.questions();
        ASSERT_EQ(asked.size(), 1);
        QuestionResult question;
        // The expected text is looked up again by number, so this test checks that the question
        // and the button set are combined, not how the question is worded.
        ASSERT_TRUE(getQuestion(c.number, question));
        EXPECT_TRUE(asked[0].custom);
        EXPECT_EQ(asked[0].text, question.text);
        EXPECT_EQ(asked[0].withCancel, c.withCancel);
        EXPECT_EQ(asked[0].yesCaption, c.yes);
        EXPECT_EQ(asked[0].noCaption, c.no);
        EXPECT_EQ(asked[0].cancelCaption, c.cancel);
    }
}

// The close question speaks the interface's language, its buttons too.
TEST(QuestionCatalogue, TheUnsavedDocumentQuestionIsAskedInUkrainian)
{
    MessageRecorder recorder;
    recorder.queueAnswer(mrCancel);
    // The texts are chosen while the question is being asked. The language can therefore be set
    // back right after the call, and the recorded request stays Ukrainian.
    setLanguage(languageUkrainian);
    const int answer = askCustomQuestion(23, 3, true);
    setLanguage(languagePolish);
    EXPECT_EQ(answer, mrCancel);
    const QList<QuestionRequest> asked = recorder.questions();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QString::fromUtf8("Документ, що виставляється, не збережено.\n"
                                               "Зберегти його перед закриттям програми?"));
    EXPECT_EQ(asked[0].yesCaption, QString::fromUtf8("Зберегти"));
    EXPECT_EQ(asked[0].noCaption, QString::fromUtf8("Не зберігати"));
    EXPECT_EQ(asked[0].cancelCaption, QString::fromUtf8("Анулювати"));
}

// The questions a send to KSeF asks speak the interface's language, their buttons and
// caption too.
TEST(QuestionCatalogue, TheQuestionsOfAKsefSendAreAskedInUkrainian)
{
    struct Case
    {
        int number;
        int set; // -1: a Yes/No box
        QString text;
        QString yes;
        QString no;
        // Compared only for the Yes/No box; the rows with a button set leave it empty.
        QString caption;
    };
    const Case cases[] = {
        {15, -1, QStringLiteral("Перервати збереження решти документів KSeF XML?"), QString(),
         QString(), QStringLiteral("Увага!")},
        {20, 1,
         QStringLiteral("Фактуру виставлено з датою, іншою ніж сьогоднішня. Виберіть\nрежим "
                        "надсилання до KSeF або скасуйте її, закривши це вікно."),
         QStringLiteral("Виправити дату"), QStringLiteral("Виставити в режимі офлайн"), QString()},
        {22, 2,
         QStringLiteral("Фактура не відповідає вимогам KSeF. Файл XML не згенеровано, а документ "
                        "збережено в базі даних.\nВидаліть фактуру або перевірте й виправте "
                        "вказані поля, а потім повторіть операцію."),
         QStringLiteral("OK"), QStringLiteral("Видалити"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        MessageRecorder recorder;
        setLanguage(languageUkrainian);
        // No answer is queued and the result is ignored, since only the recorded request matters
        // here.
        if (c.set < 0)
            askQuestion(c.number);
        else
            askCustomQuestion(c.number, c.set, false);
        setLanguage(languagePolish);
        const QList<QuestionRequest> asked = recorder.questions();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].text, c.text);
        // A Yes/No request carries no button captions of its own, so both are expected to be empty
        // for question 15.
        EXPECT_EQ(asked[0].yesCaption, c.yes);
        EXPECT_EQ(asked[0].noCaption, c.no);
        if (c.set < 0) {
            EXPECT_EQ(asked[0].caption, c.caption);
        }
    }
}

TEST(QuestionCatalogue, AskCustomQuestionWithoutQuestionOrSetIsMinusOne)
{
    MessageRecorder recorder;
    recorder.setDefaultAnswer(mrYes);
    // Question 5 exists but set 4 does not; in the next two calls the set exists and the question
    // does not. Either gap gives -1 before anything is shown, which callers can tell apart from
    // the mrCancel of a dialog closed some other way.
    EXPECT_EQ(askCustomQuestion(5, 4, false), -1);
    EXPECT_EQ(askCustomQuestion(25, 0, true), -1);
    EXPECT_EQ(askCustomQuestion(-1, 1, false), -1);
    EXPECT_TRUE(recorder.questions().isEmpty());
}

TEST(MessageRecorder, RestoresThePresentersItReplaced)
{
    // Recorders nest like a stack: each one puts back the presenters it found, so they have to be
    // destroyed in the reverse order of their creation.
    MessageRecorder outer;
    outer.setDefaultAnswer(mrYes);
    {
        MessageRecorder inner;
        showNumberedMessage(37, QString());
        // The inner recorder was given no answer, and what it returns then is not Yes. The outer
        // default does not reach it.
        EXPECT_FALSE(askQuestion(6));
        EXPECT_EQ(inner.messages().size(), 1);
    }
    // The inner recorder is gone by now, so this call and the next must arrive at the outer one.
    // Its counts of exactly one message and one question also show that nothing from the inner
    // block leaked into it.
    showNumberedMessage(37, QString());
    EXPECT_TRUE(askQuestion(6));
    EXPECT_EQ(outer.messages().size(), 1);
    EXPECT_EQ(outer.questions().size(), 1);
}
