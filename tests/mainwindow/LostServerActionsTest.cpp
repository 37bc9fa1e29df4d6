#include "LostServerTabsFixture.h"
#include <Eventually.h>
#include "ModalAnswer.h"

#include <TComboBoxTav.h>

#include <QComboBox>
#include <QLineEdit>

// Actions of the windows met while the database server is stopped: each tells the loss, once
// and in the interface's language, and nothing that follows from it; after the start, each
// screen attaches again at its own next action and does what was asked, once.

namespace {

using namespace lostserver;

class LostServerActions : public LostServerTabs
{
protected:
    // The box of a loss found in this action, in the interface's language.
    QString lostTextNow() const
    {
        const QString where = translateText(QStringLiteral("\u201E%1\u201D (baza \u201E%2\u201D)"))
                                  .arg(server.server(), serverPath);
        return translateText(connectionFailureCaption()) + QStringLiteral(": ")
               + getMessageInformation(280, where, false).second;
    }

    // The start of the box of a loss told again in a later action.
    QString stillLostPrefixIn(int language) const
    {
        if (language == 0)
            return stillLostPrefix();
        return QStringLiteral("Немає з'єднання з базою даних: Досі немає з'єднання з сервером "
                              "бази даних \u201E")
               + server.server() + QStringLiteral("\u201D: ");
    }

    int storedInvoices(const QString &number) const
    {
        return database
            .run(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE NR_FAKTURY = '%1'").arg(number))
            .toInt();
    }

    int gridRows(const char *name)
    {
        QAbstractItemModel *model = child<TDBGridTav>(name)->model();
        return model ? model->rowCount() : 0;
    }

    // The vehicle WA 12345 of K1 saved on the vehicles' tab and chosen in its list.
    void saveVehicleAndChooseIt()
    {
        enterTab(TFormMain::Pojazdy);
        child<QLineEdit>("edtVehicleNumber")->setText(QStringLiteral("WA 12345"));
        child<TComboBoxTav>("cbbVehicleOwner")->setEditText(QStringLiteral("K1"));
        click(child<QAbstractButton>("btnVehicleSave"));
        ASSERT_EQ(told(), QStringList());
        ASSERT_EQ(gridRows("dbgridVehicle"), 1);
        clickRow(child<TDBGridTav>("dbgridVehicle"), 0);
    }
};

// On the documents tab, with a row clicked after the stop (the loss told), "Nota korygująca"
// and "Usuń" → "Tak" each tell only that the server is still away: no document "not chosen",
// no failed deletion, in Polish and in Ukrainian, the question before the deletion in the
// interface's language too. Nothing is deleted. After the start, the same click opens the
// note's window or deletes the document, without a word.
TEST_F(LostServerActions, ADocumentsTabActionDuringTheLossTellsTheLossAlone)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    struct Case
    {
        const char *button;
        int language;
        const char *question;
        const char *caption;
    };
    const Case cases[] = {
        {"btnNotaKorygujaca", 0, nullptr, nullptr},
        {"btnNotaKorygujaca", 1, nullptr, nullptr},
        {"btnFakturyPDelete", 0, "Czy na pewno usunąć wybraną pozycję?", "Uwaga"},
        {"btnFakturyPDelete", 1, "Ви дійсно бажаєте видалити вибрану позицію?", "Увага"},
    };
    int first = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.button) + ' ' + std::to_string(c.language));
        const LanguageScope language(c.language);
        const QString chosen = numberOf(first + 1);
        enterTab(TFormMain::Archiwum);
        scrollDocumentsToEnd();
        clickDocument(numberOf(first));
        ASSERT_EQ(told(), QStringList());

        server.stop();
        clickDocument(chosen);
        EXPECT_EQ(told(), QStringList{lostTextNow()});
        ASSERT_EQ(currentDocument(), chosen);
        auto *button = child<QAbstractButton>(c.button);
        ASSERT_TRUE(button->isVisible());
        const bool deletes = c.question != nullptr;
        if (deletes)
            messages.queueAnswer(mrYes);
        {
            // Nothing opens while the document cannot be read.
            const UnansweredModalGuard guard;
            click(button);
        }
        if (deletes) {
            const QList<QuestionRequest> asked = messages.questions();
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked.first().text, QString::fromUtf8(c.question));
            EXPECT_EQ(asked.first().caption, QString::fromUtf8(c.caption));
        }
        const QStringList lost = told();
        ASSERT_EQ(lost.size(), 1) << lost.join(u'\n').toStdString();
        EXPECT_TRUE(lost.first().startsWith(stillLostPrefixIn(c.language)))
            << lost.first().toStdString();

        ASSERT_TRUE(server.start()) << server.error().toStdString();
        EXPECT_EQ(storedInvoices(chosen), 1);
        bool noteShown = false;
        if (deletes)
            messages.queueAnswer(mrYes);
        else
            whenModalShown(
                "TFormCorrectingNote", [](QWidget *) {}, &noteShown);
        click(button);
        EXPECT_EQ(told(), QStringList());
        EXPECT_EQ(noteShown, !deletes);
        EXPECT_EQ(storedInvoices(chosen), deletes ? 0 : 1);
        first += 2;
    }
}

