#include "LostServerTabsFixture.h"
#include <Eventually.h>

#include <ReplacementNote.h>

#include <QComboBox>
#include <QDialog>
#include <QMessageBox>
#include <QTabBar>
#include <QTimer>

namespace {

using namespace lostserver;

// The documents tab, scrolled to its end: a row clicked while the server is stopped tells the
// lost server (never an invoice without lines and nothing said); "Odśwież dane" while it stays
// stopped says it is still down and why; started again, "Odśwież dane" reads the list again
// on the document clicked before, with its lines. Stopped and started again while the user
// looked away, the next row clicked attaches again without a word and shows its lines.
TEST_F(LostServerTabs, TheDocumentsTabTellsTheLostServerAndComesBackAtTheNextClick)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    enterTab(TFormMain::Archiwum);
    ASSERT_EQ(window->activeArchiveList(), 0);
    scrollDocumentsToEnd();
    clickDocument(numberOf(2));
    ASSERT_EQ(currentDocument(), numberOf(2));
    ASSERT_EQ(itemNames(), QStringList{QStringLiteral("Pozycja 2")});
    ASSERT_EQ(told(), QStringList());

    server.stop();
    clickDocument(numberOf(3));
    const QList<MessageRecorder::Message> shown = messages.messages();
    EXPECT_EQ(told(), QStringList{lostText()});
    EXPECT_FALSE(lostText().contains(QStringLiteral("Dokument pozostaje")));
    if (!shown.isEmpty())
        keepScreenshot(window.get(), shown.first(), QStringLiteral("lost-server-documents-tab"));
    EXPECT_NE(itemNames(), QStringList{QStringLiteral("Pozycja 2")})
        << "the lines of the document clicked before stay under another";

    click(child<QAbstractButton>("btnFakturyPRefresh"));
    const QStringList still = told();
    ASSERT_EQ(still.size(), 1) << still.join(u'\n').toStdString();
    EXPECT_TRUE(still.first().startsWith(stillLostPrefix())) << still.first().toStdString();
    // A list tab holds no document: nothing is said of one staying in a window.
    EXPECT_TRUE(still.first().endsWith(QStringLiteral(". Program spróbuje połączyć się ponownie "
                                                      "przy następnej czynności.")))
        << still.first().toStdString();
    EXPECT_FALSE(still.first().contains(QStringLiteral("Dokument"))) << still.first().toStdString();

    ASSERT_TRUE(server.start()) << server.error().toStdString();
    click(child<QAbstractButton>("btnFakturyPRefresh"));
    QApplication::processEvents();
    EXPECT_EQ(told(), QStringList());
    EXPECT_EQ(rowOf(numberOf(1)) + 1, documents()->model()->rowCount());
    EXPECT_EQ(currentDocument(), numberOf(3));
    EXPECT_EQ(itemNames(), QStringList{QStringLiteral("Pozycja 3")});

    // Stopped and started while nobody clicked: the next click on a row attaches again.
    server.stop();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    scrollDocumentsToEnd();
    clickDocument(numberOf(4));
    // The list, closed by attaching again, is read again once the click has run.
    EXPECT_EVENTUALLY_EQ(documents()->model()->rowCount() > 0 ? currentDocument() : QString(),
                         numberOf(4));
    EXPECT_EQ(told(), QStringList());
    EXPECT_EQ(itemNames(), QStringList{QStringLiteral("Pozycja 4")});
}

