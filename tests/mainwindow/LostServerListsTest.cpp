#include "LostServerTabsFixture.h"
#include <Eventually.h>
#include "ModalAnswer.h"

#include <ForeignDocument.h>
#include <IssuePipeline.h>
#include <NumberAtSave.h>
#include <TEditTav.h>
#include <TFormKasa.h>
#include <TIssueTab.h>
#include <TRadioGroupTav.h>
#include <TBitBtnTav.h>

#include <QLineEdit>

// What the lists, the item pane, the search labels and the follow-up actions show and tell
// while the database server is stopped and after it is started again, on a workstation that
// shares its database on the loopback Firebird server; and the notices of a lost server, a
// restore and a renumbering in the Ukrainian interface.

namespace {

using namespace lostserver;

// A foreign-language invoice as the printout classes make it: the printing is not looked at.
class TestForeignInvoice : public AForeignDocument
{
public:
    using AForeignDocument::AForeignDocument;
    std::pair<bool, QString> prepare(int, int) override { return {true, QString()}; }
};

class LostServerLists : public LostServerTabs
{
protected:
    QAbstractItemModel *documentsModel() const { return documents()->model(); }

    int shownRows() const { return documentsModel()->rowCount(); }

    void showArchivePage(int page)
    {
        enterTab(TFormMain::Archiwum);
        click(window->ZakladkiArchiwum()->tabBar());
        window->ZakladkiArchiwum()->setCurrentIndex(page);
        QApplication::processEvents();
    }

    // The key of the current row of the shown page.
    QString currentKey() const
    {
        return documents()->currentFieldText(window->activeArchiveKeyColumn()).trimmed();
    }

    void storeForeignInvoice(const QString &number)
    {
        DocumentItems *items = newDocumentItems();
        items->getDocumentTypes().type = 31;
        items->setDefaultVatRate(QStringLiteral("23"));
        IItem *item = items->newItem();
        item->setName(QStringLiteral("Repair"));
        item->setUnit(QStringLiteral("szt."));
        item->setQuantity(1);
        item->setNetUnitPrice(200);
        item->setVatRate(QStringLiteral("23"));
        items->add(item);
        items->renumber(true);
        items->computeVatRates();
        std::unique_ptr<TestForeignInvoice, ReleaseDeleter> invoice(
            new TestForeignInvoice(false, items, 1));
        invoice->setNumber(number);
        invoice->setVendorIdent(QStringLiteral("V1"));
        invoice->setPurchaserIdent(QStringLiteral("K1"));
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    }

    // A cash-in voucher paying the invoice, through "Kasa / KP" as the user takes it.
    void payByVoucher(const QString &number, const QString &amount)
    {
        showArchivePage(0);
        scrollDocumentsToEnd();
        clickDocument(number);
        whenModalShown("TFormKasa", [amount](QWidget *modal) {
            auto *form = static_cast<TFormKasa *>(modal);
            form->findChild<QLineEdit *>(QStringLiteral("edtWplata0"))->setText(amount);
            form->btnZapiszClick();
        });
        // The invoices stored by the document classes carry nothing left to pay: the window
        // asks whether to take the money anyway.
        messages.queueAnswer(mrYes);
        click(child<QAbstractButton>("btnKasa"));
        ASSERT_EQ(told(), QStringList());
    }