// A vehicle's operation added in its history window while the server is stopped: the loss is
// told, then told as still there, never as data to check; once the server is started the next
// "Dodaj" stores it once, as another workstation reads.
TEST_F(LostServerActions, AVehicleOperationAddedDuringTheLossIsStoredOnceAfterTheStart)
{
    saveVehicleAndChooseIt();
    if (HasFatalFailure())
        return;

    const QString title = QStringLiteral("Wymiana oleju");
    QStringList first;
    QStringList again;
    QStringList afterStart;
    bool shown = false;
    whenModalShown(
        "TVehicleHistoryForm",
        [&](QWidget *form) {
            form->findChild<QLineEdit *>(QStringLiteral("edtTitle"))->setText(title);
            auto *add = form->findChild<QAbstractButton *>(QStringLiteral("btnAdd"));
            server.stop();
            QTest::mouseClick(add, Qt::LeftButton);
            first = told();
            QTest::mouseClick(add, Qt::LeftButton);
            again = told();
            ASSERT_TRUE(server.start()) << server.error().toStdString();
            QTest::mouseClick(add, Qt::LeftButton);
            afterStart = told();
        },
        &shown);
    click(child<QAbstractButton>("btnVehicleHistory"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(first, QStringList{lostText()});
    ASSERT_EQ(again.size(), 1) << again.join(u'\n').toStdString();
    EXPECT_TRUE(again.first().startsWith(stillLostPrefix())) << again.first().toStdString();
    EXPECT_EQ(afterStart, QStringList());
    EXPECT_EQ(database
                  .run(QStringLiteral("SELECT COUNT(*) FROM VEHICLE_HISTORY WHERE TITLE = '%1' "
                                      "AND NR_REJ = 'WA 12345'")
                           .arg(title))
                  .toInt(),
              1);
}

// A vehicle's operation removed in its history window while the server is stopped: the loss
// alone is told and nothing is asked. Once the server is started the next "Usuń" attaches again
// (the list, closed by that, is read anew without a word); chosen again, the operation is
// removed after the question, and no click tells the loss as still there.
TEST_F(LostServerActions, AVehicleOperationRemovedAfterTheLossIsRemovedOnceTheServerIsBack)
{
    saveVehicleAndChooseIt();
    if (HasFatalFailure())
        return;

    const QString operations
        = QStringLiteral("SELECT COUNT(*) FROM VEHICLE_HISTORY WHERE NR_REJ = 'WA 12345'");
    QStringList duringLoss;
    int askedDuringLoss = -1;
    QStringList firstAfterStart;
    QStringList removing;
    int storedBeforeRemoval = -1;
    bool shown = false;
    whenModalShown(
        "TVehicleHistoryForm",
        [&](QWidget *form) {
            auto *list = form->findChild<TDBGridTav *>(QStringLiteral("dbgridVehicleHistory"));
            auto *remove = form->findChild<QAbstractButton *>(QStringLiteral("btnRemove"));
            form->findChild<QLineEdit *>(QStringLiteral("edtTitle"))
                ->setText(QStringLiteral("Wymiana oleju"));
            QTest::mouseClick(form->findChild<QAbstractButton *>(QStringLiteral("btnAdd")),
                              Qt::LeftButton);
            storedBeforeRemoval = database.run(operations).toInt();
            clickRow(list, 0);
            messages.clear();
            server.stop();
            messages.setDefaultAnswer(mrYes);
            QTest::mouseClick(remove, Qt::LeftButton);
            duringLoss = told();
            askedDuringLoss = int(messages.questions().size());
            ASSERT_TRUE(server.start()) << server.error().toStdString();
            QTest::mouseClick(remove, Qt::LeftButton);
            firstAfterStart = told();
            // The user sees the list read again, then chooses the operation.
            ASSERT_TRUE(QTest::qWaitFor([list] { return list->model()->rowCount() == 1; }, 30000));
            clickRow(list, 0);
            QTest::mouseClick(remove, Qt::LeftButton);
            removing = told();
        },
        &shown);
    click(child<QAbstractButton>("btnVehicleHistory"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(storedBeforeRemoval, 1);
    EXPECT_EQ(duringLoss, QStringList{lostText()});
    EXPECT_EQ(askedDuringLoss, 0);
    EXPECT_EQ(firstAfterStart, QStringList());
    EXPECT_EQ(removing, QStringList());
    EXPECT_EQ(database.run(operations).toInt(), 0);
}

// The issuers' and the customers' tab opened for the first time while the server is stopped
// tells the loss; its "Edytuj" tells the loss again, never that no record was chosen. After
// the start, "Edytuj" attaches again and the list is read for the user to choose on; the next
// "Edytuj" opens the record's window.
TEST_F(LostServerActions, APartyListFirstOpenedDuringTheLossTellsTheLossAndIsReadAfter)
{
    struct Case
    {
        int page;
        const char *grid;
        const char *edit;
        const char *window;
        int rows;
    };
    const Case cases[] = {
        {TFormMain::Sprzedawcy, "DBGrid_Sprzedawcy", "pnEdytujSprzedawce", "TFormVendor", 1},
        {TFormMain::Nabywcy, "DBGrid_Kontrahenci", "pnEdytujKontrahenta", "TFormPurchaser", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grid);
        server.stop();
        enterTab(c.page);
        ASSERT_EQ(window->ZakladkaMain()->currentIndex(), c.page);
        EXPECT_EQ(told(), QStringList{lostText()});
        EXPECT_EQ(gridRows(c.grid), 0);
        auto *edit = child<QAbstractButton>(c.edit);
        ASSERT_TRUE(edit->isVisible());
        {
            const UnansweredModalGuard guard;
            click(edit);
        }
        const QStringList lost = told();
        ASSERT_EQ(lost.size(), 1) << lost.join(u'\n').toStdString();
        EXPECT_TRUE(lost.first().startsWith(stillLostPrefix())) << lost.first().toStdString();

        ASSERT_TRUE(server.start()) << server.error().toStdString();
        {
            const UnansweredModalGuard guard;
            click(edit);
        }
        EXPECT_EVENTUALLY_EQ(gridRows(c.grid), c.rows);
        EXPECT_EQ(told(), QStringList());
        bool shown = false;
        whenModalShown(
            c.window, [](QWidget *) {}, &shown);
        click(edit);
        EXPECT_TRUE(shown);
        EXPECT_EQ(told(), QStringList());
    }
}

// The JPK window opened while the server is stopped has no issuer to offer: "Generuj" tells
// the loss, never that no record was chosen; after the start it reads the issuers and goes on
// with the issuer it offers (here to its missing e-mail address).
TEST_F(LostServerActions, TheJpkWindowOpenedDuringTheLossReadsItsIssuersAtGenerate)
{
    server.stop();
    QStringList atOpen;
    QStringList atGenerate;
    QStringList afterStart;
    QString issuer;
    bool shown = false;
    whenModalShown(
        "TFormJpk",
        [&](QWidget *form) {
            atOpen = told();
            auto *generate = form->findChild<QAbstractButton *>(QStringLiteral("btnGenerate"));
            QTest::mouseClick(generate, Qt::LeftButton);
            atGenerate = told();
            ASSERT_TRUE(server.start()) << server.error().toStdString();
            QTest::mouseClick(generate, Qt::LeftButton);
            afterStart = told();
            issuer = form->findChild<QComboBox *>(QStringLiteral("cbbVendor"))->currentText();
        },
        &shown);
    click(child<QAbstractButton>("btnJpk"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(atOpen, QStringList{lostText()});
    ASSERT_EQ(atGenerate.size(), 1) << atGenerate.join(u'\n').toStdString();
    EXPECT_TRUE(atGenerate.first().startsWith(stillLostPrefix()))
        << atGenerate.first().toStdString();
    EXPECT_EQ(issuer, QStringLiteral("V1"));
    ASSERT_EQ(afterStart.size(), 1) << afterStart.join(u'\n').toStdString();
    EXPECT_TRUE(afterStart.first().contains(QStringLiteral("\u201EV1\u201D nie ma zapisanego "
                                                           "adresu e-mail")))
        << afterStart.first().toStdString();
}

// The printout's footer typed in the settings while the server is stopped: leaving the field
// tells the loss. After the start, the next edit of the footer attaches again and stores what
// the field holds, once, as another workstation reads.
TEST_F(LostServerActions, TheFooterTypedDuringTheLossIsStoredOnceAtItsNextEdit)
{
    enterTab(TFormMain::Ustawienia);
    auto *footer = child<QLineEdit>("edtStopka");
    auto *elsewhere = child<QLineEdit>("edtPDFPath");
    ASSERT_TRUE(footer->isVisible());
    ASSERT_TRUE(elsewhere->isVisible());
    ASSERT_EQ(told(), QStringList());

    server.stop();
    click(footer);
    QTest::keyClicks(footer, QStringLiteral("Zapraszamy"));
    click(elsewhere);
    EXPECT_EQ(told(), QStringList{lostText()});

    ASSERT_TRUE(server.start()) << server.error().toStdString();
    click(footer);
    QTest::keyClick(footer, Qt::Key_End);
    QTest::keyClicks(footer, QStringLiteral(" ponownie"));
    click(elsewhere);
    EXPECT_EQ(told(), QStringList());
    EXPECT_EQ(database.run(QStringLiteral("SELECT STOPKA FROM UWAGI")).toString(),
              QStringLiteral("Zapraszamy ponownie"));
    EXPECT_EQ(database.run(QStringLiteral("SELECT COUNT(*) FROM UWAGI")).toInt(), 1);
}

// Six invoices chosen for PDF, one file each; the server stops while the user answers the
// confirmation. The loss is told once, and "Czy chcesz przerwać zapis dla reszty dokumentów?",
// held back as every box after the loss, is taken as the answer that stops: the action stops
// at the first invoice it could not read, and no further box comes.
TEST_F(LostServerActions, APdfActionMeetingTheLossStopsWithOneMessage)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    enterTab(TFormMain::Archiwum);
    scrollDocumentsToEnd();
    auto *merge = child<QAbstractButton>("cbMergePDFs");
    if (merge->isChecked())
        click(merge);
    clickDocument(numberOf(1));
    for (int n = 2; n <= 6; ++n) {
        const QModelIndex index = documents()->model()->index(rowOf(numberOf(n)), 1);
        documents()->scrollTo(index);
        QTest::mouseClick(documents()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          documents()->visualRect(index).center());
    }
    ASSERT_EQ(documents()->selectedRowNumbers().size(), 6);
    ASSERT_EQ(told(), QStringList());

    QStringList asked;
    const QuestionPresenter before = setQuestionPresenter([&](const QuestionRequest &request) {
        asked << request.text;
        // The server stops while the user reads the confirmation.
        if (asked.size() == 1)
            server.stop();
        return int(mrYes);
    });
    click(child<QAbstractButton>("btnPDFArchiveDocument"));
    setQuestionPresenter(before);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Czy zapisać 6 wybranych pozycji?")});
    EXPECT_EQ(told(), QStringList{lostTextNow()});
}

} // namespace