// Each tab that reads the database: "Odśwież dane" while the server is stopped tells the lost
// server, once, and never a record "not found" or a failed load; started again, the next
// "Odśwież dane" reads the tab's rows without a word.
TEST_F(LostServerTabs, EveryTabThatReadsTellsTheLostServerAndReadsAgain)
{
    struct Case
    {
        int page;
        const char *refresh;
        const char *grid;
        int rows;
    };
    const Case cases[] = {
        {TFormMain::Sprzedawcy, "btnRefreshSprzedawcow", "DBGrid_Sprzedawcy", 1},
        {TFormMain::Nabywcy, "btnRefreshNabycow", "DBGrid_Kontrahenci", 2},
        {TFormMain::Towary, "btnRefreshTowary", "DBGrid_Towary", 2},
        {TFormMain::Pojazdy, "btnVehicleRefresh", nullptr, 0},
        {TFormMain::Ksiega, "btnRefreshPKPiR", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        enterTab(c.page);
        ASSERT_EQ(window->ZakladkaMain()->currentIndex(), c.page);
        ASSERT_EQ(told(), QStringList());
        server.stop();
        auto *refresh = child<QAbstractButton>(c.refresh);
        click(refresh);
        const QStringList lost = told();
        EXPECT_EQ(lost.size(), 1) << lost.join(u'\n').toStdString();
        EXPECT_TRUE(lost.value(0).startsWith(QStringLiteral("Brak połączenia z bazą danych: "
                                                            "Utracono połączenie")))
            << lost.join(u'\n').toStdString();
        for (const char *misnamed : {"Nie znaleziono", "Błąd podczas"})
            EXPECT_FALSE(lost.join(u'\n').contains(QString::fromUtf8(misnamed)));

        ASSERT_TRUE(server.start()) << server.error().toStdString();
        click(refresh);
        QApplication::processEvents();
        EXPECT_EQ(told(), QStringList());
        EXPECT_EQ(window->ZakladkaMain()->currentIndex(), c.page);
        if (c.grid) {
            QAbstractItemModel *model = child<TDBGridTav>(c.grid)->model();
            while (model->canFetchMore(QModelIndex()))
                model->fetchMore(QModelIndex());
            EXPECT_EQ(model->rowCount(), c.rows);
        }
    }
}

// A typed invoice saved through the document classes, as the documents tab, the cash window
// and the other tabs save, with no click in between: refused while the server is away (stopped,
// or gone at once as by a crash), stored once after it is back.
TEST_F(LostServerTabs, ADocumentSavedByTheDocumentClassesAttachesAgainAndIsStoredOnce)
{
    const std::function<void(FirebirdServer &)> stops[] = {
        [](FirebirdServer &s) { s.stop(); },
        [](FirebirdServer &s) { s.kill(); },
    };
    int round = 0;
    for (const auto &stop : stops) {
        SCOPED_TRACE(round);
        ++round;
        const QByteArray name = QStringLiteral("Naprawa %1").arg(round).toUtf8();
        InvoicePtr invoice(makeInvoice(numberOf(round), 0, {{"", name.constData(), 1, 150, "23"}}));
        stop(server);
        EXPECT_FALSE(invoice->save(true));
        const QStringList lost = told();
        EXPECT_EQ(lost.size(), 1) << lost.join(u'\n').toStdString();
        EXPECT_TRUE(lost.value(0).contains(QStringLiteral("Utracono połączenie")))
            << lost.join(u'\n').toStdString();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        EXPECT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
        EXPECT_EQ(told(), QStringList());
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE WHERE NAZWA = '%1'")
                           .arg(QString::fromUtf8(name))),
                  QStringList{QStringLiteral("1")});
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT NR_FAKTURY FROM FAKTURY ORDER BY NR_FAKTURY")),
              (QStringList{numberOf(1), numberOf(2)}));
}

// Another workstation restores the database while this one works: it holds the restore's
// marker and cuts this workstation's connection. A Save of the typed invoice then is refused
// with message 243 naming that workstation, and the invoice stays. Once the restore is done
// (its note stored, its marker gone), the first click tells that the data was replaced, by
// whom and when, never that a stopped server is to be started, and the next Save stores it.
TEST_F(LostServerTabs, ARefusalDuringARestoreIsFollowedByTheNoticeOfTheReplacement)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    enterTab(TFormMain::Archiwum);
    scrollDocumentsToEnd();
    clickDocument(numberOf(2));
    ASSERT_EQ(told(), QStringList());

    // The other workstation: its marker, then this one's connection cut.
    fb::Attachment holder;
    beginRestoreElsewhere(holder);

    InvoicePtr invoice(makeInvoice(numberOf(kInvoices + 1), 0, {{"", "Naprawa", 1, 150, "23"}}));
    EXPECT_FALSE(invoice->save(true));
    const QList<MessageRecorder::Message> refusal = messages.messages();
    const QStringList refused = told();
    ASSERT_FALSE(refused.isEmpty());
    const QString expected243 = getMessageInformation(243, QString()).second;
    EXPECT_TRUE(refused.first().contains(expected243)) << refused.join(u'\n').toStdString();
    // The workstation is named with its process, so two on one computer are told apart.
    EXPECT_TRUE(
        refused.first().contains(QStringLiteral("PID %1)").arg(QCoreApplication::applicationPid())))
        << refused.join(u'\n').toStdString();
    for (const QString &text : refused)
        EXPECT_FALSE(text.contains(QStringLiteral("uruchomić serwer"))) << text.toStdString();
    if (!refusal.isEmpty())
        keepScreenshot(window.get(), refusal.first(), QStringLiteral("restore-refusal"));

    // The restore done: its note in the database, its marker gone.
    const ReplacementNote::Note note = ReplacementNote::newNote(
        ReplacementNote::Kind::Restore, QStringLiteral("kopia.zip"),
        QDateTime(QDate(2026, 3, 14), QTime(18, 0)), QStringLiteral("/tmp/bezpieczna.zip"));
    {
        fb::Attachment restored;
        restored.attach(database.params());
        ReplacementNote::write(restored, note);
        restored.detach();
    }
    holder.dropDatabase();

    click(child<QAbstractButton>("btnFakturyPRefresh"));
    QApplication::processEvents();
    const QList<MessageRecorder::Message> replaced = messages.messages();
    EXPECT_EQ(told(), QStringList{QStringLiteral("Uwaga!: ") + ReplacementNote::noticeText(note)});
    if (!replaced.isEmpty())
        keepScreenshot(window.get(), replaced.first(), QStringLiteral("replacement-notice"));
    EXPECT_EQ(rowOf(numberOf(1)) + 1, documents()->model()->rowCount());

    EXPECT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(told(), QStringList());
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM WYST_POZYCJE WHERE NAZWA = 'Naprawa'")),
              QStringList{QStringLiteral("1")});
}

