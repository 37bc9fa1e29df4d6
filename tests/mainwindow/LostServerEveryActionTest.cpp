#include "LostServerTabsFixture.h"
#include <Eventually.h>
#include "ModalAnswer.h"

#include <TFormNumeration.h>
#include <TFormReports.h>

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <utility>

// Every control a user reaches on the tabs while the database server is stopped: the action
// tells the loss as its one box (a question asked before the database is used stays), and no
// message or question follows it; a window made for typing (a new record, the notes) may open
// over it, its own buttons telling the loss. Once the server is started, the same control does
// what it does without a word about the loss (where attaching again closed the list the user
// chose on, the first click reads it again and the next one does the work).

namespace {

using namespace lostserver;

// What the user meets, in the order met: "box: caption: text", "question: text",
// "window: class" for a modal window or a menu (closed at once, as a user would).
class MetBoxes
{
public:
    // `closesWindows` false leaves the windows to the test, which answers them itself.
    explicit MetBoxes(MessageRecorder &recorder, bool closesWindows = true)
        : m_recorder(recorder)
    {
        m_messages
            = setMessageBoxPresenter([this](int kind, const QString &caption, const QString &text) {
                  m_met << QStringLiteral("box: ") + caption + QStringLiteral(": ") + text;
                  if (m_messages)
                      m_messages(kind, caption, text);
              });
        m_questions = setQuestionPresenter([this](const QuestionRequest &request) {
            m_met << QStringLiteral("question: ") + request.text;
            if (m_yes == 0)
                return int(mrNo);
            --m_yes;
            return int(mrYes);
        });
        if (!closesWindows)
            return;
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { closeWindows(); });
        m_poll.start();
    }
    ~MetBoxes()
    {
        setMessageBoxPresenter(std::move(m_messages));
        setQuestionPresenter(std::move(m_questions));
    }
    MetBoxes(const MetBoxes &) = delete;
    MetBoxes &operator=(const MetBoxes &) = delete;

    // A menu of this name is left open for the user to choose in.
    void leaveMenuOpen(const QString &name) { m_menu = name; }

    // The next `count` questions are answered "Tak", any other "Nie".
    void answerYes(int count) { m_yes = count; }

    // What was met since the last look.
    QStringList take()
    {
        QApplication::processEvents();
        if (m_poll.isActive())
            closeWindows();
        m_recorder.clear();
        m_yes = 0;
        return std::exchange(m_met, QStringList());
    }

private:
    void closeWindows()
    {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            if (!m_menu.isEmpty() && popup->objectName() == m_menu)
                return;
            m_met << QStringLiteral("window: ")
                         + QString::fromLatin1(popup->metaObject()->className());
            popup->close();
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        m_met << QStringLiteral("window: ") + QString::fromLatin1(modal->metaObject()->className());
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }

    MessageRecorder &m_recorder;
    MessageBoxPresenter m_messages;
    QuestionPresenter m_questions;
    QTimer m_poll;
    QStringList m_met;
    int m_yes = 0;
    QString m_menu;
};

class LostServerEveryAction : public LostServerTabs
{
protected:
    struct Row
    {
        const char *control;
        int page;
        // A document of the list chosen before the stop.
        bool onDocument = false;
        // What the user typed or chose before the stop.
        std::function<void()> before = {};
        // The control opens a menu (its name): its entry (the action's name) is clicked.
        const char *menu = nullptr;
        const char *entry = nullptr;
        // Questions asked before the database is used, answered "Tak".
        QStringList questionsFirst = {};
        // The window the control opens over the loss told: the user's place to type in.
        const char *opensDuringLoss = nullptr;
        // Once the server is back, the first click reads again the list that attaching again
        // closed (the grid's name): the control does its work at the next click.
        const char *listReadAgain = nullptr;
        // What the click meets once the server is back (questions answered "Tak").
        QStringList after = {};
        // Checked once the server is back.
        std::function<void()> done = {};
    };

    // The box of a loss found in this action, in the interface's language.
    QString lostTextNow() const
    {
        const QString where = translateText(QStringLiteral("\u201E%1\u201D (baza \u201E%2\u201D)"))
                                  .arg(server.server(), serverPath);
        return QStringLiteral("box: ") + translateText(connectionFailureCaption())
               + QStringLiteral(": ") + getMessageInformation(280, where, false).second;
    }

    int count(const QString &sql) const { return database.run(sql).toInt(); }

    void chooseInMenu(const char *menuName, const char *entry)
    {
        auto *menu = window->findChild<QMenu *>(QString::fromLatin1(menuName));
        ASSERT_NE(menu, nullptr) << menuName;
        ASSERT_EVENTUALLY_TRUE(menu->isVisible());
        QAction *action = menu->findChild<QAction *>(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr) << entry;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        QApplication::processEvents();
    }