    // "Wystaw jako nowy" with the option of the new-document dialog ("Wczytaj" 0, "Zapisz" 1).
    void issueAsNew(int option)
    {
        bool answered = false;
        whenModalShown(
            "TFormNewDocument",
            [option](QWidget *dialog) {
                dialog->findChild<TRadioGroupTav *>(QStringLiteral("rgOptions"))
                    ->setItemIndex(option);
                dialog->findChild<TBitBtnTav *>(QStringLiteral("btnOK"))->click();
            },
            &answered);
        click(child<QAbstractButton>("btnWystawNowa"));
        EXPECT_TRUE(answered);
    }
};

// A list whose action fails while the server is stopped keeps its rows and its document,
// with the loss told once; the first action after the start reads the list again on the same
// document. The pages the fault was met on, and the actions that read the list again after a
// write.
TEST_F(LostServerLists, AListKeepsItsRowsThroughTheLossAndIsReadAgainOnItsDocument)
{
    storeInvoices();
    storeForeignInvoice(QStringLiteral("1/03/2026/Z"));
    storeForeignInvoice(QStringLiteral("2/03/2026/Z"));
    // Invoice N is N,00 net at 23 %.
    payByVoucher(numberOf(5), QStringLiteral("6,15"));
    payByVoucher(numberOf(6), QStringLiteral("7,38"));
    if (HasFatalFailure())
        return;
    ASSERT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM KP")), QStringList{QStringLiteral("2")});
    const QString storedSql = QStringLiteral(
        "SELECT NR_FAKTURY, ZAPLACONA, (SELECT COUNT(*) FROM KP) FROM FAKTURY ORDER BY NR_FAKTURY");
    const QStringList stored = rows(storedSql);
    messages.clear();

    struct Case
    {
        const char *name;
        int page;
        QString document;
        std::function<void()> failing;
    };
    const Case cases[] = {
        {"Odśwież dane, Veverad podstawowe", 0, numberOf(4),
         [&] {
             click(child<QAbstractButton>("btnFakturyPRefresh"));
         }},
        {"Odśwież dane, Zagraniczne", 11, QStringLiteral("1/03/2026/Z"),
         [&] {
             click(child<QAbstractButton>("btnFakturyPRefresh"));
         }},
        {"Odśwież dane, Wpłaty KP", 10, QString(),
         [&] {
             click(child<QAbstractButton>("btnFakturyPRefresh"));
         }},
        {"Zapłacona", 0, numberOf(7),
         [&] {
             auto *paid = child<QAbstractButton>("checkZaplacona0");
             ASSERT_TRUE(paid->isVisible());
             QTest::mouseClick(paid, Qt::LeftButton);
         }},
        {"Wystaw jako nowy", 0, numberOf(8),
         [&] {
             // Nothing can be issued from rows that cannot be read: no dialog
             // asks what to do.
             const UnansweredModalGuard guard;
             click(child<QAbstractButton>("btnWystawNowa"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showArchivePage(c.page);
        scrollDocumentsToEnd();
        const int rows = shownRows();
        ASSERT_GE(rows, 2);
        if (!c.document.isEmpty())
            clickDocument(c.document);
        const QString document = currentKey();
        ASSERT_FALSE(document.isEmpty());
        ASSERT_EQ(told(), QStringList());

        server.stop();
        c.failing();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(told(), QStringList{lostText()});
        EXPECT_EQ(shownRows(), rows);
        EXPECT_EQ(currentKey(), document);

        ASSERT_TRUE(server.start()) << server.error().toStdString();
        click(child<QAbstractButton>("btnFakturyPRefresh"));
        EXPECT_EQ(told(), QStringList());
        EXPECT_EVENTUALLY_EQ(shownRows() > 0 ? currentKey() : QString(), document);
        EXPECT_EQ(told(), QStringList());
    }

    // After those failed actions, "Wystaw jako nowy" loads the document the list stands on, its
    // customer found on the issue tab's list.
    showArchivePage(0);
    scrollDocumentsToEnd();
    clickDocument(numberOf(2));
    issueAsNew(0);
    EXPECT_EQ(told(), QStringList());
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
    EXPECT_EQ(window->issueTab()->documentItems()->count(), 1);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    QApplication::processEvents();

    // Stopped and started again under the list: "Wystaw jako nowy" finds the document the list
    // stands on and loads its lines into the issue tab.
    showArchivePage(0);
    scrollDocumentsToEnd();
    clickDocument(numberOf(3));
    server.stop();
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    issueAsNew(0);
    EXPECT_FALSE(told().contains(QStringLiteral("Informacja: Dokument nie został wybrany.")));
    EXPECT_EQ(window->ZakladkaMain()->currentIndex(), int(TFormMain::Wystaw));
    EXPECT_EQ(window->issueTab()->documentItems()->count(), 1);
    // Nothing was written while the server was away.
    EXPECT_EQ(rows(storedSql), stored);
}

// A row clicked while the server is stopped has no lines to show; once the server is back, the
// next click on that same row reads its lines.
TEST_F(LostServerLists, TheNextClickOnARowClickedDuringTheLossShowsItsLines)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    showArchivePage(0);
    scrollDocumentsToEnd();
    clickDocument(numberOf(2));
    ASSERT_EQ(itemNames(), QStringList{QStringLiteral("Pozycja 2")});

    server.stop();
    clickDocument(numberOf(3));
    EXPECT_EQ(told(), QStringList{lostText()});
    EXPECT_EQ(currentDocument(), numberOf(3));

    ASSERT_TRUE(server.start()) << server.error().toStdString();
    scrollDocumentsToEnd();
    clickDocument(numberOf(3));
    EXPECT_EVENTUALLY_EQ(itemNames(), QStringList{QStringLiteral("Pozycja 3")});
    EXPECT_EQ(currentDocument(), numberOf(3));
    EXPECT_EQ(told(), QStringList());
}

// A search typed while the server is stopped leaves the rows shown and says nothing of what
// was found; the loss alone is told. Typed again after the start, it counts what it found.
TEST_F(LostServerLists, ASearchDuringTheLossSaysNothingOfWhatItFound)
{
    struct Case
    {
        int tab;
        const char *box;
        const char *label;
        const char *grid;
        char typed;
    };
    const Case cases[] = {
        {TFormMain::Sprzedawcy, "edtWantedVendor", "lblFoundVendors", "DBGrid_Sprzedawcy", 'V'},
        {TFormMain::Nabywcy, "edtWantedPurchaser", "lblFoundPurchasers", "DBGrid_Kontrahenci", 'K'},
        {TFormMain::Towary, "edtWantedItem", "lblFoundItems", "DBGrid_Towary", 'O'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        enterTab(c.tab);
        auto *box = child<QLineEdit>(c.box);
        auto *label = child<QLabel>(c.label);
        QAbstractItemModel *model = child<TDBGridTav>(c.grid)->model();
        ASSERT_TRUE(box->isVisible());
        const int rows = model->rowCount();
        ASSERT_GT(rows, 0);
        ASSERT_EQ(told(), QStringList());

        server.stop();
        box->setFocus();
        QTest::keyClick(box, c.typed);
        EXPECT_EQ(told(), QStringList{lostText()});
        EXPECT_EQ(label->text(), QString());
        EXPECT_EQ(model->rowCount(), rows);

        ASSERT_TRUE(server.start()) << server.error().toStdString();
        QTest::keyClick(box, Qt::Key_End);
        EXPECT_EQ(told(), QStringList());
        EXPECT_TRUE(label->text().startsWith(QStringLiteral("Znaleziono ")))
            << label->text().toStdString();
        box->clear();
        QTest::keyClick(box, Qt::Key_End);
    }
}

// The documents tab's "KSeF" while the server is stopped tells the loss alone: no invoice is
// said to be missing, nothing is asked about its file.
TEST_F(LostServerLists, KsefDuringTheLossTellsOnlyTheLoss)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    showArchivePage(0);
    scrollDocumentsToEnd();
    clickDocument(numberOf(4));
    auto *send = child<QAbstractButton>("btnEInvoice");
    ASSERT_TRUE(send->isVisible());
    ASSERT_EQ(told(), QStringList());

    server.stop();
    click(send);
    EXPECT_EQ(told(), QStringList{lostText()});
    EXPECT_TRUE(messages.questions().isEmpty());
    ASSERT_TRUE(server.start()) << server.error().toStdString();
}

// A save outside the issue tab while the server is stopped is told once, as the loss, never
// as data to be checked; the window keeps what was typed and nothing is stored.
TEST_F(LostServerLists, ASaveDuringTheLossIsToldOnceAsTheLoss)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    struct Case
    {
        const char *name;
        std::function<void()> open;
        const char *window;
        const char *field;
        QString typed;
        const char *ok;
        QString storedSql;
        QString stored;
    };
    const Case cases[] = {
        {"cash voucher",
         [&] {
             showArchivePage(0);
             scrollDocumentsToEnd();
             clickDocument(numberOf(9));
             messages.queueAnswer(mrYes);
             click(child<QAbstractButton>("btnKasa"));
         },
         "TFormKasa", "edtWplata0", QStringLiteral("9,00"), "btnZapisz",
         QStringLiteral("SELECT COUNT(*) FROM KP"), QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString typedAfter;
        bool stillOpen = false;
        QStringList toldAtOk;
        whenModalShown(c.window, [&](QWidget *modal) {
            auto *field = modal->findChild<QLineEdit *>(QString::fromLatin1(c.field));
            ASSERT_NE(field, nullptr);
            field->setText(c.typed);
            server.stop();
            auto *ok = modal->findChild<QAbstractButton *>(QString::fromLatin1(c.ok));
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
            toldAtOk = told();
            typedAfter = field->text();
            stillOpen = modal->isVisible();
        });
        c.open();
        if (HasFatalFailure())
            return;
        // The voucher typed stays in its window, and the loss says so.
        EXPECT_EQ(toldAtOk, QStringList{lostText(true)}) << logger.errors.join(u'\n').toStdString();
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(typedAfter, c.typed);
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        // The next click attaches again; the data are then read through the window's
        // connection.
        click(child<QAbstractButton>("btnFakturyPRefresh"));
        EXPECT_EQ(told(), QStringList());
        EXPECT_EQ(rows(c.storedSql), QStringList{c.stored});
    }
}

// In the Ukrainian interface, what a lost server brings is Ukrainian, the server, the file and
// the cause's names kept: 280 with the database named, then 281 with why the server is still
// not reached; a list tab holds no document, so neither says one stays in a window.
TEST_F(LostServerLists, TheLostServerIsToldInUkrainian)
{
    const LanguageScope ukrainian(1);
    enterTab(TFormMain::Nabywcy);
    auto *refresh = child<QAbstractButton>("btnRefreshNabycow");
    ASSERT_EQ(told(), QStringList());

    server.stop();
    click(refresh);
    click(refresh);
    const QList<MessageRecorder::Message> shown = messages.messages();
    for (int i = 0; i < shown.size(); ++i)
        keepScreenshot(window.get(), shown[i], QStringLiteral("uk-lost-server-%1").arg(i + 1));
    const QStringList lost = told();
    const QString port = server.server().section(u'/', 1);
    const QString host = server.server().section(u'/', 0, 0);
    EXPECT_EQ(lost,
              (QStringList{
                  QStringLiteral("Немає з'єднання з базою даних: Втрачено з'єднання з сервером "
                                 "бази даних \u201E")
                      + server.server() + QStringLiteral("\u201D (база \u201E") + serverPath
                      + QStringLiteral("\u201D). Будь ласка, запустіть сервер бази даних на "
                                       "комп'ютері з базою (у Debian: sudo systemctl start "
                                       "firebird3.0) або перевірте мережу; програма сама "
                                       "підключиться знову під час наступної дії."),
                  QStringLiteral("Немає з'єднання з базою даних: Досі немає з'єднання з сервером "
                                 "бази даних \u201E")
                      + server.server() + QStringLiteral("\u201D: комп'ютер \u201E") + host
                      + QStringLiteral("\u201D не приймає з'єднань на порту ") + port
                      + QStringLiteral(": сервер Firebird на ньому не запущено, він слухає на "
                                       "іншому порту або порт закрито; будь ласка, запустіть "
                                       "сервер бази даних на комп'ютері з базою даних (у Debian: "
                                       "sudo systemctl start firebird3.0, див. у файлі README.md "
                                       "розділ \u201EKilka stanowisk\u201D) або попросіть про це "
                                       "особу, яка його обслуговує, і знову підключіться до бази "
                                       "(БАЗА ДАНИХ \u2192 Підключення до бази даних). Програма "
                                       "спробує підключитися знову під час наступної дії.")}));
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    click(refresh);
    EXPECT_EQ(told(), QStringList());
}

// In the Ukrainian interface, a refusal during another workstation's restore and the notice
// of the replacement after it come under Ukrainian captions, with Ukrainian text around the
// workstation's name, the archive and the times.
TEST_F(LostServerLists, TheRestoreIsToldInUkrainian)
{
    const LanguageScope ukrainian(1);
    fb::Attachment holder;
    beginRestoreElsewhere(holder);
    enterTab(TFormMain::Nabywcy);
    click(child<QAbstractButton>("btnRefreshNabycow"));
    if (!messages.messages().isEmpty())
        keepScreenshot(window.get(), messages.messages().first(),
                       QStringLiteral("uk-restore-refusal"));
    const QStringList refused = told();
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_TRUE(refused.first().startsWith(
        QStringLiteral("Увага!: Базу даних саме зараз відновлюють або ремонтують на іншому "
                       "робочому місці.")))
        << refused.first().toStdString();

    const auto timeText = [](const QDateTime &moment) -> QString {
        return formatDateIso(moment.date()) + QLatin1Char(' ')
               + moment.time().toString(QStringLiteral("HH:mm"));
    };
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
    click(child<QAbstractButton>("btnRefreshNabycow"));
    if (!messages.messages().isEmpty())
        keepScreenshot(window.get(), messages.messages().first(),
                       QStringLiteral("uk-replacement-notice"));
    const QStringList replaced = told();
    ASSERT_EQ(replaced.size(), 1) << replaced.join(u'\n').toStdString();
    EXPECT_EQ(replaced.first(),
              QStringLiteral("Увага!: Базу даних тим часом замінено даними з архіву kopia.zip на "
                             "робочому місці ")
                  + note.who + QStringLiteral(", ") + timeText(note.when)
                  + QStringLiteral(".\nДані походять з ") + timeText(note.archiveTime)
                  + QStringLiteral(": документів, збережених пізніше, у базі даних немає.\nДані "
                                   "до заміни збережено в архіві безпеки /tmp/bezpieczna.zip на "
                                   "робочому місці ")
                  + note.who + QLatin1Char('.'));
}

// The notices of a number the save changed, in both languages, the numbers kept.
TEST(RenumberingNotices, SpeakTheInterfacesLanguage)
{
    using Change = NumberAtSave::Change;
    struct Case
    {
        int language;
        Change change;
        const char *text;
    };
    const Case cases[] = {
        {0, Change::Taken,
         "Numer \"4/03/2026\" został w tym czasie nadany innemu dokumentowi. Dokument zapisano "
         "pod numerem \"5/03/2026\"."},
        {1, Change::Taken,
         "Номер \"4/03/2026\" тим часом надано іншому документу. Документ збережено під "
         "номером \"5/03/2026\"."},
        {1, Change::StoredBefore,
         "Документ уже було збережено під номером \"5/03/2026\": збереження, перерване втратою "
         "з'єднання, дійшло до сервера. Номер \"4/03/2026\" не використано."},
        {1, Change::SchemeMoved,
         "Номер \"4/03/2026\" уже не є наступним номером нумерації (тим часом почався новий "
         "період або дані в базі було замінено). Документ збережено під номером \"5/03/2026\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.change));
        const LanguageScope language(c.language);
        EXPECT_EQ(NumberAtSave::changeNotice(c.change, QStringLiteral("4/03/2026"),
                                             QStringLiteral("5/03/2026")),
                  QString::fromUtf8(c.text));
    }
}

} // namespace