// A workstation on the issue tab when the server stops, the goods' group field left last: the
// goods tab opened during the loss (first opened then, or read before) tells it, leaving the
// group field reads nothing, and "Edytuj towar" clicked there opens nothing. Started again,
// the issue tab's goods list holds the goods at its next use, and the goods tab opened again
// shows its list: no goods window opens for the click made during the loss.
TEST_F(LostServerTabs, AfterTheStartEachListIsReadAgainAndNoClickOfTheLossIsCarriedOut)
{
    auto *goods = child<QComboBox>("cbbSetWare");
    const auto offered = [goods] {
        QStringList idents;
        for (int i = 0; i < goods->count(); ++i)
            if (!goods->itemText(i).isEmpty())
                idents << goods->itemText(i);
        return idents;
    };
    const QStringList both{QStringLiteral("T1"), QStringLiteral("T2")};
    // The boxes are real modal windows, as the user meets them, closed as the user closes them.
    MessageBoxPresenter recorder;
    recorder = setMessageBoxPresenter(
        [&recorder](int kind, const QString &caption, const QString &text) {
            recorder(kind, caption, text);
            std::unique_ptr<QMessageBox> box = createMessageBox(kind, caption, text);
            box->exec();
        });
    QStringList opened;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&opened] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (!qobject_cast<QMessageBox *>(modal))
            opened << QString::fromLatin1(modal->metaObject()->className());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll.start();
    auto *tabs = window->ZakladkaMain();
    const auto clickTab = [&](int page) {
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        QApplication::processEvents();
    };
    // Goods as the goods window stores them (the fixture's rows leave the mark empty).
    database.runAll({"UPDATE TOWARY SET USUNIETY = 0"});
    // A new document, as the program starts one: its lists are read.
    click(child<QAbstractButton>("btnNew"));
    for (const bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore);
        if (readBefore)
            clickTab(TFormMain::Towary);
        clickTab(TFormMain::Wystaw);
        ASSERT_EQ(tabs->currentIndex(), TFormMain::Wystaw);
        EXPECT_EVENTUALLY_EQ(offered(), both);
        // The user was in the goods' group field last: leaving it reads the goods of the group.
        click(child<QComboBox>("cbbSetWareGroup"));
        told();

        server.stop();
        clickTab(TFormMain::Towary);
        EXPECT_EQ(told(), QStringList{lostText()});
        auto *edit = child<QAbstractButton>("pnEdytujTowary");
        ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
        click(edit);
        const QStringList duringLoss = told();
        EXPECT_LE(duringLoss.size(), 1) << duringLoss.join(u'\n').toStdString();
        EXPECT_EQ(opened, QStringList());

        ASSERT_TRUE(server.start()) << server.error().toStdString();
        clickTab(TFormMain::Wystaw);
        ASSERT_EQ(tabs->currentIndex(), TFormMain::Wystaw);
        click(goods);
        QApplication::processEvents();
        EXPECT_EQ(offered(), both);
        EXPECT_EQ(told(), QStringList());

        clickTab(TFormMain::Towary);
        ASSERT_EQ(tabs->currentIndex(), TFormMain::Towary);
        click(child<TDBGridTav>("DBGrid_Towary")->viewport());
        QApplication::processEvents();
        EXPECT_EQ(opened, QStringList()) << "a click of the loss carried out after the start";
        EXPECT_EQ(told(), QStringList());
        QAbstractItemModel *model = child<TDBGridTav>("DBGrid_Towary")->model();
        ASSERT_NE(model, nullptr);
        EXPECT_EVENTUALLY_EQ(model->rowCount(), 2);
        opened.clear();
    }
    setMessageBoxPresenter(std::move(recorder));
}