    void type(const char *name, const QString &text)
    {
        QWidget *field = window->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        if (auto *combo = qobject_cast<QComboBox *>(field))
            combo->setEditText(text);
        else
            qobject_cast<QLineEdit *>(field)->setText(text);
    }

    // One row: the control clicked with the server stopped, then again after the start.
    void runRow(const Row &row, MetBoxes &met, int &document)
    {
        SCOPED_TRACE(row.control);
        enterTab(row.page);
        if (row.onDocument) {
            scrollDocumentsToEnd();
            clickDocument(numberOf(document));
            if (HasFatalFailure())
                return;
        }
        if (row.before)
            row.before();
        met.take();
        auto *control = child<QAbstractButton>(row.control);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        ASSERT_TRUE(control->isEnabled());
        met.leaveMenuOpen(row.menu ? QString::fromLatin1(row.menu) : QString());
        const auto use = [&] {
            click(control);
            if (row.menu)
                chooseInMenu(row.menu, row.entry);
        };

        server.stop();
        met.answerYes(int(row.questionsFirst.size()));
        use();
        QStringList expected;
        for (const QString &question : row.questionsFirst)
            expected << QStringLiteral("question: ") + question;
        expected << lostTextNow();
        if (row.opensDuringLoss)
            expected << QStringLiteral("window: ") + QString::fromLatin1(row.opensDuringLoss);
        EXPECT_EQ(met.take(), expected);

        ASSERT_TRUE(server.start()) << server.error().toStdString();
        if (row.listReadAgain) {
            use();
            EXPECT_EQ(met.take(), QStringList());
            TDBGridTav *grid = row.onDocument ? documents() : child<TDBGridTav>(row.listReadAgain);
            ASSERT_EVENTUALLY_TRUE(grid->model() && grid->model()->rowCount() > 0);
        }
        met.answerYes(int(row.after.filter(QStringLiteral("question: ")).size()));
        use();
        EXPECT_EQ(met.take(), row.after);
        if (row.done)
            row.done();
        document += 1;
    }
};

const QString kDeleteQuestion = QStringLiteral("Czy na pewno usunąć wybraną pozycję?");