// The status line names the place of the data in the interface's language.
TEST_F(LostServerTabs, TheStatusLineSpeaksTheInterfacesLanguage)
{
    const QString place = QStringLiteral("\u201E") + server.server()
                          + QStringLiteral("\u201D, %1 \u201E") + serverPath
                          + QStringLiteral("\u201D");
    EXPECT_EQ(dataPlaceText(),
              QStringLiteral("Baza danych: serwer ") + place.arg(QStringLiteral("plik")));
    const int before = getLanguage();
    setLanguage(1);
    EXPECT_EQ(dataPlaceText(),
              QStringLiteral("База даних: сервер ") + place.arg(QStringLiteral("файл")));
    setLanguage(before);
}

// The texts the user reads about a lost server, a restore and the switch of the database, in
// both languages of the interface.
TEST(LostServerTexts, AreFormalAndTranslated)
{
    struct Case
    {
        int language;
        QString lost;
        QString still;
        QString refused;
        QString question;
        QString caption;
    };
    const QString where = QStringLiteral("\u201Eserwer\u201D (baza \u201E/srv/Veverad.fdb\u201D)");
    const QString why = QStringLiteral("\u201Eserwer\u201D: serwer nie odpowiada.");
    const Case cases[] = {
        {0,
         QStringLiteral("Utracono połączenie z serwerem bazy danych ") + where
             + QStringLiteral(". Proszę uruchomić serwer bazy danych na komputerze z bazą (na "
                              "Debianie: sudo systemctl start firebird3.0) albo sprawdzić sieć; "
                              "program połączy się ponownie sam przy następnej czynności. "
                              "Dokument pozostaje w oknie."),
         QStringLiteral("Nadal brak połączenia z serwerem bazy danych ") + why
             + QStringLiteral(" Dokument pozostaje w oknie; program spróbuje połączyć się "
                              "ponownie przy następnej czynności."),
         QStringLiteral("Baza danych jest właśnie odtwarzana lub naprawiana na innym stanowisku. "
                        "Proszę poczekać, aż ta operacja się zakończy, i spróbować ponownie; "
                        "program nie musi być zamykany. Odtwarza ją:"),
         QStringLiteral("Wystawiany dokument nie został zapisany, a program przełączy się na "
                        "wybraną bazę danych.\nCzy zapisać go przed przełączeniem bazy danych?"),
         QStringLiteral("Brak połączenia z bazą danych")},
        {1,
         QStringLiteral("Втрачено з'єднання з сервером бази даних ") + where
             + QStringLiteral(". Будь ласка, запустіть сервер бази даних на комп'ютері з базою (у "
                              "Debian: sudo systemctl start firebird3.0) або перевірте мережу; "
                              "програма сама підключиться знову під час наступної дії. Документ "
                              "залишається у вікні."),
         QStringLiteral("Досі немає з'єднання з сервером бази даних ") + why
             + QStringLiteral(" Документ залишається у вікні; програма спробує підключитися "
                              "знову під час наступної дії."),
         QStringLiteral("Базу даних саме зараз відновлюють або ремонтують на іншому робочому "
                        "місці. Будь ласка, зачекайте, доки ця операція завершиться, і спробуйте "
                        "ще раз; закривати програму не потрібно. Її відновлює:"),
         QStringLiteral("Документ, що виставляється, не збережено, а програма перемкнеться на "
                        "вибрану базу даних.\nЗберегти його перед перемиканням бази даних?"),
         QStringLiteral("Немає з'єднання з базою даних")},
    };
    const int before = getLanguage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        setLanguage(c.language);
        EXPECT_EQ(getMessageInformation(280, where).second, c.lost);
        EXPECT_EQ(getMessageInformation(281, why).second, c.still);
        EXPECT_EQ(getMessageInformation(243, QString()).second, c.refused);
        QuestionResult question;
        ASSERT_TRUE(getQuestion(24, question));
        EXPECT_EQ(translateText(question.text), c.question);
        EXPECT_EQ(translateText(connectionFailureCaption()), c.caption);
        // Nothing closes when the database is switched.
        EXPECT_FALSE(c.question.contains(QStringLiteral("zamknięciem")));
        // The notices of the kinds that do not go to KSeF.
        for (int notice = 11; notice <= 20; ++notice) {
            TFormAnnouncement form(nullptr, announcementText(notice), 150);
            const QString shown = form.findChild<QLabel *>(QStringLiteral("lblStatement"))->text();
            EXPECT_EQ(shown.contains(QStringLiteral("nie wchodzą do systemu KSeF")),
                      c.language == 0)
                << notice << ' ' << shown.toStdString();
            EXPECT_EQ(shown.contains(QStringLiteral("не входять до системи KSeF")), c.language == 1)
                << notice << ' ' << shown.toStdString();
        }
    }
    setLanguage(before);
}

} // namespace