TEST_F(LostServerEveryAction, EachControlTellsTheLossAloneAndWorksAfterTheStart)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    // The PDF is written where the user would choose in the save window.
    TFormReports reports;
    reports.init(printSettings.get(), configuration.get(), nullptr);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    reports.setSaveDialog([&](const QString &) { return out.filePath(QStringLiteral("faktura")); });
    reports.setPrinterSetup([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath(QStringLiteral("drukarka.pdf")));
    });
    MetBoxes met(messages);

    const auto question = [](const QString &text) -> QString {
        return QStringLiteral("question: ") + text;
    };
    const auto opens = [](const char *name) -> QString {
        return QStringLiteral("window: ") + QString::fromLatin1(name);
    };
    const auto storedOnce = [this](const char *sql) {
        return [this, sql] {
            EXPECT_EQ(count(QString::fromUtf8(sql)), 1) << sql;
        };
    };
    const QString print = QStringLiteral("Czy wydrukować wybraną pozycję?");
    const QString savePdf = QStringLiteral("Czy zapisać wybraną pozycję?");
    const QString hidden = QStringLiteral(
        "box: Informacja: Istnieją dokumenty powiązane z wybranym rekordem. Rekord nie może "
        "zostać usuniety, będzie jedynie niewidoczny.");
    const Row rows[] = {
        {.control = "btnDuplicate", .page = TFormMain::Archiwum, .onDocument = true},
        {.control = "btnFakturaKorygujaca",
         .page = TFormMain::Archiwum,
         .onDocument = true,
         .menu = "MenuCorrectionType",
         .entry = "items",
         .after = {question(QStringLiteral("Czy chcesz wyzerować fakturę?"))}},
        {.control = "btnShowArchiveDocument",
         .page = TFormMain::Archiwum,
         .onDocument = true,
         .after = {opens("QPrintPreviewDialog")}},
        {.control = "btnPrintArchiveDocument",
         .page = TFormMain::Archiwum,
         .onDocument = true,
         .questionsFirst = {print},
         .after = {question(print)},
         .done =
             [&] {
                 EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("drukarka.pdf"))));
             }},
        // The question whether to stop saving the rest follows the loss: it is not asked.
        {.control = "btnPDFArchiveDocument",
         .page = TFormMain::Archiwum,
         .onDocument = true,
         .questionsFirst = {savePdf},
         .after = {question(savePdf)},
         .done =
             [&] {
                 EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("faktura.pdf"))));
             }},
        {.control = "btnWystawNowa",
         .page = TFormMain::Archiwum,
         .onDocument = true,
         .after = {opens("TFormNewDocument")}},
        {.control = "checkZaplacona0", .page = TFormMain::Archiwum, .onDocument = true},
        {.control = "btnKasa",
         .page = TFormMain::Archiwum,
         .onDocument = true,
         .after = {opens("TFormKasa")}},
        {.control = "btnWezwanie",
         .page = TFormMain::Archiwum,
         .onDocument = true,
         .after = {opens("TFormPaymentDemand")}},
        {.control = "btnNotaKsiegowa",
         .page = TFormMain::Archiwum,
         .onDocument = true,
         .menu = "MenuNotaKsiegowa",
         .entry = "nowa1",
         .after = {opens("TFormAccountingNote")}},
        {.control = "btnFakturyPDelete",
         .page = TFormMain::Archiwum,
         .onDocument = true,
         .questionsFirst = {kDeleteQuestion},
         .after = {question(kDeleteQuestion)}},
        {.control = "btnTowaryDelete",
         .page = TFormMain::Towary,
         .listReadAgain = "DBGrid_Towary",
         .after = {question(kDeleteQuestion)}},
        {.control = "btnKontrahenciDelete",
         .page = TFormMain::Nabywcy,
         .listReadAgain = "DBGrid_Kontrahenci",
         .after = {question(kDeleteQuestion), hidden}},
        {.control = "btnSprzedawcyDelete",
         .page = TFormMain::Sprzedawcy,
         .questionsFirst = {kDeleteQuestion},
         .after = {question(kDeleteQuestion), hidden}},
        {.control = "btnVehicleSave",
         .page = TFormMain::Pojazdy,
         .before =
             [this] {
                 type("edtVehicleNumber", QStringLiteral("WA 12345"));
                 type("cbbVehicleOwner", QStringLiteral("K1"));
             },
         .done = storedOnce("SELECT COUNT(*) FROM SAMOCHODY WHERE NR_REJ = 'WA 12345'")},
        {.control = "btnVehicleHistory",
         .page = TFormMain::Pojazdy,
         .opensDuringLoss = "TVehicleHistoryForm",
         .after = {opens("TVehicleHistoryForm")}},
        {.control = "btnVehicleDelete",
         .page = TFormMain::Pojazdy,
         .listReadAgain = "dbgridVehicle",
         .after = {question(kDeleteQuestion)},
         .done =
             [this] {
                 EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAMOCHODY")), 0);
             }},
        {.control = "btnSaveEntryPKPiR",
         .page = TFormMain::Ksiega,
         .before =
             [this] {
                 click(child<QAbstractButton>("btnNewEntryPKPiR"));
                 type("cbbVendorPKPiR", QStringLiteral("V1"));
                 type("cbbPurchaserPKPiR", QStringLiteral("K1"));
                 type("cbbEconomicEventPKPiR", QStringLiteral("Zakup materiałów"));
                 type("cbbPkwiuKolumna", QStringLiteral("10"));
                 type("edtDocumentNumberPKPiR", QStringLiteral("FZ 9/2026"));
                 type("edtAmountPKPiR", QStringLiteral("12,50"));
             },
         .done = storedOnce("SELECT COUNT(*) FROM KSIEGA WHERE NR_DOKUMENTU = 'FZ 9/2026'")},
        {.control = "btnAddEconomicEvent",
         .page = TFormMain::Ksiega,
         .before = [this] { type("edtNewEconomicEvent", QStringLiteral("Naprawa floty")); },
         .done = storedOnce("SELECT COUNT(*) FROM ZDARZENIA WHERE IDENT = 'Naprawa floty'")},
        {.control = "pnDodajTowar",
         .page = TFormMain::Towary,
         .opensDuringLoss = "TFormWare",
         .after = {opens("TFormWare")}},
        {.control = "pnEdytujTowary", .page = TFormMain::Towary, .after = {opens("TFormWare")}},
        {.control = "pnDodajSprzedawce",
         .page = TFormMain::Sprzedawcy,
         .opensDuringLoss = "TFormVendor",
         .after = {opens("TFormVendor")}},
        {.control = "pnDodajKontrahenta",
         .page = TFormMain::Nabywcy,
         .opensDuringLoss = "TFormPurchaser",
         .after = {opens("TFormPurchaser")}},
        {.control = "btnRejestr",
         .page = TFormMain::Archiwum,
         .opensDuringLoss = "TFormRegistry",
         .after = {opens("TFormRegistry")}},
        {.control = "btnWykresy",
         .page = TFormMain::Archiwum,
         .after = {opens("QPrintPreviewDialog")}},
        {.control = "btnMainNotes",
         .page = TFormMain::Archiwum,
         .opensDuringLoss = "TFormNotes",
         .after = {opens("TFormNotes")}},
    };
    int document = 1;
    for (const Row &row : rows)
        runRow(row, met, document);
}

// In the Ukrainian interface the same controls tell the loss in Ukrainian, and the question
// asked before the deletion is Ukrainian too: no Polish word in what the user meets.
TEST_F(LostServerEveryAction, EachControlTellsTheLossInUkrainian)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    const LanguageScope ukrainian(1);
    ASSERT_TRUE(lostTextNow().startsWith(QStringLiteral("box: Немає з'єднання з базою даних: ")))
        << lostTextNow().toStdString();
    MetBoxes met(messages);
    const QString remove = QStringLiteral("Ви дійсно бажаєте видалити вибрану позицію?");
    const QString asked = QStringLiteral("question: ") + remove;
    const Row rows[] = {
        {.control = "btnFakturyPDelete",
         .page = TFormMain::Archiwum,
         .onDocument = true,
         .questionsFirst = {remove},
         .after = {asked}},
        {.control = "checkZaplacona0", .page = TFormMain::Archiwum, .onDocument = true},
        {.control = "btnTowaryDelete",
         .page = TFormMain::Towary,
         .listReadAgain = "DBGrid_Towary",
         .after = {asked}},
        {.control = "btnAddEconomicEvent",
         .page = TFormMain::Ksiega,
         .before =
             [this] {
                 type("edtNewEconomicEvent", QStringLiteral("Naprawa floty"));
             }},
        {.control = "pnDodajSprzedawce",
         .page = TFormMain::Sprzedawcy,
         .opensDuringLoss = "TFormVendor",
         .after = {QStringLiteral("window: TFormVendor")}},
    };
    int document = 1;
    for (const Row &row : rows)
        runRow(row, met, document);
}

// The numbering dialog opened from the issuer's window: "OK" and "Usuń" with the server
// stopped each tell the loss alone and leave the dialog open (the question before the removal
// is asked only when nothing used the database before it in that click); after the start "OK"
// stores the scheme and closes the dialog.
TEST_F(LostServerEveryAction, TheNumberingDialogTellsTheLossAloneAndSavesAfterTheStart)
{
    installNumerationEditorForVendors();
    enterTab(TFormMain::Sprzedawcy);
    clickRow(child<TDBGridTav>("DBGrid_Sprzedawcy"), 0);
    ASSERT_EQ(told(), QStringList());
    MetBoxes met(messages, false);
    const QString removal = QStringLiteral("question: Czy na pewno usunąć wybrany rekord?");
    QStringList atOk;
    QStringList atRemove;
    QStringList afterStart;
    bool stillOpen = false;
    bool closedAfterStart = false;
    bool vendorShown = false;
    bool numberingShown = false;
    whenModalShown(
        "TFormVendor",
        [&](QWidget *vendor) {
            whenModalShown(
                "TFormNumeration",
                [&](QWidget *numbering) {
                    const auto button = [numbering](const char *name) {
                        return numbering->findChild<QAbstractButton *>(QString::fromLatin1(name));
                    };
                    server.stop();
                    // What the windows read by themselves while the server stopped is no part
                    // of the click.
                    met.take();
                    QTest::mouseClick(button("btnOk"), Qt::LeftButton);
                    atOk = met.take();
                    met.answerYes(1);
                    QTest::mouseClick(button("btnRemoveNumeration"), Qt::LeftButton);
                    atRemove = met.take();
                    stillOpen = numbering->isVisible();
                    if (!server.start())
                        return;
                    QTest::mouseClick(button("btnOk"), Qt::LeftButton);
                    afterStart = met.take();
                    closedAfterStart = !numbering->isVisible();
                },
                &numberingShown);
            QTest::mouseClick(
                vendor->findChild<QAbstractButton *>(QStringLiteral("btnModyfikujNumeracje")),
                Qt::LeftButton);
        },
        &vendorShown);
    click(child<QAbstractButton>("pnEdytujSprzedawce"));
    ASSERT_TRUE(vendorShown);
    ASSERT_TRUE(numberingShown);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // The loss is told as found now, or as still there when a read of its own found it first.
    const auto isLoss = [this](const QString &box) {
        return box == lostTextNow() || box.startsWith(QStringLiteral("box: ") + stillLostPrefix());
    };
    ASSERT_EQ(atOk.size(), 1) << atOk.join(u'\n').toStdString();
    EXPECT_TRUE(isLoss(atOk.first())) << atOk.first().toStdString();
    ASSERT_FALSE(atRemove.isEmpty());
    EXPECT_TRUE(atRemove.takeLast().startsWith(QStringLiteral("box: ") + stillLostPrefix()));
    EXPECT_TRUE(atRemove.isEmpty() || atRemove == QStringList{removal})
        << atRemove.join(u'\n').toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(afterStart, QStringList());
    EXPECT_TRUE(closedAfterStart);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM NUMERACJE WHERE ID_NUMERACJI = 'standard'")), 1);
}

} // namespace
