#include "MainWindowFixture.h"
#include <Eventually.h>

#include <FakeKsefServer.h>

#include <IssueItemsPanel.h>
#include <KsefInvoiceSender.h>
#include <KsefRest.h>
#include <KsefSettings.h>
#include <Logging.h>
#include <QtMessagePresenters.h>
#include <TFormKsefProgress.h>
#include <TIssueTab.h>
#include <Translation.h>

#include <TDBGridTav.h>
#include <Weakmethods.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tokenFor(const QString &nip)
{
    return QStringLiteral("20251010-EC-2A1B3C4D5E-6F7A8B9C0D-1E|nip-") + nip
           + QStringLiteral("|0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
}

int fileMode(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// The main window over a database whose issuer V1 (NIP 1234563218) and customer K1 are
// complete enough for KSeF, the strict loopback KSeF named in the ini, the real helper
// program, and the integration switched on with a valid token unless a test says otherwise.
class KsefActions : public MainWindowTest
{
protected:
    virtual bool integration() const { return true; }
    virtual QString mode() const { return QStringLiteral("Tryb łączony"); }

    void beforeInitAfterLogin() override
    {
        server = std::make_unique<FakeKsefServer>(folder.path());
        server->setKsefToken(tokenFor(QStringLiteral("1234563218")));
        // KSeF's clock agrees with the program's (the fixture's today).
        server->setClockOffsetSeconds(
            int(QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 3, 15), QTime(10, 0)))));
        KsefSettings ksef(ini.get(), configuration->getDataFolder());
        ksef.setApiAddress(0, server->apiAddress());
        ksef.setCaFile(server->caFile());
        ASSERT_EQ(ksef.setToken(tokenFor(QStringLiteral("1234563218"))), QString());
        ini->setBool(QStringLiteral("Main"), QStringLiteral("chkKsefIntegration"), integration());
        ini->setString(QStringLiteral("Main"), QStringLiteral("cbbGenerateEinvoices"), mode());
        for (const char *sql : {
                 "UPDATE SPRZEDAWCY SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Auto-Serwis Zażółć', "
                 "ULICA = 'Piotrkowska', NR_DOMU = '100', KOD = '90-001', MIEJSCOWOSC = 'Łódź', "
                 "COUNTRY_CODE = 'PL' WHERE IDENT = 'V1'",
                 "UPDATE KONTRAHENCI SET WIDOCZNY = 1, USUNIETY = 0, FIRMA = 'Nowak S.A.', ULICA = "
                 "'Długa', NR_DOMU = '5', KOD = '00-950', MIEJSCOWOSC = 'Warszawa', COUNTRY_CODE = "
                 "'PL' WHERE IDENT = 'K1'",
             })
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }

    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tab = window->findChild<TIssueTab *>();
        ASSERT_NE(tab, nullptr);
        panel = tab->itemsPanel();
        tab->resetIssueParties();
        window->setKsefPauseMs(10);
        messages.clear();
    }

    void TearDown() override
    {
        TFormMain::setEInvoiceFileChooser({});
        MainWindowTest::TearDown();
        server.reset();
    }

    void addItem(const QString &name, const QString &quantity, const QString &netUnit,
                 const QString &rate)
    {
        QTest::mouseClick(child<QAbstractButton>("btnAddItem"), Qt::LeftButton);
        QAbstractItemModel *model = panel->grid()->model();
        const int row = model->rowCount() - 1;
        ASSERT_GE(row, 0);
        const auto type = [&](const char *field, const QString &text) {
            const int column = panel->grid()->fieldColumn(QString::fromLatin1(field));
            ASSERT_GE(column, 0) << field;
            EXPECT_TRUE(model->setData(model->index(row, column), text, Qt::EditRole)) << field;
        };
        type("NAZWA", name);
        type("ILOSC", quantity);
        type("NETTO_JEDN", netUnit);
        type("VAT", rate);
    }

    void fillInvoice()
    {
        tab->selectIssueVendor(QStringLiteral("V1"));
        tab->selectIssuePurchaser(QStringLiteral("K1"));
        addItem(QStringLiteral("Wymiana oleju"), QStringLiteral("1"), QStringLiteral("100"),
                QStringLiteral("23"));
    }

    void click(const char *name)
    {
        auto *button = child<QAbstractButton>(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QStringList ksefState(const QString &number)
    {
        return rows(QStringLiteral("SELECT COALESCE(STATUS_KSEF, ''), CASE WHEN "
                                   "COALESCE(NUMER_KSEF, '') = '' THEN 0 ELSE 1 END, CASE WHEN "
                                   "COALESCE(KSEF_INVOICE_HASH, '') = '' THEN 0 ELSE 1 END FROM "
                                   "FAKTURY WHERE NR_FAKTURY = '")
                    + number + QStringLiteral("'"));
    }

    std::unique_ptr<FakeKsefServer> server;
    TIssueTab *tab = nullptr;
    TIssueItemsPanel *panel = nullptr;
};

TEST_F(KsefActions, ASavedInvoiceInCombinedModeIsAcceptedOnceAndNeverSentAgain)
{
    fillInvoice();
    click("btnSave");
    EXPECT_EQ(ksefState(QStringLiteral("1/03/2026")), QStringList{QStringLiteral("Przyjęto|1|1")})
        << logger.errors.join('\n').toStdString();
    EXPECT_EQ(server->invoices().size(), 1);
    EXPECT_TRUE(messages.texts().contains(
        QStringLiteral("Dokument e-Faktura_KSeF_1_03_2026.xml został wygenerowany poprawnie!")))
        << messages.texts().join('|').toStdString();
    // The file lives only while it is sent.
    EXPECT_FALSE(QFile::exists(configuration->getDataFolder()
                               + QStringLiteral("e-Faktura_KSeF_1_03_2026.xml")));

    // From the documents tab the accepted invoice is recognised and not sent again.
    messages.clear();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    window->waitForKsefWork();
    TDBGridTav *grid = window->archiveGrid(0);
    ASSERT_GT(grid->model()->rowCount(), 0);
    grid->selectRow(0);
    click("btnEInvoice");
    EXPECT_TRUE(messages.texts().contains(
        QStringLiteral("Faktura 1/03/2026 została pomyślnie przyjęta przez KSeF!")))
        << messages.texts().join('|').toStdString();
    EXPECT_EQ(server->invoices().size(), 1);
}

TEST_F(KsefActions, TwoSellersSelectedAreRefusedAndAskNothing)
{
    fillInvoice();
    click("btnSave");
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, "
                                  "WIDOCZNY) VALUES ('V2', 'standard', 'Drugi', '5260250274', 1)")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                                  "RODZAJ, DATA_WYST, STATUS_KSEF) SELECT 'X/1', 'V2', "
                                  "ID_KONTRAHENTA, RODZAJ, DATA_WYST, 'Oczekuje' FROM FAKTURY")),
              QString());
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    window->waitForKsefWork();
    window->btnFakturyPRefreshClick();
    TDBGridTav *grid = window->archiveGrid(0);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    grid->selectAll();
    const int requests = int(server->requests().size());
    messages.clear();
    click("sbtnRefreshKsefStatus");
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Lista faktur zawiera dokumenty od więcej niż jednego "
                                         "sprzedawcy. Aby nawiązać sesję z KSEF, wszystkie faktury "
                                         "muszą mieć ten sam NIP sprzedawcy.")});
    EXPECT_EQ(int(server->requests().size()), requests);
}

class KsefSeparateMode : public KsefActions
{
protected:
    QString mode() const override { return QStringLiteral("Tryb osobny"); }
};

TEST_F(KsefSeparateMode, TheKsefButtonSavesAndSendsTheEditedInvoice)
{
    fillInvoice();
    // Saving alone sends nothing in this mode.
    click("btnSave");
    EXPECT_EQ(server->invoices().size(), 0);
    EXPECT_EQ(ksefState(QStringLiteral("1/03/2026")), QStringList{QStringLiteral("|0|0")});

    fillInvoice();
    click("btnKSeF");
    EXPECT_EQ(ksefState(QStringLiteral("2/03/2026")), QStringList{QStringLiteral("Przyjęto|1|1")})
        << logger.errors.join('\n').toStdString();
    EXPECT_EQ(server->invoices().size(), 1);
}

class KsefOffline : public KsefActions
{
protected:
    bool integration() const override { return false; }
    QString mode() const override { return QStringLiteral("Tryb osobny"); }
};

TEST_F(KsefOffline, TheFileGoesToTheChosenFolderOrFileAndTheBoxFollowsIt)
{
    const QString out = folder.path() + QStringLiteral("/e-faktury");
    child<QAbstractButton>("chkEinvoicesPath")->setChecked(true);
    child<QLineEdit>("edtEinvoicesPath")->setText(out);

    fillInvoice();
    click("btnKSeF");
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/e-Faktura_KSeF_1_03_2026.xml")));
    EXPECT_TRUE(messages.texts().contains(
        QStringLiteral("Dokument e-Faktura_KSeF_1_03_2026.xml został wygenerowany poprawnie!")));
    EXPECT_EQ(child<QLineEdit>("edtEinvoicesPath")->text(), out + QLatin1Char('/'));
    EXPECT_EQ(server->invoices().size(), 0);

    // A folder that cannot be made: message 181 with the folder, no success box.
    QFile blocker(folder.path() + QStringLiteral("/plik"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    child<QLineEdit>("edtEinvoicesPath")->setText(folder.path() + QStringLiteral("/plik/sub"));
    messages.clear();
    fillInvoice();
    click("btnKSeF");
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(
        messages.texts().first().startsWith(QStringLiteral("Podano błędną ścieżkę zapisu")));

    // The save dialog cancelled: no file, no success box; the document is told stored.
    child<QAbstractButton>("chkEinvoicesPath")->setChecked(false);
    TFormMain::setEInvoiceFileChooser([](QWidget *, const QString &) { return QString(); });
    messages.clear();
    fillInvoice();
    click("btnKSeF");
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Document 3/03/2026 został zapisany do bazy danych.")});

    // The save dialog confirmed: the file where the user said.
    const QString chosen = folder.path() + QStringLiteral("/wybrany.xml");
    TFormMain::setEInvoiceFileChooser([chosen](QWidget *, const QString &) { return chosen; });
    messages.clear();
    fillInvoice();
    click("btnKSeF");
    EXPECT_TRUE(QFile::exists(chosen));
}

// The KSeF group's controls by the two switches and the mode (one row per state).
class KsefSettingsPanel : public KsefActions
{
protected:
    bool integration() const override { return false; }
    QString mode() const override { return QStringLiteral("Tryb osobny"); }
};

TEST_F(KsefSettingsPanel, ControlsFollowTheSwitchesAsTheTableSays)
{
    struct Row
    {
        bool integrationOn;
        bool pathOn;
        int modeIndex;
        bool tokenShown;
        bool pathShown;
        bool pathEnabled;
        bool ksefButtonShown;
        const char *label;
    } table[] = {
        {false, false, 1, false, true, false, true, "Generuj e-Faktury"},
        {false, true, 1, false, true, true, true, "Generuj e-Faktury"},
        {true, false, 1, true, false, false, true, "Wyślij do KSeF"},
        {true, true, 0, true, false, true, false, "Wyślij do KSeF"},
        {false, true, 0, false, true, true, false, "Generuj e-Faktury"},
    };
    auto *group = child<QGroupBox>("grbKSeF");
    ASSERT_FALSE(group->isHidden());
    EXPECT_EQ(group->title(), QStringLiteral("       KSeF Online"));
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    window->waitForKsefWork();
    for (const Row &r : table) {
        SCOPED_TRACE(std::string(r.label) + (r.integrationOn ? " on" : " off")
                     + (r.pathOn ? " path" : "") + " mode " + std::to_string(r.modeIndex));
        child<QAbstractButton>("chkKsefIntegration")->setChecked(r.integrationOn);
        child<QAbstractButton>("chkEinvoicesPath")->setChecked(r.pathOn);
        child<QComboBox>("cbbGenerateEinvoices")->setCurrentIndex(r.modeIndex);
        for (const char *name : {"lblKsefToken", "edtKsefToken", "btnKsefGenerateToken",
                                 "chkSendKsefEmail", "btnKsefEmailInfo", "sbtnRefreshKsefStatus"})
            EXPECT_EQ(child<QWidget>(name)->isHidden(), !r.tokenShown) << name;
        for (const char *name : {"chkEinvoicesPath", "edtEinvoicesPath", "btnSelectEinvoicesPath"})
            EXPECT_EQ(child<QWidget>(name)->isHidden(), !r.pathShown) << name;
        EXPECT_EQ(child<QWidget>("edtEinvoicesPath")->isEnabled(), r.pathEnabled);
        EXPECT_EQ(child<QWidget>("btnSelectEinvoicesPath")->isEnabled(), r.pathEnabled);
        EXPECT_EQ(child<QWidget>("btnKSeF")->isHidden(), !r.ksefButtonShown);
        EXPECT_EQ(child<QLabel>("lblGenerateEinvoices")->text(), QString::fromUtf8(r.label));
        TDBGridTav *invoices = window->archiveGrid(0);
        for (const char *field : {"NUMER_KSEF", "STATUS_KSEF"})
            EXPECT_EQ(invoices->isColumnHidden(invoices->fieldColumn(QString::fromLatin1(field))),
                      !r.integrationOn)
                << field;
    }
    // "Email info" runs the path box's handler and nothing else.
    child<QAbstractButton>("chkEinvoicesPath")->setChecked(false);
    child<QAbstractButton>("chkSendKsefEmail")->click();
    EXPECT_FALSE(child<QWidget>("edtEinvoicesPath")->isEnabled());

    // With the integration on, an empty token is refused once, with message 197.
    child<QAbstractButton>("chkKsefIntegration")->setChecked(true);
    child<QLineEdit>("edtKsefToken")->setText(QString());
    messages.clear();
    EXPECT_FALSE(window->checkKsefToken());
    EXPECT_FALSE(window->canUseKsefOnline(true));
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Token w Krajowym Systemie e-Faktur ma niepoprawny format "
                                         "lub jest pusty. Sprawdź, czy wprowadziłeś pełny token w "
                                         "nowym formacie KSeF.")});
    child<QAbstractButton>("chkKsefIntegration")->setChecked(false);
    messages.clear();
    EXPECT_TRUE(window->checkKsefToken());
    EXPECT_FALSE(window->canUseKsefOnline(true));
    EXPECT_TRUE(messages.texts().isEmpty());
}

// An older ini kept the token in clear: it moves to the private file and leaves the ini.
class KsefTokenMigration : public KsefActions
{
protected:
    void beforeInitAfterLogin() override
    {
        KsefActions::beforeInitAfterLogin();
        ASSERT_EQ(KsefSettings(ini.get(), configuration->getDataFolder()).setToken(QString()),
                  QString());
        ini->setString(QStringLiteral("Main"), QStringLiteral("edtKsefToken"),
                       tokenFor(QStringLiteral("1234563218")));
    }
};

TEST_F(KsefTokenMigration, TheIniTokenMovesToTheOwnersFileAndIsShownAsDots)
{
    const KsefSettings ksef(ini.get(), configuration->getDataFolder());
    EXPECT_EQ(ksef.token(), tokenFor(QStringLiteral("1234563218")));
    EXPECT_EQ(fileMode(ksef.tokenFilePath()), 0600);
    EXPECT_FALSE(ini->valueExists(QStringLiteral("Main"), QStringLiteral("edtKsefToken")));
    QFile iniFile(configuration->getIniPath());
    ASSERT_TRUE(iniFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(iniFile.readAll().contains("|nip-1234563218|"));
    auto *edit = child<QLineEdit>("edtKsefToken");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->text(), tokenFor(QStringLiteral("1234563218")));
    // A token typed in the settings goes to the file, never into the ini at the close.
    edit->setText(tokenFor(QStringLiteral("5260250274")));
    Q_EMIT edit->editingFinished();
    EXPECT_EQ(ksef.token(), tokenFor(QStringLiteral("5260250274")));
    window->close();
    QFile after(configuration->getIniPath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_FALSE(after.readAll().contains("|nip-"));
}

// A document that fails the KSeF check: the customer has no country. Question 22's "Usuń"
// deletes exactly the failing document from its own list, "Ok" keeps it; a document that
// was not new in this action gets message 204 and no offer.
class KsefFailedCheck : public KsefActions
{
protected:
    void beforeInitAfterLogin() override
    {
        KsefActions::beforeInitAfterLogin();
        ASSERT_EQ(exec(QStringLiteral("UPDATE KONTRAHENCI SET COUNTRY_CODE = '' WHERE IDENT = "
                                      "'K1'")),
                  QString());
    }

    int count(const char *table, const char *key, const QString &number)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'")
                          .arg(QString::fromLatin1(table), QString::fromLatin1(key), number))
            .toInt();
    }
};

TEST_F(KsefFailedCheck, UsunDeletesOnlyTheFailingDocumentOfItsOwnList)
{
    const QString question22
        = QStringLiteral("Faktura nie spełnia wymagań KSeF. Plik XML nie został wygenerowany, a "
                         "dokument został zapisany w bazie danych.");
    const QString message204 = question22
                               + QStringLiteral("\nProszę zweryfikować i poprawić wskazane pola, a "
                                                "następnie ponowić operację.");
    // A correction stored under the invoice's number, shown on the corrections page.
    const auto storeCorrectionOfSameNumber = [&](const QString &number) {
        ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY_KORYG (NR_F_KORYG, NR_FAKTURY, "
                                      "ID_SPRZEDAWCY, ID_KONTRAHENTA, DATA_WYST) SELECT "
                                      "NR_FAKTURY, NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                                      "DATA_WYST FROM FAKTURY WHERE NR_FAKTURY = '")
                       + number + QStringLiteral("'")),
                  QString());
    };
    enum class From { Save, CorrectionsPage, NotNew };
    struct Case
    {
        const char *name;
        From from;
        int answer; // to question 22
        int invoices;
        int corrections;
        bool asked;
    };
    const Case cases[] = {
        {"saved new, Ok keeps it", From::Save, mrYes, 1, 0, true},
        {"saved new, Usuń deletes it", From::Save, mrNo, 0, 0, true},
        {"corrections page, Usuń deletes the correction, not the invoice", From::CorrectionsPage,
         mrNo, 1, 0, true},
        {"not new: message 204, nothing offered", From::NotNew, mrNo, 1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
        tab->btnNewClick();
        fillInvoice();
        const QString number = tab->documentNumber();
        // The save offers the new invoice for deletion; kept unless this case deletes it.
        messages.queueAnswer(c.from == From::Save ? c.answer : mrYes);
        click("btnSave");
        ASSERT_EQ(messages.questions().size(), 1) << messages.texts().join('|').toStdString();
        EXPECT_EQ(messages.questions().constFirst().text,
                  question22
                      + QStringLiteral("\nUsuń fakturę lub zweryfikuj i popraw wskazane "
                                       "pola, a następnie ponów operację."));
        messages.clear();
        if (c.from == From::CorrectionsPage) {
            storeCorrectionOfSameNumber(number);
            window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
            window->ZakladkiArchiwum()->setTabVisible(5, true);
            window->ZakladkiArchiwum()->setCurrentIndex(5);
            window->ZakladkiArchiwumChange();
            window->btnFakturyPRefreshClick();
            TDBGridTav *grid = window->archiveGrid(5);
            ASSERT_EQ(grid->model()->rowCount(), 1);
            grid->selectRow(0);
            messages.queueAnswer(c.answer);
            window->btnEInvoiceClick();
        } else if (c.from == From::NotNew) {
            window->generateEInvoice(number, false);
        }
        if (c.from != From::Save) {
            EXPECT_EQ(messages.questions().size(), c.asked ? 1 : 0);
        }
        EXPECT_EQ(messages.texts().contains(message204), c.from == From::NotNew)
            << messages.texts().join('|').toStdString();
        EXPECT_EQ(count("FAKTURY", "NR_FAKTURY", number), c.invoices);
        EXPECT_EQ(count("FAKTURY_KORYG", "NR_F_KORYG", number), c.corrections);
        EXPECT_EQ(server->invoices().size(), 0);
        if (c.from == From::Save && c.invoices == 0) {
            // The freed number is proposed again.
            EXPECT_EQ(tab->documentNumber(), number);
        }
    }
}

// Several invoices stored in "Tryb osobny" (nothing sent on saving) and sent together from
// the documents tab.
class KsefBatch : public KsefSeparateMode
{
protected:
    // Stores count invoices, 1/03/2026 onwards, and selects them all on the documents tab.
    void storeAndSelect(int count)
    {
        for (int i = 1; i <= count; ++i) {
            fillInvoice();
            click("btnSave");
            numbers << QStringLiteral("%1/03/2026").arg(i);
        }
        window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
        window->waitForKsefWork();
        TDBGridTav *grid = window->archiveGrid(0);
        ASSERT_EQ(grid->model()->rowCount(), count);
        grid->selectAll();
        messages.clear();
    }

    // "status|has KSeF number|has hash" of every stored invoice, in number order.
    QStringList states()
    {
        QStringList all;
        for (const QString &number : numbers)
            all << ksefState(number);
        return all;
    }

    QStringList filesLeft() const
    {
        return QDir(configuration->getDataFolder())
            .entryList({QStringLiteral("e-Faktura_KSeF_*")}, QDir::Files);
    }

    QStringList numbers;
};

const QString kAccepted = QStringLiteral("Przyjęto|1|1");
const QString kNotSent = QStringLiteral("Nie wysłano|0|0");

// Building the files keeps the progress window answering: Cancel after the second file stops
// before the third, and none of the files built is sent or claimed.
TEST_F(KsefBatch, CancelWhileTheFilesAreBuiltSendsNothing)
{
    storeAndSelect(4);
    const QString built = QStringLiteral("został wygenerowany poprawnie!");
    QString counterAtCancel;
    QTimer canceller;
    canceller.setInterval(0);
    QObject::connect(&canceller, &QTimer::timeout, [&] {
        TFormKsefProgress *progress = window->ksefProgress();
        if (!counterAtCancel.isEmpty() || !progress || messages.texts().filter(built).size() < 2)
            return;
        counterAtCancel = progress->counterText();
        QTest::mouseClick(progress->findChild<QPushButton *>(QStringLiteral("btnCancel")),
                          Qt::LeftButton);
    });
    canceller.start();
    click("btnEInvoice");
    canceller.stop();

    EXPECT_EQ(counterAtCancel, QStringLiteral("3 z 4"));
    EXPECT_EQ(messages.texts().filter(built).size(), 2) << messages.texts().join('|').toStdString();
    EXPECT_EQ(server->invoices().size(), 0);
    // As the status check before the sending leaves a document never sent.
    EXPECT_EQ(states(), QStringList(4, kNotSent));
    EXPECT_EQ(filesLeft(), QStringList());
    EXPECT_EQ(window->ksefProgress(), nullptr);
}

// A send file that cannot be written stops that invoice alone, naming the file and the
// reason; it is neither claimed nor sent, and the others go.
TEST_F(KsefBatch, AnUnwritableSendFileIsToldAndOnlyThatInvoiceStays)
{
    storeAndSelect(2);
    // A folder where the file of 1/03/2026 would go.
    const QString blocked
        = configuration->getDataFolder() + QStringLiteral("e-Faktura_KSeF_1_03_2026.xml");
    ASSERT_TRUE(QDir().mkpath(blocked));
    click("btnEInvoice");

    const QStringList failed
        = messages.texts().filter(QStringLiteral("Generowanie pliku zakończone niepowodzeniem!\n")
                                  + blocked + QStringLiteral(": "));
    EXPECT_EQ(failed.size(), 1) << messages.texts().join('|').toStdString();
    EXPECT_EQ(server->invoices().size(), 1);
    EXPECT_EQ(states(), (QStringList{kNotSent, kAccepted}));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_EQ(filesLeft(), QStringList());
}

// An invoice KSeF refused is told once. Sent again from the documents tab (corrected, or as it
// stands), the status check before the send does not show the old refusal a second time, and
// the new file goes.
TEST_F(KsefBatch, ARefusedInvoiceGoesAgainWithoutItsOldRefusalShownAgain)
{
    server->setInvoiceStatus(450);
    storeAndSelect(1);
    click("btnEInvoice");
    const QString refusal = QStringLiteral("KSeF nie przyjął faktury 1/03/2026: Błąd semantyki");
    EXPECT_EQ(messages.texts().filter(refusal).size(), 1)
        << messages.texts().join('|').toStdString();
    EXPECT_EQ(states(), QStringList{QStringLiteral("Błąd semantyki|0|1")});

    server->setInvoiceStatus(200);
    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("btnEInvoice");
    EXPECT_TRUE(messages.texts().filter(QStringLiteral("KSeF nie przyjął")).isEmpty())
        << messages.texts().join('|').toStdString();
    EXPECT_EQ(states(), QStringList{kAccepted});
    EXPECT_EQ(server->invoices().size(), 2);
}

// KSeF answers a send with an error: what the user is told follows KSeF's list of the
// session. The file KSeF took is recorded and nothing says it was not sent; the one it did not
// take is told as not sent, with KSeF's answer. The batch's session is closed.
TEST_F(KsefBatch, AFailedSendAnswerIsToldOnlyAsKsefsListSettlesIt)
{
    storeAndSelect(2);
    // The list sends 2/03/2026 first: its request is refused before KSeF takes it; the
    // answer to 1/03/2026 is a 500 after KSeF took it.
    FakeKsefServer::Scripted unavailable;
    unavailable.status = 503;
    unavailable.body = "<html>503</html>";
    unavailable.contentType = "text/html";
    server->script("POST", "sessions/online/.*/invoices", unavailable);
    server->loseSendReplies(1, 500);
    click("btnEInvoice");

    EXPECT_EQ(states(), (QStringList{kAccepted, QStringLiteral("Nie wysłano|0|1")}));
    const QStringList notSent
        = messages.texts().filter(QStringLiteral("nie został wysłany do KSeF"));
    ASSERT_EQ(notSent.size(), 1) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(notSent.first().contains(QStringLiteral("e-Faktura_KSeF_2_03_2026.xml (HTTP 503")))
        << notSent.first().toStdString();
    EXPECT_EQ(server->invoices().size(), 1);
    ASSERT_EQ(server->openedSessions().size(), 1);
    EXPECT_EQ(server->closedSessions(), server->openedSessions());
}

// A KSeF address of the settings that is not https:// is refused with a message naming the
// setting; nothing goes anywhere and the invoice stays free to send.
TEST_F(KsefActions, AnAddressThatIsNotHttpsIsRefusedNamingTheSetting)
{
    KsefSettings(ini.get(), configuration->getDataFolder())
        .setApiAddress(
            0, server->apiAddress().replace(QStringLiteral("https://"), QStringLiteral("http://")));
    fillInvoice();
    click("btnSave");
    const QStringList told = messages.texts().filter(QStringLiteral("ApiAddressPRD"));
    ASSERT_EQ(told.size(), 1) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("https://")));
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(ksefState(QStringLiteral("1/03/2026")), QStringList{QStringLiteral("|0|0")});
}

struct KsefBusyCase
{
    const char *name;
    int answers429; // the client repeats a request up to three times, waits up to 60 s
    const char *retryAfter;
    int received;          // invoices KSeF got
    QStringList states;    // of 1/03/2026, 2/03/2026, 3/03/2026
    QString warning;       // a message holding this text, or no warning at all when empty
    bool blocks = false;   // a block: nothing goes to KSeF after the refused send
    const char *date = ""; // KSeF's Date header, when it sends one
};

class KsefBusyInBatch : public KsefBatch, public ::testing::WithParamInterface<KsefBusyCase>
{};

// KSeF answering 429 for a minute in the middle of a batch: nothing is sent twice, what was
// sent is recorded, the user is told why one was not, and no request goes inside a wait KSeF
// named. A second of Retry-After lasts 5 ms.
TEST_P(KsefBusyInBatch, NothingIsSentTwiceAndTheUserIsToldWhy)
{
    const KsefBusyCase c = GetParam();
    window->setKsefEndpointAdjustment(
        [](KsefEndpoint &endpoint) { endpoint.retryAfterSecondMs = 5; });
    server->setRetryAfterSecondMs(5);
    storeAndSelect(3);
    FakeKsefServer::Scripted busy;
    busy.status = 429;
    busy.body = R"({"status":{"code":429,"description":"Too Many Requests"}})";
    busy.headers.emplace("Retry-After", c.retryAfter);
    if (c.date[0])
        busy.headers.emplace("Date", c.date);
    busy.times = c.answers429;
    server->script("POST", "sessions/online/.*/invoices", busy);
    click("btnEInvoice");

    const std::string shown = messages.texts().join('|').toStdString();
    EXPECT_EQ(int(server->invoices().size()), c.received);
    EXPECT_EQ(server->count("POST", "sessions/online/.*/invoices"), c.received + c.answers429);
    EXPECT_EQ(states(), c.states) << shown;
    if (c.blocks) {
        // Neither the session's list nor its close nor another invoice inside the block.
        ASSERT_FALSE(server->requests().empty());
        EXPECT_EQ(server->requests().back().method, "POST");
        EXPECT_TRUE(std::regex_match(server->requests().back().path,
                                     std::regex("/v2/sessions/online/.*/invoices")))
            << server->requests().back().path;
    }
    if (c.warning.isEmpty()) {
        for (const MessageRecorder::Message &m : messages.messages())
            EXPECT_NE(m.kind, int(mtWarning)) << m.text.toStdString();
    } else {
        EXPECT_FALSE(messages.texts().filter(c.warning).isEmpty()) << shown;
    }
    // The limit is never told as a fault of the data or the connection.
    for (const QString &text : messages.texts()) {
        EXPECT_FALSE(text.contains(QStringLiteral("Too Many Requests"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Sprawdź poprawność danych")))
            << text.toStdString();
    }
    EXPECT_EQ(server->requestsInsideRetryAfter(), 0);
    EXPECT_EQ(filesLeft(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, KsefBusyInBatch,
    ::testing::Values(
        // Three answers 429 of 20 s: a minute waited out, every invoice sent once.
        KsefBusyCase{"ForAMinute", 3, "20", 3, {kAccepted, kAccepted, kAccepted}, QString()},
        // Busy past the repeats: the last answer's 20 s hold every request of the seller, so
        // the batch stops there, told as the rate limit with its end; nothing is stored as
        // failed and every invoice stays free to send.
        KsefBusyCase{"BeyondTheRepeats",
                     4,
                     "20",
                     0,
                     {kNotSent, kNotSent, kNotSent},
                     QStringLiteral("Wysyłanie przerwano; faktury 3/03/2026, 2/03/2026, "
                                    "1/03/2026 nie zostały wysłane. Spróbuj ponownie po "
                                    "10:00:20."),
                     true},
        // Blocked for two minutes: the batch stops at once, nothing is stored as failed (each
        // keeps the "never sent" the status check before the sending gave it, no claim's hash)
        // and the user is told when to try again (the window's clock stands at 10:00:00).
        KsefBusyCase{"ForTwoMinutes",
                     1,
                     "120",
                     0,
                     {kNotSent, kNotSent, kNotSent},
                     QStringLiteral("Wysyłanie przerwano; faktury 3/03/2026, 2/03/2026, "
                                    "1/03/2026 nie zostały wysłane. Spróbuj ponownie po "
                                    "10:02:00."),
                     true},
        // 3000000000 s (beyond 2^31 - 1) is no retry after a second: the block is cut to
        // the ceiling of 24 h, 10:00:00 the next day.
        KsefBusyCase{"ForAHundredYears",
                     1,
                     "3000000000",
                     0,
                     {kNotSent, kNotSent, kNotSent},
                     QStringLiteral("Wysyłanie przerwano; faktury 3/03/2026, 2/03/2026, "
                                    "1/03/2026 nie zostały wysłane. Spróbuj ponownie po "
                                    "2026-03-16 10:00:00."),
                     true},
        // A date 5 min after KSeF's Date (09:05:00 - 09:00:00): 10:00:00 + 300 s.
        KsefBusyCase{"UntilAnHttpDate",
                     1,
                     "Sun, 15 Mar 2026 09:05:00 GMT",
                     0,
                     {kNotSent, kNotSent, kNotSent},
                     QStringLiteral("Wysyłanie przerwano; faktury 3/03/2026, 2/03/2026, "
                                    "1/03/2026 nie zostały wysłane. Spróbuj ponownie po "
                                    "10:05:00."),
                     true,
                     "Sun, 15 Mar 2026 09:00:00 GMT"},
        // A value that names no wait: the stated default of 600 s, 10:10:00.
        KsefBusyCase{"WithAWaitThatNamesNone",
                     1,
                     "later",
                     0,
                     {kNotSent, kNotSent, kNotSent},
                     QStringLiteral("Wysyłanie przerwano; faktury 3/03/2026, 2/03/2026, "
                                    "1/03/2026 nie zostały wysłane. Spróbuj ponownie po "
                                    "10:10:00."),
                     true}),
    [](const auto &param) { return std::string(param.param.name); });

struct KsefBlockCase
{
    const char *name;
    const char *method; // the step KSeF answers 429 with Retry-After 120; none: a kept file
    const char *path;   // after "/v2/"
    QString stopped;    // what the first message says was stopped
    QString stateAfter; // of 1/03/2026 after the refused step
    enum Keeping { Kept, FolderInTheWay, KeptEndBeyondItsLength } keeping = Kept;
};

class KsefBlockedActions : public KsefBatch, public ::testing::WithParamInterface<KsefBlockCase>
{
protected:
    QString blockFile() const
    {
        return configuration->getDataFolder()
               + QStringLiteral("KSeF/API/blocked_prod_1234563218.json");
    }

    // Whether the text tells KSeF's block of V1's NIP with its end (the window's clock stands
    // at 10:00:00, the block is 120 s) and what was stopped, then where the block is kept and
    // how to end it, or that it could not be kept and holds until the program is closed.
    bool isToldBlock(const QString &text, const QString &stopped) const
    {
        const QString head = QStringLiteral("KSeF chwilowo nie przyjmuje żądań dla NIP "
                                            "1234563218 (przekroczony limit). ")
                             + stopped + QStringLiteral(" Spróbuj ponownie po 10:02:00.\n");
        // The system's reason in Polish as well.
        if (GetParam().keeping == KsefBlockCase::FolderInTheWay)
            return text
                   == head + QStringLiteral("Blokady nie udało się zapisać (") + blockFile()
                          + QStringLiteral(": w miejscu pliku jest folder), więc program "
                                           "przestrzega jej tylko do zamknięcia; po ponownym "
                                           "uruchomieniu nie będzie o niej wiedział.");
        return text
               == head + QStringLiteral("Blokada jest zapisana w pliku ") + blockFile()
                      + QStringLiteral(" i obowiązuje także po ponownym uruchomieniu programu. "
                                       "Usunięcie tego pliku i ponowne uruchomienie programu "
                                       "kończą ją wcześniej (np. gdy zegar komputera był źle "
                                       "ustawiony), ale żądanie wysłane w czasie blokady KSeF "
                                       "ją wydłuża.");
    }

    // The one warning shown since the last clear is the block with what was stopped.
    void expectToldBlock(const QString &stopped)
    {
        ASSERT_EVENTUALLY_TRUE(!messages.texts().isEmpty());
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join('|').toStdString();
        EXPECT_TRUE(isToldBlock(messages.texts().first(), stopped))
            << messages.texts().first().toStdString();
    }

    void clickMainTab(int page)
    {
        QTabBar *bar = window->ZakladkaMain()->findChild<QTabBar *>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->isVisible());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        ASSERT_EQ(window->ZakladkaMain()->currentIndex(), page);
    }
};

// KSeF answers 429 with Retry-After 120 to one step of a send from the documents tab (or a
// block is kept already whose end lies in 2100, far beyond the 120 s it was received with):
// the user is told the rate limit with its end and where it is kept, never a connection or
// token fault; a block whose file cannot be written is told as holding until the program is
// closed. Inside the block the user changes tabs (the background refresh of a pending
// advance invoice), presses "Status KSeF" and "KSeF" again: each time the block is told with
// its end and KSeF receives nothing. Once the block is over the invoice goes and is accepted.
TEST_P(KsefBlockedActions, EveryKsefActionInsideTheBlockIsToldWithItsEndAndAsksNothing)
{
    const KsefBlockCase c = GetParam();
    storeAndSelect(1);
    if (c.method[0]) {
        FakeKsefServer::Scripted blocked;
        blocked.status = 429;
        blocked.body = R"({"status":{"code":429,"description":"Too Many Requests"}})";
        blocked.headers.emplace("Retry-After", "120");
        // A folder put where the file goes while KSeF answers: the block cannot be written.
        if (c.keeping == KsefBlockCase::FolderInTheWay) {
            const QString file = blockFile();
            blocked.before = [file] {
                QDir().mkpath(file + QStringLiteral("/in-the-way"));
            };
        }
        server->script(c.method, c.path, blocked);
    }
    if (c.keeping == KsefBlockCase::KeptEndBeyondItsLength) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(blockFile()).path()));
        QFile kept(blockFile());
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write(
            QStringLiteral(R"({"until":"%1","received":"%2","seconds":120})")
                .arg(QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toUTC().toString(Qt::ISODate),
                     QDateTime(QDate(2026, 3, 15), QTime(10, 0)).toUTC().toString(Qt::ISODate))
                .toUtf8());
    }
    click("btnEInvoice");
    const QStringList told = messages.texts().filter(QStringLiteral("KSeF chwilowo"));
    ASSERT_EQ(told.size(), 1) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(isToldBlock(told.first(), c.stopped)) << told.first().toStdString();
    for (const QString &text : messages.texts()) {
        EXPECT_FALSE(text.startsWith(QStringLiteral("Nie udało się nawiązać")))
            << text.toStdString();
        EXPECT_FALSE(text.startsWith(QStringLiteral("Sesja nie została"))) << text.toStdString();
        EXPECT_FALSE(text.startsWith(QStringLiteral("Nie można połączyć"))) << text.toStdString();
    }
    if (c.method[0]) {
        EXPECT_EQ(server->count(c.method, c.path), 1);
    } else {
        EXPECT_TRUE(server->requests().empty());
    }
    EXPECT_EQ(states(), QStringList{c.stateAfter});
    // An advance invoice KSeF is still processing, which the background refresh asks about.
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, "
                                  "ID_KONTRAHENTA, DATA_WYST, DATA_PL, ZAPLACONA, NETTO, BRUTTO, "
                                  "STATUS_KSEF, KSEF_REFERENCE_NUMBER, KSEF_SESSION_ID) VALUES "
                                  "('1/03/2026/ZAL', 'V1', 'K1', '2026-03-02', '2026-03-14', 0, "
                                  "100, 123, 'Oczekuje', '20260315-EE-0000000002-0000000001-01', "
                                  "'20260315-SO-0000000001-0000000001-01')")),
              QString());
    const size_t before = server->requests().size();

    // A minute later the user leaves the documents tab and comes back.
    clock.advanceSeconds(60);
    messages.clear();
    clickMainTab(TFormMain::Nabywcy);
    clickMainTab(TFormMain::Archiwum);
    window->waitForKsefWork();
    // Each refusal names the invoice by what it is: never sent, sent and not yet asked, or
    // accepted already; the refresh names the pending invoices it did not ask about.
    const QString state = c.stateAfter.section(QLatin1Char('|'), 0, 0);
    const bool accepted = state == QStringLiteral("Przyjęto");
    const bool sent = state == QStringLiteral("Wysłano");
    expectToldBlock(sent ? QStringLiteral("Status faktur 1/03/2026, 1/03/2026/ZAL nie został "
                                          "sprawdzony.")
                         : QStringLiteral("Status faktury 1/03/2026/ZAL nie został sprawdzony."));

    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("sbtnRefreshKsefStatus");
    expectToldBlock(accepted ? QStringLiteral("Status faktur nie został sprawdzony.")
                             : QStringLiteral("Status faktury 1/03/2026 nie został sprawdzony."));

    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("btnEInvoice");
    expectToldBlock(accepted ? QStringLiteral("Faktura 1/03/2026 została już przyjęta przez KSeF.")
                    : sent   ? QStringLiteral("Status faktury 1/03/2026 nie został sprawdzony.")
                             : QStringLiteral("Faktura 1/03/2026 nie została wysłana."));
    EXPECT_EQ(server->requests().size(), before);

    // After 10:02:00 the invoice goes (or, sent already, its status is asked) and is accepted;
    // the folder is taken away first, or it would be a damaged block file of its own.
    if (c.keeping == KsefBlockCase::FolderInTheWay) {
        ASSERT_TRUE(QDir(blockFile()).removeRecursively());
    }
    clock.advanceSeconds(61);
    server->setClockOffsetSeconds(
        int(QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 3, 15), QTime(10, 2, 1)))));
    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("btnEInvoice");
    EXPECT_EQ(states(), QStringList{kAccepted}) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(messages.texts().filter(QStringLiteral("KSeF chwilowo")).isEmpty())
        << messages.texts().join('|').toStdString();
    EXPECT_GT(server->requests().size(), before);
    EXPECT_EQ(server->invoices().size(), 1);
    // A session left open inside the block is closed now.
    EXPECT_EQ(server->closedSessions(), server->openedSessions());
    EXPECT_EQ(server->requestsInsideRetryAfter(), 0);
    EXPECT_EQ(filesLeft(), QStringList());
}

const QString kBatchStopped
    = QStringLiteral("Wysyłanie przerwano; faktura 1/03/2026 nie została wysłana.");

INSTANTIATE_TEST_SUITE_P(
    Steps, KsefBlockedActions,
    ::testing::Values(
        KsefBlockCase{"InvoiceSend", "POST", "sessions/online/[0-9A-Z-]{36}/invoices",
                      kBatchStopped, kNotSent},
        KsefBlockCase{"AuthChallenge", "POST", "auth/challenge", kBatchStopped, kNotSent},
        KsefBlockCase{"AuthStatus", "GET", "auth/[0-9A-Z-]{36}", kBatchStopped, kNotSent},
        KsefBlockCase{"SessionOpening", "POST", "sessions/online", kBatchStopped, kNotSent},
        // Sent; its first status query is refused: it waits, pending, for the block's end.
        KsefBlockCase{"InvoiceStatus", "GET", "sessions/[0-9A-Z-]{36}/invoices/[0-9A-Z-]{36}",
                      QStringLiteral("Status faktury 1/03/2026 nie został sprawdzony."),
                      QStringLiteral("Wysłano|0|1")},
        // Sent and accepted; the session's close at the end of the send is refused: that
        // send tells it, and the session is closed once the block is over.
        KsefBlockCase{"SessionClose", "POST", "sessions/online/[0-9A-Z-]{36}/close",
                      QStringLiteral("Sesji KSeF nie zamknięto (zamknie ją pierwsze połączenie "
                                     "z KSeF po zakończeniu blokady)."),
                      kAccepted},
        // The block's file cannot be written: the running program holds to it all the same.
        KsefBlockCase{"InvoiceSendNotKept", "POST", "sessions/online/[0-9A-Z-]{36}/invoices",
                      kBatchStopped, kNotSent, KsefBlockCase::FolderInTheWay},
        KsefBlockCase{"AuthChallengeNotKept", "POST", "auth/challenge", kBatchStopped, kNotSent,
                      KsefBlockCase::FolderInTheWay},
        // Kept with an end in 2100 and a length of 120 s received at 10:00:00: it ends at
        // 10:02:00; nothing was asked, so the invoice has no status yet.
        KsefBlockCase{"KeptEndBeyondItsLength", "", "",
                      QStringLiteral("Faktura 1/03/2026 nie została wysłana."),
                      QStringLiteral("|0|0"), KsefBlockCase::KeptEndBeyondItsLength}),
    [](const auto &param) { return std::string(param.param.name); });

// Invoices of two issuers selected together while KSeF blocks the second one's NIP (a block
// kept from an earlier send of its invoices, 120 s from 10:00:00): the user is told that
// issuer's block with its NIP, its invoice stays as it was and nothing is asked for it, and
// the first issuer's invoices go, each once.
TEST_F(KsefBatch, OneIssuersBlockKeepsOnlyThatIssuersInvoices)
{
    storeAndSelect(2);
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, "
                                  "WIDOCZNY) VALUES ('V2', 'standard', 'Drugi', '5260250274', 1)")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                                  "RODZAJ, DATA_WYST) SELECT 'X/1', 'V2', ID_KONTRAHENTA, RODZAJ, "
                                  "DATA_WYST FROM FAKTURY WHERE NR_FAKTURY = '1/03/2026'")),
              QString());
    const QString blockFile
        = configuration->getDataFolder() + QStringLiteral("KSeF/API/blocked_prod_5260250274.json");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(blockFile).path()));
    {
        QFile kept(blockFile);
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        const QDateTime received(QDate(2026, 3, 15), QTime(10, 0));
        kept.write(QStringLiteral(R"({"until":"%1","received":"%2","seconds":120})")
                       .arg(received.addSecs(120).toUTC().toString(Qt::ISODate),
                            received.toUTC().toString(Qt::ISODate))
                       .toUtf8());
    }
    window->btnFakturyPRefreshClick();
    TDBGridTav *grid = window->archiveGrid(0);
    ASSERT_EQ(grid->model()->rowCount(), 3);
    grid->selectAll();
    messages.clear();
    click("btnEInvoice");

    const QStringList told = messages.texts().filter(QStringLiteral("KSeF chwilowo"));
    ASSERT_EQ(told.size(), 1) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(told.first().startsWith(
        QStringLiteral("KSeF chwilowo nie przyjmuje żądań dla NIP 5260250274 (przekroczony "
                       "limit). Faktura X/1 nie została wysłana. Faktury pozostałych "
                       "sprzedawców zostaną wysłane. Spróbuj ponownie po "
                       "10:02:00.\nBlokada jest zapisana w pliku ")
        + blockFile))
        << told.first().toStdString();
    // Nor is the selection refused as one of several sellers: the blocked one's is left out.
    EXPECT_TRUE(messages.texts().filter(QStringLiteral("więcej niż jednego sprzedawcy")).isEmpty())
        << messages.texts().join('|').toStdString();
    EXPECT_EQ(states(), (QStringList{kAccepted, kAccepted}));
    EXPECT_EQ(server->invoices().size(), 2);
    EXPECT_EQ(server->count("POST", "sessions/online/.*/invoices"), 2);
    for (const FakeKsefServer::Received &r : server->requests())
        EXPECT_EQ(r.body.find("5260250274"), std::string::npos) << r.path;
    EXPECT_EQ(ksefState(QStringLiteral("X/1")), QStringList{QStringLiteral("|0|0")});
    EXPECT_EQ(filesLeft(), QStringList());
}

// Invoices of two sellers selected for sending: message 199 refuses the selection, and so
// nothing is asked or sent and every invoice stays as it was.
TEST_F(KsefBatch, TwoSellersSelectedForSendingAreRefusedAndNothingIsSent)
{
    storeAndSelect(1);
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO SPRZEDAWCY (IDENT, ID_NUMERACJI, FIRMA, NIP, "
                                  "WIDOCZNY) VALUES ('V2', 'standard', 'Drugi', '5260250274', 1)")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY (NR_FAKTURY, ID_SPRZEDAWCY, ID_KONTRAHENTA, "
                                  "RODZAJ, DATA_WYST) SELECT 'X/1', 'V2', ID_KONTRAHENTA, RODZAJ, "
                                  "DATA_WYST FROM FAKTURY WHERE NR_FAKTURY = '1/03/2026'")),
              QString());
    window->btnFakturyPRefreshClick();
    TDBGridTav *grid = window->archiveGrid(0);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    grid->selectAll();
    messages.clear();
    click("btnEInvoice");
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Lista faktur zawiera dokumenty od więcej niż jednego "
                                         "sprzedawcy. Aby nawiązać sesję z KSEF, wszystkie faktury "
                                         "muszą mieć ten sam NIP sprzedawcy.")});
    EXPECT_TRUE(server->requests().empty());
    EXPECT_EQ(states(), QStringList{QStringLiteral("|0|0")});
    EXPECT_EQ(ksefState(QStringLiteral("X/1")), QStringList{QStringLiteral("|0|0")});
    EXPECT_EQ(filesLeft(), QStringList());
}

// KSeF answers the only status query of "Status KSeF", and then of the documents tab's
// refresh behind a tab change, with 429 and Retry-After 120: each action tells the rate limit
// at once, with its end, and nothing more goes to KSeF inside the wait.
TEST_F(KsefBatch, ARefreshThatMeetsTheLimitTellsItAtOnceWithItsEnd)
{
    server->setInvoiceStatus(100);
    storeAndSelect(1);
    click("btnEInvoice");
    ASSERT_EQ(states(), QStringList{QStringLiteral("Oczekuje|0|1")})
        << messages.texts().join('|').toStdString();
    const std::string statusPath = "sessions/[0-9A-Z-]{36}/invoices/[0-9A-Z-]{36}";
    FakeKsefServer::Scripted limit;
    limit.status = 429;
    limit.body = R"({"status":{"code":429,"description":"Too Many Requests"}})";
    limit.headers.emplace("Retry-After", "120");
    const auto toldLimit = [this](const QString &stopped, const QString &end) {
        const QStringList told = messages.texts();
        return told.size() == 1
               && told.first().startsWith(
                   QStringLiteral("KSeF chwilowo nie przyjmuje żądań dla NIP 1234563218 "
                                  "(przekroczony limit). ")
                   + stopped + QStringLiteral(" Spróbuj ponownie po ") + end
                   + QStringLiteral(".\nBlokada jest zapisana w pliku "));
    };

    server->script("GET", statusPath, limit);
    const int asked = server->count("GET", statusPath);
    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("sbtnRefreshKsefStatus");
    EXPECT_TRUE(toldLimit(QStringLiteral("Status faktury 1/03/2026 nie został sprawdzony."),
                          QStringLiteral("10:02:00")))
        << messages.texts().join('|').toStdString();
    EXPECT_EQ(server->count("GET", statusPath), asked + 1);

    // After the block, the refresh behind the tab change meets another one.
    clock.advanceSeconds(121);
    server->script("GET", statusPath, limit);
    messages.clear();
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Nabywcy);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    window->waitForKsefWork();
    ASSERT_EVENTUALLY_TRUE(!messages.texts().isEmpty());
    EXPECT_TRUE(toldLimit(QStringLiteral("Status faktury 1/03/2026 nie został sprawdzony."),
                          QStringLiteral("10:04:01")))
        << messages.texts().join('|').toStdString();
    EXPECT_EQ(server->count("GET", statusPath), asked + 2);
    EXPECT_EQ(states(), QStringList{QStringLiteral("Oczekuje|0|1")});
    EXPECT_EQ(server->requestsInsideRetryAfter(), 0);
}

// KSeF gone while the second invoice of three is claimed. Whether that invoice still reached
// KSeF over the connection already open is a race, so the test holds what must be true
// either way: the first accepted; nothing received twice; every invoice KSeF got recorded as
// sent (never free to send again); none it did not get accepted; the user told the cause.
TEST_F(KsefBatch, KsefGoneInTheMiddleOfABatchSendsNothingTwice)
{
    storeAndSelect(3);
    FakeKsefServer *ksef = server.get();
    auto claims = std::make_shared<int>(0);
    window->setKsefInterruption([ksef, claims](KsefSendStep step) {
        if (step == KsefSendStep::Claimed && ++*claims == 2)
            ksef->stop();
        return false;
    });
    click("btnEInvoice");
    window->setKsefInterruption({});

    const QList<QByteArray> received = server->invoices();
    EXPECT_EQ(server->count("POST", "sessions/online/.*/invoices"), int(received.size()));
    EXPECT_LT(received.size(), 3);
    const auto timesReceived = [&](const QString &number) {
        return int(std::count_if(received.cbegin(), received.cend(), [&](const QByteArray &x) {
            return x.contains(QByteArray(">" + number.toUtf8() + "<"));
        }));
    };
    // The list sends 3/03/2026 first.
    EXPECT_EQ(ksefState(numbers[2]), QStringList{kAccepted});
    for (const QString &number : numbers) {
        SCOPED_TRACE(number.toStdString());
        const QString state = ksefState(number).value(0);
        EXPECT_LE(timesReceived(number), 1);
        if (timesReceived(number) == 1) {
            EXPECT_TRUE(state.startsWith(QStringLiteral("Przyjęto|1|"))
                        || state.startsWith(QStringLiteral("Wysłano|0|1")))
                << state.toStdString();
        } else {
            EXPECT_FALSE(state.startsWith(QStringLiteral("Przyjęto"))) << state.toStdString();
        }
    }
    const QStringList told
        = messages.texts().filter(QStringLiteral("Nie można połączyć się z KSeF."));
    EXPECT_FALSE(told.isEmpty()) << messages.texts().join('|').toStdString();
    // The transport's own English words stay in the log.
    for (const QString &text : messages.texts()) {
        EXPECT_FALSE(text.contains(QStringLiteral("connect"), Qt::CaseInsensitive))
            << text.toStdString();
    }
    EXPECT_EQ(filesLeft(), QStringList());
}

namespace {

// What the user is told of KSeF's limit of V1's NIP, 120 s from the window's 10:00:00: the
// limit, what happened to which invoices, its end, and where it is kept.
QString toldLimit(const QString &dataFolder, const QString &what)
{
    return QStringLiteral("KSeF chwilowo nie przyjmuje żądań dla NIP 1234563218 (przekroczony "
                          "limit). ")
           + what + QStringLiteral(" Spróbuj ponownie po 10:02:00.\nBlokada jest zapisana w pliku ")
           + dataFolder
           + QStringLiteral("KSeF/API/blocked_prod_1234563218.json i obowiązuje także po "
                            "ponownym uruchomieniu programu. Usunięcie tego pliku i ponowne "
                            "uruchomienie programu kończą ją wcześniej (np. gdy zegar komputera "
                            "był źle ustawiony), ale żądanie wysłane w czasie blokady KSeF ją "
                            "wydłuża.");
}

FakeKsefServer::Scripted limitOf120s()
{
    FakeKsefServer::Scripted limit;
    limit.status = 429;
    limit.body = R"({"status":{"code":429,"description":"Too Many Requests"}})";
    limit.headers.emplace("Retry-After", "120");
    return limit;
}

} // namespace

// "KSeF" over an invoice KSeF is still processing and two new ones: the status check before
// the send meets KSeF's limit. The user is told whose status was not asked and which
// invoices were not sent, by their numbers, with the limit's end; nothing more is asked.
TEST_F(KsefBatch, ALimitMetByTheCheckBeforeSendingNamesTheInvoicesNotSent)
{
    storeAndSelect(3);
    ASSERT_EQ(exec(QStringLiteral("UPDATE FAKTURY SET STATUS_KSEF = 'Oczekuje', "
                                  "KSEF_REFERENCE_NUMBER = '20260315-EE-0000000002-0000000001-01', "
                                  "KSEF_SESSION_ID = '20260315-SO-0000000001-0000000001-01', "
                                  "KSEF_INVOICE_HASH = 'hash' WHERE NR_FAKTURY = '1/03/2026'")),
              QString());
    window->btnFakturyPRefreshClick();
    window->archiveGrid(0)->selectAll();
    messages.clear();
    const std::string statusPath = "sessions/[0-9A-Z-]{36}/invoices/[0-9A-Z-]{36}";
    server->script("GET", statusPath, limitOf120s());
    click("btnEInvoice");

    EXPECT_EQ(messages.texts(),
              QStringList{toldLimit(configuration->getDataFolder(),
                                    QStringLiteral("Status faktury 1/03/2026 nie został "
                                                   "sprawdzony. Faktury 3/03/2026, 2/03/2026 nie "
                                                   "zostały wysłane."))});
    EXPECT_EQ(states(), (QStringList{QStringLiteral("Oczekuje|0|1"), kNotSent, kNotSent}));
    EXPECT_EQ(server->count("GET", statusPath), 1);
    EXPECT_TRUE(server->invoices().isEmpty());
    EXPECT_EQ(server->requestsInsideRetryAfter(), 0);
    EXPECT_EQ(filesLeft(), QStringList());
}

// KSeF's limit met at the session's opening in the Ukrainian interface: the box that names the
// invoices not sent, the limit's end and the block's file is Ukrainian, under a Ukrainian
// caption, as every other box of the send.
TEST_F(KsefBatch, ALimitMetBySendingIsToldInTheInterfacesLanguage)
{
    storeAndSelect(2);
    server->script("POST", "sessions/online", limitOf120s());
    setLanguage(languageUkrainian);
    click("btnEInvoice");
    setLanguage(languagePolish);
    QList<MessageRecorder::Message> told = messages.messages();
    told.removeIf(
        [](const MessageRecorder::Message &m) { return m.text.endsWith(u"успішно згенеровано!"); });
    EXPECT_EQ(told,
              (QList<MessageRecorder::Message>{
                  {mtWarning, QStringLiteral("Увага!"),
                   QStringLiteral("KSeF тимчасово не приймає запитів для NIP 1234563218 "
                                  "(перевищено ліміт). Надсилання перервано; фактури 2/03/2026, "
                                  "1/03/2026 не надіслано. Спробуйте ще раз після 10:02:00.\n"
                                  "Блокування збережено у файлі ")
                       + configuration->getDataFolder()
                       + QStringLiteral("KSeF/API/blocked_prod_1234563218.json, і воно діє також "
                                        "після повторного запуску програми. Видалення цього файлу "
                                        "й повторний запуск програми завершують його раніше "
                                        "(напр., коли годинник комп'ютера було налаштовано "
                                        "неправильно), але запит, надісланий під час блокування "
                                        "KSeF, його подовжує.")}}));
    EXPECT_EQ(messages.messages().size(), 3);
    EXPECT_TRUE(server->invoices().isEmpty());
    EXPECT_EQ(states(), (QStringList{kNotSent, kNotSent}));
}

struct KsefDroppedCase
{
    const char *name;
    int invoices;
    bool limitOnTheList; // KSeF's list of the session, which settles the send, answers 429
    QStringList states;  // of 1/03/2026 onwards
    QStringList told;    // every message, in order ("%1": the data folder)
};

class KsefDroppedSend : public KsefBatch, public ::testing::WithParamInterface<KsefDroppedCase>
{};

// The connection breaks after the invoice went whole and before KSeF's answer. Whether KSeF
// took it is settled by the session's list: when the list says no, the invoice is told as not
// sent with the cause in Polish; when the list meets KSeF's limit, the invoice is told as
// unsettled, and the send stopped by the limit (not a connection that failed) with the other
// invoices named and the limit's end.
TEST_P(KsefDroppedSend, TheUserIsToldWhatHappenedToEachInvoiceInPolish)
{
    const KsefDroppedCase c = GetParam();
    storeAndSelect(c.invoices);
    FakeKsefServer::Scripted dropped;
    dropped.dropConnection = true;
    server->script("POST", "sessions/online/[0-9A-Z-]{36}/invoices", dropped);
    if (c.limitOnTheList)
        server->script("GET", "sessions/[0-9A-Z-]{36}/invoices", limitOf120s());
    click("btnEInvoice");

    QStringList expected;
    for (const QString &text : c.told)
        expected << QString(text).replace(QStringLiteral("%1"), configuration->getDataFolder());
    // The files' own notes of being generated are not what this is about.
    QStringList told = messages.texts();
    told.removeIf([](const QString &text) { return text.endsWith(u"wygenerowany poprawnie!"); });
    EXPECT_EQ(told, expected);
    EXPECT_EQ(states(), c.states);
    EXPECT_TRUE(server->invoices().isEmpty());
    EXPECT_EQ(server->requestsInsideRetryAfter(), 0);
    EXPECT_EQ(filesLeft(), QStringList());
}

const QString kDroppedCause
    = QStringLiteral("połączenie z KSeF zostało przerwane, zanim nadeszła odpowiedź; KSeF mógł "
                     "otrzymać żądanie, więc nie zostało ono powtórzone");

INSTANTIATE_TEST_SUITE_P(
    Answers, KsefDroppedSend,
    ::testing::Values(
        KsefDroppedCase{
            "NotInTheSessionsList",
            1,
            false,
            // Not sent; the hash of the file that did not arrive stays until the next send.
            {QStringLiteral("Nie wysłano|0|1")},
            {QStringLiteral("Dokument e-Faktura_KSeF_1_03_2026.xml (") + kDroppedCause
             + QStringLiteral(") nie został wysłany do KSeF. Sprawdź poprawność danych, "
                              "połączenie internetowe oraz dostępność serwerów KSeF, a "
                              "następnie spróbuj ponownie.")}},
        KsefDroppedCase{
            "TheListMeetsTheLimit",
            3,
            true,
            {kNotSent, kNotSent, QStringLiteral("Wysłano|0|1")},
            {QStringLiteral("Nie otrzymano odpowiedzi KSeF dla faktury 3/03/2026. Jej stan "
                            "zostanie ustalony przy odświeżeniu statusu KSeF; faktura nie "
                            "zostanie wysłana ponownie.\ne-Faktura_KSeF_3_03_2026.xml (")
                 + kDroppedCause + QStringLiteral(")"),
             toldLimit(QStringLiteral("%1"),
                       QStringLiteral("Status faktury 3/03/2026 nie został sprawdzony. "
                                      "Wysyłanie przerwano; faktury 2/03/2026, 1/03/2026 nie "
                                      "zostały wysłane."))}}),
    [](const auto &param) { return std::string(param.param.name); });

namespace {

// What stands in the place of the block's file.
enum class Damage { Garbage, Blanks, EmptyFolder, FolderWithAFile, Unreadable, Pipe };

struct KsefDamageCase
{
    const char *name;
    Damage damage;
    QString reason;  // as the user is told it
    bool rewritable; // a good file can be written in its place
};

// Puts the damage in the file's place; false when it cannot be made here.
bool damageFile(const QString &file, Damage damage)
{
    QFile::remove(file);
    const QByteArray name = QFile::encodeName(file);
    const auto write = [&file](const QByteArray &bytes) {
        QFile out(file);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
    };
    switch (damage) {
    case Damage::Garbage:
        return write(R"({"until":"jutro")");
    case Damage::Blanks:
        return write(QByteArray(5000, ' '));
    case Damage::EmptyFolder:
        return QDir().mkpath(file);
    case Damage::FolderWithAFile:
        return QDir().mkpath(file)
               && QFile(file + QStringLiteral("/notatka.txt")).open(QIODevice::WriteOnly);
    case Damage::Unreadable:
        return write(R"({"until":"2026-03-15T09:01:40Z"})") && ::chmod(name.constData(), 0) == 0;
    case Damage::Pipe:
        return ::mkfifo(name.constData(), 0600) == 0;
    }
    return false;
}

void clickTab(TFormMain *window, int page)
{
    QTabBar *bar = window->ZakladkaMain()->findChild<QTabBar *>();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    ASSERT_EQ(window->ZakladkaMain()->currentIndex(), page);
}

FakeKsefServer::Scripted limitOf(const char *seconds)
{
    FakeKsefServer::Scripted limit;
    limit.status = 429;
    limit.body = R"({"status":{"code":429,"description":"Too Many Requests"}})";
    limit.headers.emplace("Retry-After", seconds);
    return limit;
}

const std::string kInvoicePost = "sessions/online/[0-9A-Z-]{36}/invoices";

} // namespace

class KsefDamagedBlockFile : public KsefBatch, public ::testing::WithParamInterface<KsefDamageCase>
{
protected:
    // The block's reasons go to the program's own log, as they do in the running program.
    void SetUp() override
    {
        KsefBatch::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        getLogging()->init(configuration->getDataFolder() + QStringLiteral("garvanto.log"), 1, 0);
    }
    void TearDown() override
    {
        getLogging()->init(QString(), 0, 0);
        KsefBatch::TearDown();
    }
    QString programLog() const
    {
        QFile file(logFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QString blockFile() const
    {
        return configuration->getDataFolder()
               + QStringLiteral("KSeF/API/blocked_prod_1234563218.json");
    }

    // The one block told since the last clear: its end and what was stopped, then that the
    // file was damaged (named, with the reason), and that it was written again or could not be.
    void expectToldDamage(const QString &what, const QString &end, bool endKnown)
    {
        ASSERT_EVENTUALLY_TRUE(!messages.texts().isEmpty());
        const QStringList told = messages.texts().filter(QStringLiteral("KSeF chwilowo"));
        ASSERT_EQ(told.size(), 1) << messages.texts().join('|').toStdString();
        const KsefDamageCase c = GetParam();
        QString expected = QStringLiteral("KSeF chwilowo nie przyjmuje żądań dla NIP 1234563218 "
                                          "(przekroczony limit). ")
                           + what + QStringLiteral(" Spróbuj ponownie po ") + end
                           + QStringLiteral(".\nPlik blokady ") + blockFile()
                           + QStringLiteral(" był uszkodzony (") + c.reason
                           + (endKnown ? QStringLiteral("); koniec blokady był programowi znany.")
                                       : QStringLiteral("), a program nie znał końca blokady, "
                                                        "więc przyjął, że trwa ona 10 minut."));
        if (c.rewritable)
            expected += QStringLiteral(" Zapisano go ponownie; blokada obowiązuje także po "
                                       "ponownym uruchomieniu programu.");
        else
            expected += QStringLiteral("\nBlokady nie udało się zapisać (") + blockFile()
                        + QStringLiteral(": w miejscu pliku jest folder), więc program "
                                         "przestrzega jej tylko do zamknięcia; po ponownym "
                                         "uruchomieniu nie będzie o niej wiedział.");
        EXPECT_EQ(told.first(), expected);
        // The log names the file and what was wrong with it.
        EXPECT_TRUE(programLog().contains(blockFile() + QStringLiteral(" is damaged (") + c.reason))
            << programLog().toStdString();
    }

    // The file in place again is a regular file (0600) that keeps that end.
    void expectGoodFile(const QDateTime &end)
    {
        if (!GetParam().rewritable) {
            EXPECT_TRUE(QFileInfo(blockFile()).isDir());
            return;
        }
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(blockFile()).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(int(st.st_mode & 07777), 0600);
        QFile in(blockFile());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QJsonObject kept = QJsonDocument::fromJson(in.readAll()).object();
        EXPECT_EQ(QDateTime::fromString(kept.value(QStringLiteral("until")).toString(),
                                        Qt::ISODateWithMs),
                  end);
    }

    void takeDamageAway()
    {
        QDir(blockFile()).removeRecursively();
        QFile::remove(blockFile());
    }
};

// KSeF answers the send with 429 and Retry-After 100 (the window's clock stands at 10:00:00).
// Half a minute later the block's file is damaged: changing tabs (the background refresh of a
// pending advance invoice) and "KSeF" again send nothing, tell the block with the end the
// program met, name the damaged file, and put a good file in its place. After 10:01:40 the
// invoice goes. Damaged again with no block known, the file is a block of ten minutes.
TEST_P(KsefDamagedBlockFile, IsABlockNeverNoBlockAndIsToldAndWrittenAgain)
{
    const KsefDamageCase c = GetParam();
    if (c.damage == Damage::Unreadable && ::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    storeAndSelect(1);
    server->script("POST", kInvoicePost, limitOf("100"));
    click("btnEInvoice");
    ASSERT_EQ(server->count("POST", kInvoicePost), 1);
    const QDateTime end(QDate(2026, 3, 15), QTime(10, 1, 40));
    ASSERT_EQ(exec(QStringLiteral("INSERT INTO FAKTURY_ZAL (NR_FAKTURY, ID_SPRZEDAWCY, "
                                  "ID_KONTRAHENTA, DATA_WYST, DATA_PL, ZAPLACONA, NETTO, BRUTTO, "
                                  "STATUS_KSEF, KSEF_REFERENCE_NUMBER, KSEF_SESSION_ID) VALUES "
                                  "('1/03/2026/ZAL', 'V1', 'K1', '2026-03-02', '2026-03-14', 0, "
                                  "100, 123, 'Oczekuje', '20260315-EE-0000000002-0000000001-01', "
                                  "'20260315-SO-0000000001-0000000001-01')")),
              QString());
    const size_t before = server->requests().size();

    clock.advanceSeconds(30);
    ASSERT_TRUE(damageFile(blockFile(), c.damage));
    messages.clear();
    clickTab(window.get(), TFormMain::Nabywcy);
    clickTab(window.get(), TFormMain::Archiwum);
    window->waitForKsefWork();
    expectToldDamage(QStringLiteral("Status faktury 1/03/2026/ZAL nie został sprawdzony."),
                     QStringLiteral("10:01:40"), true);
    expectGoodFile(end);

    // Damaged once more: the send refused inside the block names its invoice.
    takeDamageAway();
    ASSERT_TRUE(damageFile(blockFile(), c.damage));
    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("btnEInvoice");
    expectToldDamage(QStringLiteral("Faktura 1/03/2026 nie została wysłana."),
                     QStringLiteral("10:01:40"), true);
    EXPECT_EQ(server->requests().size(), before);
    expectGoodFile(end);

    // After the block the invoice goes.
    takeDamageAway();
    clock.advanceSeconds(71);
    server->setClockOffsetSeconds(
        int(QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 3, 15), QTime(10, 1, 41)))));
    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("btnEInvoice");
    EXPECT_EQ(states(), QStringList{kAccepted}) << messages.texts().join('|').toStdString();
    EXPECT_EQ(server->requestsInsideRetryAfter(), 0);

    // No block known to the program and the file damaged: ten minutes from now, 10:11:41.
    const size_t after = server->requests().size();
    ASSERT_TRUE(damageFile(blockFile(), c.damage));
    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("btnEInvoice");
    expectToldDamage(QStringLiteral("Faktura 1/03/2026 została już przyjęta przez KSeF."),
                     QStringLiteral("10:11:41"), false);
    EXPECT_EQ(server->requests().size(), after);
    expectGoodFile(QDateTime(QDate(2026, 3, 15), QTime(10, 11, 41)));
    takeDamageAway();
}

INSTANTIATE_TEST_SUITE_P(
    Files, KsefDamagedBlockFile,
    ::testing::Values(
        KsefDamageCase{"Garbage", Damage::Garbage,
                       QStringLiteral("plik nie zawiera poprawnego zapisu blokady"), true},
        KsefDamageCase{"Blanks", Damage::Blanks, QStringLiteral("plik nie zawiera żadnego zapisu"),
                       true},
        KsefDamageCase{"EmptyFolder", Damage::EmptyFolder,
                       QStringLiteral("w miejscu pliku jest folder"), true},
        // A folder that holds something is not taken away: the block holds for this run.
        KsefDamageCase{"FolderWithAFile", Damage::FolderWithAFile,
                       QStringLiteral("w miejscu pliku jest folder"), false},
        KsefDamageCase{"Unreadable", Damage::Unreadable,
                       QStringLiteral("brak uprawnień do odczytu"), true},
        // Read without blocking: a named pipe with no writer never stops the program.
        KsefDamageCase{"NamedPipe", Damage::Pipe,
                       QStringLiteral("w miejscu pliku jest plik specjalny (np. potok)"), true}),
    [](const auto &param) { return std::string(param.param.name); });

struct KsefClockCase
{
    const char *name;
    qint64 moved;    // seconds the computer's clock is put forward (back, negative)
    QString toldEnd; // the end told once the clock was moved
};

class KsefClockPutRight : public KsefBatch, public ::testing::WithParamInterface<KsefClockCase>
{};

// KSeF answers the send with 429 and Retry-After 100 at 10:00:00; half a minute later the
// computer's clock is put right by an hour. The block still ends 100 s after the 429 arrived:
// nothing goes before, the end is told on the clock as it now stands and kept in the file so,
// and the invoice goes once the 100 s are over.
TEST_P(KsefClockPutRight, TheBlockEndsWhereKsefPutItWhateverTheClockSays)
{
    const KsefClockCase c = GetParam();
    storeAndSelect(1);
    server->script("POST", kInvoicePost, limitOf("100"));
    click("btnEInvoice");
    ASSERT_EQ(server->count("POST", kInvoicePost), 1);
    const size_t before = server->requests().size();

    clock.advanceSeconds(30);
    clock.moveWallClock(c.moved);
    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("btnEInvoice");
    const QStringList told = messages.texts().filter(QStringLiteral("KSeF chwilowo"));
    ASSERT_EQ(told.size(), 1) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("Faktura 1/03/2026 nie została wysłana. "
                                                     "Spróbuj ponownie po ")
                                      + c.toldEnd + QLatin1Char('.')))
        << told.first().toStdString();
    EXPECT_EQ(server->requests().size(), before);
    QFile kept(configuration->getDataFolder()
               + QStringLiteral("KSeF/API/blocked_prod_1234563218.json"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(QDateTime::fromString(QJsonDocument::fromJson(kept.readAll())
                                        .object()
                                        .value(QStringLiteral("until"))
                                        .toString(),
                                    Qt::ISODateWithMs),
              QDateTime(QDate(2026, 3, 15), QTime(10, 1, 40)).addSecs(c.moved));

    // 69 s later the block still holds; a second more and it is over.
    clock.advanceSeconds(69);
    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("btnEInvoice");
    EXPECT_EQ(messages.texts().filter(QStringLiteral("KSeF chwilowo")).size(), 1);
    EXPECT_EQ(server->requests().size(), before);
    clock.advanceSeconds(2);
    server->setClockOffsetSeconds(int(QDateTime::currentDateTime().secsTo(
        QDateTime(QDate(2026, 3, 15), QTime(10, 1, 41)).addSecs(c.moved))));
    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("btnEInvoice");
    EXPECT_EQ(states(), QStringList{kAccepted}) << messages.texts().join('|').toStdString();
    EXPECT_TRUE(messages.texts().filter(QStringLiteral("KSeF chwilowo")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Clocks, KsefClockPutRight,
                         ::testing::Values(
                             // An hour behind at the 429, put right: 10:01:40 is 11:01:40 now.
                             KsefClockCase{"PutForwardAnHour", 3600, QStringLiteral("11:01:40")},
                             // An hour ahead, put back: the block does not last an hour longer.
                             KsefClockCase{"PutBackAnHour", -3600, QStringLiteral("09:01:40")}),
                         [](const auto &param) { return std::string(param.param.name); });

struct KsefStopCase
{
    const char *name;
    enum Trouble {
        ServerError,
        TokenOfAnotherNip,
        DroppedSessionOpening,
        UntrustedCertificate
    } trouble;
    QStringList told; // every message but the files' own notes, in order
    int invoices = 2;
};

class KsefStoppedSend : public KsefBatch, public ::testing::WithParamInterface<KsefStopCase>
{};

// A send of two invoices (or one) stops at the first: the user is told the cause as it was
// (KSeF's error answer with its status and description; the token's NIP with no word of a
// connection, as none was tried; a connection that broke as a break, not as a fault of the
// token; a server certificate that was refused, with the transport's reason) and every
// invoice left unsent by its number, the one it stopped at included.
TEST_P(KsefStoppedSend, TheCauseIsToldAsItWas)
{
    const KsefStopCase c = GetParam();
    storeAndSelect(c.invoices);
    FakeKsefServer::Scripted trouble;
    switch (c.trouble) {
    case KsefStopCase::ServerError:
        trouble.status = 500;
        trouble.body = R"({"exception":{"exceptionDetailList":[{"exceptionCode":21000,)"
                       R"("exceptionDescription":"Błąd wewnętrzny"}]}})";
        trouble.times = 10;
        server->script("POST", kInvoicePost, trouble);
        server->script("GET", "sessions/[0-9A-Z-]{36}/invoices", trouble);
        break;
    case KsefStopCase::TokenOfAnotherNip:
        ASSERT_EQ(exec(QStringLiteral("UPDATE SPRZEDAWCY SET NIP = '5260250274' WHERE IDENT = "
                                      "'V1'")),
                  QString());
        break;
    case KsefStopCase::DroppedSessionOpening:
        trouble.dropConnection = true;
        server->script("POST", "sessions/online", trouble);
        break;
    case KsefStopCase::UntrustedCertificate:
        // The server's certificate from an authority the program does not trust, as a
        // self-signed one would be.
        window->setKsefEndpointAdjustment([](KsefEndpoint &endpoint) { endpoint.caFile.clear(); });
        break;
    }
    click("btnEInvoice");

    QStringList told = messages.texts();
    told.removeIf([](const QString &text) { return text.endsWith(u"wygenerowany poprawnie!"); });
    if (c.trouble == KsefStopCase::UntrustedCertificate) {
        // The transport's reason stands between the refusal and the invoices named.
        const QString refused = QStringLiteral("Nie udało się połączyć z KSeF: nie udało się "
                                               "zestawić bezpiecznego połączenia (certyfikat "
                                               "serwera nie został przyjęty): ");
        ASSERT_EQ(told.size(), 2) << told.join('|').toStdString();
        EXPECT_TRUE(told[0].startsWith(refused)) << told[0].toStdString();
        EXPECT_TRUE(told[1].startsWith(refused)) << told[1].toStdString();
        EXPECT_TRUE(told[1].endsWith(c.told.first())) << told[1].toStdString();
        for (const QString &text : told)
            EXPECT_FALSE(text.contains(QStringLiteral("internetowe"))) << text.toStdString();
        EXPECT_TRUE(server->requests().empty());
    } else {
        EXPECT_EQ(told, c.told);
        for (const QString &text : told)
            EXPECT_FALSE(text.contains(QStringLiteral("certyfikat"))) << text.toStdString();
    }
    if (c.trouble == KsefStopCase::TokenOfAnotherNip) {
        EXPECT_TRUE(server->requests().empty());
    }
    if (c.trouble == KsefStopCase::ServerError) {
        EXPECT_FALSE(
            logger.errors.filter(QStringLiteral("HTTP 500: 21000 Błąd wewnętrzny")).isEmpty());
    }
    EXPECT_TRUE(server->invoices().isEmpty());
    EXPECT_EQ(filesLeft(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, KsefStoppedSend,
    ::testing::Values(
        KsefStopCase{"ServerError",
                     KsefStopCase::ServerError,
                     {QStringLiteral("KSeF odpowiedział błędem na wysłanie faktury 2/03/2026. Jej "
                                     "stan zostanie ustalony przy odświeżeniu statusu KSeF; "
                                     "faktura nie zostanie wysłana ponownie.\n"
                                     "e-Faktura_KSeF_2_03_2026.xml (HTTP 500: 21000 Błąd "
                                     "wewnętrzny)"),
                      QStringLiteral("KSeF odpowiedział błędem (HTTP 500: 21000 Błąd "
                                     "wewnętrzny). Wysyłanie przerwano; faktura 1/03/2026 nie "
                                     "została wysłana.")}},
        // 2/03/2026 goes first: it is named with the one after it.
        KsefStopCase{"TokenOfAnotherNip",
                     KsefStopCase::TokenOfAnotherNip,
                     {QStringLiteral("Sesja nie została nawiązana. Sprawdź zgodność "
                                     "wygenerowanego tokena z NIPem sprzedawcy!"),
                      QStringLiteral("Wysyłanie przerwano; faktury 2/03/2026, 1/03/2026 nie "
                                     "zostały wysłane.")}},
        KsefStopCase{"TokenOfAnotherNipForOneInvoice",
                     KsefStopCase::TokenOfAnotherNip,
                     {QStringLiteral("Sesja nie została nawiązana. Sprawdź zgodność "
                                     "wygenerowanego tokena z NIPem sprzedawcy!"),
                      QStringLiteral("Faktura 1/03/2026 nie została wysłana.")},
                     1},
        KsefStopCase{"DroppedSessionOpening",
                     KsefStopCase::DroppedSessionOpening,
                     {QStringLiteral("Sesja nie została nawiązana: połączenie z KSeF zostało "
                                     "przerwane, zanim nadeszła odpowiedź; KSeF mógł otrzymać "
                                     "żądanie, więc nie zostało ono powtórzone."),
                      QStringLiteral("Połączenie z KSeF zostało przerwane. Wysyłanie przerwano; "
                                     "faktury 2/03/2026, 1/03/2026 nie zostały wysłane.")}},
        KsefStopCase{"UntrustedCertificate",
                     KsefStopCase::UntrustedCertificate,
                     {QStringLiteral(". Wysyłanie przerwano; faktury 2/03/2026, 1/03/2026 nie "
                                     "zostały wysłane.")}},
        KsefStopCase{"UntrustedCertificateForOneInvoice",
                     KsefStopCase::UntrustedCertificate,
                     {QStringLiteral(". Faktura 1/03/2026 nie została wysłana.")},
                     1}),
    [](const auto &param) { return std::string(param.param.name); });

class KsefClockOffInBatch : public KsefBatch, public ::testing::WithParamInterface<int>
{};

// The computer's clock an hour ahead of KSeF's, or behind it: "KSeF" sends each invoice once,
// with one login, each accepted, and nothing is told of a connection, a token or the clock.
TEST_P(KsefClockOffInBatch, EveryInvoiceGoesWithOneLogin)
{
    const int ahead = GetParam();
    server->setClockOffsetSeconds(int(QDateTime::currentDateTime().secsTo(
        QDateTime(QDate(2026, 3, 15), QTime(10, 0)).addSecs(-ahead))));
    storeAndSelect(2);
    click("btnEInvoice");
    EXPECT_EQ(states(), (QStringList{kAccepted, kAccepted}))
        << messages.texts().join('|').toStdString();
    EXPECT_EQ(server->invoices().size(), 2);
    EXPECT_EQ(server->count("POST", "auth/challenge"), 1);
    for (const MessageRecorder::Message &m : messages.messages())
        EXPECT_NE(m.kind, int(mtWarning)) << m.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Clocks, KsefClockOffInBatch, ::testing::Values(3600, -3600),
                         [](const auto &param) {
                             return std::string(param.param > 0 ? "AnHourAhead" : "AnHourBehind");
                         });

// The computer's clock an hour ahead of KSeF's, half an hour past Poland's midnight: the
// invoices it dated today are dated tomorrow for KSeF. None is sent; the user is told which,
// KSeF's date and the clocks' difference, in one message, and nothing of a connection.
TEST_F(KsefBatch, InvoicesDatedAfterKsefsDateAreToldWithTheClocksDifference)
{
    storeAndSelect(2);
    const QTimeZone poland(QByteArrayLiteral("Europe/Warsaw"));
    clock.moveWallClock(
        currentDateTime().secsTo(QDateTime(QDate(2026, 3, 15), QTime(0, 30), poland)));
    server->setClockOffsetSeconds(int(
        QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 3, 14), QTime(23, 30), poland))));
    click("btnEInvoice");
    QStringList told = messages.texts();
    told.removeIf([](const QString &text) { return text.endsWith(u"wygenerowany poprawnie!"); });
    EXPECT_EQ(told, QStringList{QStringLiteral(
                        "Faktury 2/03/2026, 1/03/2026 nie zostały wysłane: ich data wystawienia "
                        "jest późniejsza niż dzisiejsza data w KSeF (2026-03-14), a KSeF nie "
                        "przyjmuje faktur z przyszłą datą wystawienia. Zegar tego komputera "
                        "różni się od zegara KSeF o 60 min. Ustaw na komputerze prawidłową datę, "
                        "godzinę i strefę czasową.")});
    EXPECT_TRUE(server->invoices().isEmpty());
    EXPECT_EQ(states(), (QStringList{kNotSent, kNotSent}));
    EXPECT_EQ(filesLeft(), QStringList());
}

// Invoices dated after Poland's today, sent together from the documents tab: each one held
// back is named with its date and Poland's; none is sent or offered for deletion unasked.
TEST_F(KsefBatch, EachInvoiceDatedAfterTodayIsNamed)
{
    storeAndSelect(2);
    clock.moveWallClock(-86400);
    messages.queueAnswer(mrYes);
    messages.queueAnswer(mrYes);
    click("btnEInvoice");
    const QString tail = QStringLiteral(": data wystawienia 2026-03-15 jest późniejsza niż "
                                        "dzisiejsza data w Polsce (2026-03-14). KSeF nie "
                                        "przyjmuje faktur z przyszłą datą wystawienia.");
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Faktura 2/03/2026") + tail,
                                             QStringLiteral("Faktura 1/03/2026") + tail}));
    EXPECT_EQ(messages.questions().size(), 2);
    EXPECT_TRUE(server->invoices().isEmpty());
    EXPECT_EQ(states(), (QStringList{kNotSent, kNotSent}));
    EXPECT_EQ(filesLeft(), QStringList());
}

// 1/03/2026 went to KSeF and the program died before its reference was stored. The next send,
// of 2/03/2026 and 1/03/2026, first finds 1/03/2026 accepted in the session's list; then KSeF
// answers the session's opening with 429. Only 2/03/2026 is told as not sent, 1/03/2026 as
// accepted. After the block each invoice the send touched is told with its result.
TEST_F(KsefBatch, ASendAfterACrashTellsEachInvoiceAsItIs)
{
    storeAndSelect(1);
    window->setKsefInterruption([](KsefSendStep step) { return step == KsefSendStep::Sent; });
    click("btnEInvoice");
    window->setKsefInterruption({});
    ASSERT_EQ(server->invoices().size(), 1);
    ASSERT_EQ(states(), QStringList{QStringLiteral("Wysłano|0|1")});

    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    fillInvoice();
    click("btnSave");
    numbers << QStringLiteral("2/03/2026");
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    window->waitForKsefWork();
    window->btnFakturyPRefreshClick();
    ASSERT_EQ(window->archiveGrid(0)->model()->rowCount(), 2);
    window->archiveGrid(0)->selectAll();
    server->script("POST", "sessions/online", limitOf120s());
    messages.clear();
    click("btnEInvoice");

    QStringList told = messages.texts();
    told.removeIf([](const QString &text) { return text.endsWith(u"wygenerowany poprawnie!"); });
    EXPECT_EQ(told,
              (QStringList{QStringLiteral("Faktura 1/03/2026 została pomyślnie przyjęta przez "
                                          "KSeF!"),
                           toldLimit(configuration->getDataFolder(),
                                     QStringLiteral("Wysyłanie przerwano; faktura 2/03/2026 nie "
                                                    "została wysłana."))}));
    EXPECT_EQ(states(), (QStringList{kAccepted, kNotSent}));
    EXPECT_EQ(server->requestsInsideRetryAfter(), 0);

    clock.advanceSeconds(121);
    server->setClockOffsetSeconds(
        int(QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 3, 15), QTime(10, 2, 1)))));
    messages.clear();
    window->archiveGrid(0)->selectAll();
    click("btnEInvoice");
    told = messages.texts();
    told.removeIf([](const QString &text) { return text.endsWith(u"wygenerowany poprawnie!"); });
    EXPECT_EQ(told, (QStringList{QStringLiteral("Faktura 2/03/2026 została pomyślnie przyjęta "
                                                "przez KSeF!"),
                                 QStringLiteral("Faktura 1/03/2026 została pomyślnie przyjęta "
                                                "przez KSeF!")}));
    EXPECT_EQ(states(), (QStringList{kAccepted, kAccepted}));
    EXPECT_EQ(server->invoices().size(), 2);
    EXPECT_EQ(filesLeft(), QStringList());
}

// The bar counts the documents done; a batch of one has none done until it ends, so its bar
// is a busy bar rather than one standing at 0 %.
TEST(KsefProgressWindow, TheBarShowsTheDocumentsDoneOrBusyForASingleOne)
{
    struct Case
    {
        int current, total;
        QString counter;
        int maximum, value;
    };
    const Case cases[] = {
        {1, 1, QStringLiteral("1 z 1"), 0, -1},
        {1, 4, QStringLiteral("1 z 4"), 4, 0},
        {4, 4, QStringLiteral("4 z 4"), 4, 3},
    };
    for (const Case &c : cases) {
        TFormKsefProgress progress(nullptr, QStringLiteral("Trwa wysyłanie faktury do KSeF..."));
        progress.setProgress(c.current, c.total);
        auto *bar = progress.findChild<QProgressBar *>(QStringLiteral("pbProgress"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(progress.counterText(), c.counter);
        EXPECT_EQ(bar->maximum(), c.maximum) << c.counter.toStdString();
        if (c.maximum > 0) {
            EXPECT_EQ(bar->value(), c.value) << c.counter.toStdString();
        }
    }
}

// Pictures of the KSeF group (on and off) and of the progress window while invoices are
// sent, into the folder named by GARVANTO_SCREENSHOT_DIR; without it, nothing runs.
TEST_F(KsefActions, ScreenshotsForReview)
{
    const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "GARVANTO_SCREENSHOT_DIR not set";
    QDir().mkpath(shots);
    window->resize(1280, 900);
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Ustawienia);
    QApplication::processEvents();
    auto *group = child<QGroupBox>("grbKSeF");
    EXPECT_TRUE(group->grab().save(shots + QStringLiteral("/ksef-group-online.png")));
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/ksef-settings-tab.png")));
    child<QAbstractButton>("chkKsefIntegration")->setChecked(false);
    child<QAbstractButton>("chkEinvoicesPath")->setChecked(true);
    QApplication::processEvents();
    EXPECT_TRUE(group->grab().save(shots + QStringLiteral("/ksef-group-offline.png")));
    child<QAbstractButton>("chkKsefIntegration")->setChecked(true);

    window->ZakladkaMain()->setCurrentIndex(TFormMain::Wystaw);
    window->setKsefPauseMs(1500);
    bool shot = false;
    QTimer grabber;
    grabber.setInterval(200);
    QObject::connect(&grabber, &QTimer::timeout, [&] {
        // Taken once the counter shows which invoice goes.
        if (TFormKsefProgress *progress = window->ksefProgress();
            progress && !shot && !progress->counterText().isEmpty()) {
            shot = progress->grab().save(shots + QStringLiteral("/ksef-progress.png"));
        }
    });
    grabber.start();
    fillInvoice();
    click("btnSave");
    grabber.stop();
    EXPECT_TRUE(shot);
}

namespace {

struct DateAheadCase
{
    const char *name;
    int language;
    // How the login's box begins and ends (its moments are KSeF's, read as they come).
    QString loginHead;
    QString loginTail;
    // The box of the invoice the failed login left unsent, whole.
    QString notSent;
    // The clock's sentence, which neither box may hold.
    QString clockWords;
};

class KsefDateAhead : public KsefBatch, public ::testing::WithParamInterface<DateAheadCase>
{};

} // namespace

// KSeF's Date an hour ahead of the clock it dates its tokens by, which agrees with this
// computer's: the 15-minute access token it gives is past its end by that Date. The login's box
// puts the cause on KSeF's side; the box of the invoice left unsent says nothing of this
// computer's clock either; each box wholly in the interface's language. Nothing is sent.
TEST_P(KsefDateAhead, TheBoxesAfterKsefsOwnFaultGiveNoClockAdvice)
{
    const DateAheadCase c = GetParam();
    storeAndSelect(1);
    server->setAccessLifetimeSeconds(900);
    server->setDateSkewSeconds(3600);
    setLanguage(c.language);
    click("btnEInvoice");
    setLanguage(languagePolish);
    QStringList told = messages.texts();
    // The file's own note, in either language.
    told.removeIf([](const QString &text) {
        return text.endsWith(u"wygenerowany poprawnie!") || text.endsWith(u"успішно згенеровано!");
    });
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith(c.loginHead)) << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith(c.loginTail)) << told[0].toStdString();
    EXPECT_EQ(told[1], c.notSent);
    for (const QString &text : told)
        EXPECT_FALSE(text.contains(c.clockWords)) << text.toStdString();
    EXPECT_TRUE(server->invoices().isEmpty());
    EXPECT_EQ(states(), QStringList{kNotSent});
}

INSTANTIATE_TEST_SUITE_P(
    Languages, KsefDateAhead,
    ::testing::Values(
        DateAheadCase{"Polish", languagePolish,
                      QStringLiteral("Nie udało się zalogować do KSeF: KSeF wydał token, który "
                                     "według jego własnego zegara stracił już ważność (KSeF "
                                     "podał ważność do "),
                      QStringLiteral("). Przyczyna leży po stronie KSeF, nie zegara tego "
                                     "komputera; spróbuj ponownie później."),
                      QStringLiteral("Faktura 1/03/2026 nie została wysłana."),
                      QStringLiteral("Zegar tego komputera różni się")},
        DateAheadCase{"Ukrainian", languageUkrainian,
                      QStringLiteral("Не вдалося увійти до KSeF: KSeF видав токен, який за його "
                                     "власним годинником уже втратив чинність (KSeF вказав "
                                     "чинність до "),
                      QStringLiteral("). Причина на боці KSeF, а не годинника цього комп'ютера; "
                                     "спробуйте пізніше."),
                      QStringLiteral("Фактуру 1/03/2026 не надіслано."),
                      QStringLiteral("Годинник цього комп'ютера відрізняється")}),
    [](const auto &param) { return std::string(param.param.name); });

namespace {

// The last 15 July, 22:30 UTC (16 July, 00:30 in Poland under summer time) before now: KSeF's
// certificates are valid from 30 days before its clock, and the helper program reads them by
// the real one.
QDateTime lastJulyNight()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime moment(QDate(now.date().year(), 7, 15), QTime(22, 30), Qt::UTC);
    if (moment > now)
        moment = QDateTime(QDate(now.date().year() - 1, 7, 15), QTime(22, 30), Qt::UTC);
    return moment;
}

struct ClockBehindCase
{
    const char *name;
    int language;
    // The texts with %1 for the year.
    QString afterSend;
    QString beforeSave;
};

class KsefClockBehind : public KsefActions, public ::testing::WithParamInterface<ClockBehindCase>
{};

} // namespace

// 00:30 in Poland on 16 July, this computer's clock an hour behind KSeF's (23:30 on 15 July
// in Poland). The first invoice, saved (and so sent) before KSeF said anything, is dated
// 15 July: once sent, the user is told that this computer's clock gave it a date before
// KSeF's. The next invoice is told of before it is stored with that clock's date; answered
// "No", nothing is stored or sent. Each in the interface's language.
TEST_P(KsefClockBehind, TheUserIsToldBeforeTheClockDatesTheNextInvoice)
{
    const ClockBehindCase c = GetParam();
    const QDateTime ksefNow = lastJulyNight();
    const QString year = QString::number(ksefNow.date().year());
    server->setClockOffsetSeconds(int(QDateTime::currentDateTimeUtc().secsTo(ksefNow)));
    clock.set(ksefNow.addSecs(-3600));
    setLanguage(c.language);
    fillInvoice();
    click("btnSave");
    setLanguage(languagePolish);
    const QString first = QStringLiteral("1/07/") + year;
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CAST(DATA_WYST AS DATE) FROM FAKTURY WHERE NR_FAKTURY = '")
               + first + QStringLiteral("'")),
        year + QStringLiteral("-07-15"));
    ASSERT_EQ(server->invoices().size(), 1) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(messages.texts().contains(c.afterSend.arg(year)))
        << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(messages.questions().isEmpty());

    messages.clear();
    messages.queueAnswer(mrNo);
    setLanguage(c.language);
    fillInvoice();
    click("btnSave");
    setLanguage(languagePolish);
    ASSERT_EQ(messages.questions().size(), 1) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(messages.questions().first().text, c.beforeSave.arg(year));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("1"));
    EXPECT_EQ(server->invoices().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, KsefClockBehind,
    ::testing::Values(
        ClockBehindCase{
            "Polish", languagePolish,
            QStringLiteral("Faktura 1/07/%1 została wysłana z datą wystawienia wcześniejszą niż "
                           "dzisiejsza data w KSeF (%1-07-16): datę wystawienia dał jej zegar tego "
                           "komputera. Zegar tego komputera różni się od zegara KSeF o 60 min. "
                           "Ustaw na komputerze prawidłową datę, godzinę i strefę czasową."),
            QStringLiteral("Według zegara KSeF dzisiejsza data w Polsce to %1-07-16, a zegar "
                           "tego komputera datuje dokument na %1-07-15. Zegar tego komputera "
                           "różni się od zegara KSeF o 60 min. Ustaw na komputerze prawidłową "
                           "datę, godzinę i strefę czasową. Czy zapisać dokument z datą "
                           "wystawienia %1-07-15?")},
        ClockBehindCase{
            "Ukrainian", languageUkrainian,
            QStringLiteral("Фактуру 1/07/%1 надіслано з датою виставлення, ранішою за "
                           "сьогоднішню дату в KSeF (%1-07-16): дату виставлення їй дав годинник "
                           "цього комп'ютера. Годинник цього комп'ютера відрізняється від "
                           "годинника KSeF на 60 хв. Установіть на комп'ютері правильні дату, час "
                           "і часовий пояс."),
            QStringLiteral("За годинником KSeF сьогоднішня дата в Польщі — %1-07-16, а годинник "
                           "цього комп'ютера датує документ %1-07-15. Годинник цього комп'ютера "
                           "відрізняється від годинника KSeF на 60 хв. Установіть на комп'ютері "
                           "правильні дату, час і часовий пояс. Зберегти документ із датою "
                           "виставлення %1-07-15?")}),
    [](const auto &param) { return std::string(param.param.name); });

namespace {

// The last 31 December, 23:10 UTC (1 January, 00:10 in Poland under winter time) before now:
// KSeF's certificates are valid from 30 days before its clock, and the helper program reads
// them by the real one.
QDateTime lastNewYearsNight()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime moment(QDate(now.date().year(), 12, 31), QTime(23, 10), Qt::UTC);
    if (moment > now)
        moment = QDateTime(QDate(now.date().year() - 1, 12, 31), QTime(23, 10), Qt::UTC);
    return moment;
}

// A computer's clock off KSeF's at Poland's new year; texts with {old} for the old year and
// {new} for the new one.
struct KsefDayClock
{
    const char *name;
    qint64 ahead; // seconds this computer's clock is ahead of KSeF's
    QString computersDay;
    int minutes;
    // The invoice dated by this computer's clock that makes KSeF's Date known.
    QString firstNumber;
    // The invoice the user dates on KSeF's day after "No".
    QString userDatedNumber;
    friend void PrintTo(const KsefDayClock &c, std::ostream *out) { *out << c.name; }
};

struct KsefDayLanguage
{
    const char *name;
    int language;
    QString informationCaption;
    // {day} the computer's day, {min} the minutes.
    QString clockQuestion;
    // {n} the invoice's number in a file's name.
    QString fileMade;
    // {n} the invoice's number.
    QString accepted;
    QString question20;
    QString fixDate;
    QString sendAsDated;
    friend void PrintTo(const KsefDayLanguage &l, std::ostream *out) { *out << l.name; }
};

class KsefDay : public KsefSeparateMode,
                public ::testing::WithParamInterface<std::tuple<KsefDayClock, KsefDayLanguage>>
{
protected:
    // P_1 and P_2 of the last invoice KSeF received.
    QStringList lastSent() const
    {
        static const QRegularExpression p1(QStringLiteral("<(?:\\w+:)?P_1>([^<]*)<"));
        static const QRegularExpression p2(QStringLiteral("<(?:\\w+:)?P_2>([^<]*)<"));
        const QString xml = QString::fromUtf8(server->invoices().last());
        return {p1.match(xml).captured(1), p2.match(xml).captured(1)};
    }

    // Every box and question the run showed, as the user meets them, into the screenshot
    // folder when one is named.
    void shootBoxes(const QString &prefix)
    {
        const QString shots = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
        if (shots.isEmpty())
            return;
        QDir().mkpath(shots);
        int n = 0;
        const auto save = [&](QWidget &box) {
            box.show();
            QApplication::processEvents();
            EXPECT_TRUE(box.grab().save(shots + QStringLiteral("/%1-%2.png").arg(prefix).arg(++n)));
        };
        for (const MessageRecorder::Message &m : messages.messages()) {
            std::unique_ptr<QMessageBox> box = createMessageBox(m.kind, m.caption, m.text);
            save(*box);
        }
        for (const QuestionRequest &q : messages.questions()) {
            std::unique_ptr<QDialog> box = createQuestionDialog(q);
            save(*box);
        }
    }
};

} // namespace

// KSeF's clock at 00:10 on 1 January in Poland, this computer's an hour behind it or a day
// ahead. Once an invoice dated by this computer's clock has made KSeF's Date known, the next
// invoice is asked about before it is stored: "No", the user dates it on KSeF's day and
// presses "KSeF" again; it is stored, sent once and accepted with that day as P_1, with no
// question and no word of a future date. An invoice stored earlier, dated 31 December, is sent
// from the documents tab: question 20 calls its date other than today's, and "Popraw datę"
// sends it dated KSeF's day, which KSeF accepts. Every box in the interface's language.
TEST_P(KsefDay, AnInvoiceOfKsefsDayIsSentOnceAndADatePutRightIsKsefsDay)
{
    const auto &[c, l] = GetParam();
    const QDateTime ksefNow = lastNewYearsNight();
    const QString oldYear = QString::number(ksefNow.date().year());
    const QString newYear = QString::number(ksefNow.date().year() + 1);
    const auto years = [&](QString text) {
        return text.replace(QStringLiteral("{old}"), oldYear)
            .replace(QStringLiteral("{new}"), newYear);
    };
    const auto numbered = [](QString text, const QString &number) {
        return text.replace(QStringLiteral("{n}"), number);
    };
    server->setClockOffsetSeconds(int(QDateTime::currentDateTimeUtc().secsTo(ksefNow)));
    clock.set(ksefNow.addSecs(c.ahead));
    auto *issueDate = child<QDateEdit>("dtSetDateOfIssue");
    const QDate ksefDay = ksefNow.date().addDays(1);

    // Stored on 31 December, not sent yet.
    fillInvoice();
    issueDate->setDate(QDate(ksefNow.date().year(), 12, 31));
    click("btnSave");
    const QString older = years(QStringLiteral("1/12/{old}"));
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE NR_FAKTURY = '") + older
                     + QStringLiteral("'")),
              QStringLiteral("1"));
    // Dated by this computer's clock and sent, before KSeF has said anything of its clock.
    fillInvoice();
    click("btnKSeF");
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE NR_FAKTURY = '")
                     + years(c.firstNumber) + QStringLiteral("'")),
              QStringLiteral("1"));
    ASSERT_EQ(server->count("POST", "auth/challenge"), 1);
    const qsizetype sentBefore = server->invoices().size();

    // "No" to the clock's question: nothing is stored.
    messages.clear();
    messages.queueAnswer(mrNo);
    setLanguage(l.language);
    fillInvoice();
    click("btnKSeF");
    setLanguage(languagePolish);
    ASSERT_EQ(messages.questions().size(), 1) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(messages.questions().first().text,
              years(l.clockQuestion)
                  .replace(QStringLiteral("{day}"), years(c.computersDay))
                  .replace(QStringLiteral("{min}"), QString::number(c.minutes)));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FAKTURY")), QStringLiteral("2"));
    EXPECT_EQ(server->invoices().size(), sentBefore);
    shootBoxes(QStringLiteral("ksef-day-%1-%2-clock-question")
                   .arg(QString::fromLatin1(c.name), QString::fromLatin1(l.name)));

    // The user's date, KSeF's day: stored under its number, sent once, accepted.
    messages.clear();
    setLanguage(l.language);
    // "Odśwież po zapisie" cleared the tab after the save refused: the user fills it again.
    ASSERT_EQ(panel->grid()->model()->rowCount(), 0);
    fillInvoice();
    issueDate->setDate(ksefDay);
    click("btnKSeF");
    setLanguage(languagePolish);
    const QString userDated = years(c.userDatedNumber);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CAST(DATA_WYST AS DATE) FROM FAKTURY WHERE NR_FAKTURY = '")
               + userDated + QStringLiteral("'")),
        newYear + QStringLiteral("-01-01"));
    ASSERT_EQ(server->invoices().size(), sentBefore + 1)
        << messages.texts().join('\n').toStdString();
    EXPECT_EQ(lastSent(), (QStringList{newYear + QStringLiteral("-01-01"), userDated}));
    EXPECT_EQ(ksefState(userDated), QStringList{kAccepted});
    EXPECT_TRUE(messages.questions().isEmpty()) << messages.questions().first().text.toStdString();
    const QString fileOf = QString(userDated).replace(QLatin1Char('/'), QLatin1Char('_'));
    EXPECT_EQ(messages.messages(),
              (QList<MessageRecorder::Message>{
                  {mtInformation, l.informationCaption, numbered(l.fileMade, fileOf)},
                  {mtInformation, l.informationCaption, numbered(l.accepted, userDated)}}));
    shootBoxes(QStringLiteral("ksef-day-%1-%2-user-date")
                   .arg(QString::fromLatin1(c.name), QString::fromLatin1(l.name)));

    // The invoice of 31 December from the documents tab: "Popraw datę" dates it KSeF's day.
    window->ZakladkaMain()->setCurrentIndex(TFormMain::Archiwum);
    window->waitForKsefWork();
    window->btnFakturyPRefreshClick();
    const int row = archiveRowOf(older);
    ASSERT_GE(row, 0);
    window->archiveGrid(0)->selectRow(row);
    messages.clear();
    messages.queueAnswer(mrYes);
    setLanguage(l.language);
    click("btnEInvoice");
    setLanguage(languagePolish);
    ASSERT_EQ(messages.questions().size(), 1) << messages.texts().join('\n').toStdString();
    const QuestionRequest asked = messages.questions().first();
    EXPECT_EQ(asked.text, l.question20);
    EXPECT_EQ(asked.yesCaption, l.fixDate);
    EXPECT_EQ(asked.noCaption, l.sendAsDated);
    ASSERT_EQ(server->invoices().size(), sentBefore + 2)
        << messages.texts().join('\n').toStdString();
    EXPECT_EQ(lastSent(), (QStringList{newYear + QStringLiteral("-01-01"), older}));
    EXPECT_EQ(ksefState(older), QStringList{kAccepted});
    const QString olderFile = QString(older).replace(QLatin1Char('/'), QLatin1Char('_'));
    EXPECT_EQ(messages.messages(),
              (QList<MessageRecorder::Message>{
                  {mtInformation, l.informationCaption, numbered(l.fileMade, olderFile)},
                  {mtInformation, l.informationCaption, numbered(l.accepted, older)}}));
    shootBoxes(QStringLiteral("ksef-day-%1-%2-fix-date")
                   .arg(QString::fromLatin1(c.name), QString::fromLatin1(l.name)));
}

INSTANTIATE_TEST_SUITE_P(
    NewYear, KsefDay,
    ::testing::Combine(
        ::testing::Values(
            // 23:10 on 31 December by this computer: its first invoice is of the old year.
            KsefDayClock{"AnHourBehind", -3600, QStringLiteral("{old}-12-31"), 60,
                         QStringLiteral("2/12/{old}"), QStringLiteral("1/01/{new}")},
            // 00:10 on 2 January by this computer: its first invoice takes January's first
            // number (and is held: KSeF's day is the 1st).
            KsefDayClock{"ADayAhead", 86400, QStringLiteral("{new}-01-02"), 1440,
                         QStringLiteral("1/01/{new}"), QStringLiteral("2/01/{new}")}),
        ::testing::Values(
            KsefDayLanguage{
                "Polish", languagePolish, QStringLiteral("Informacja"),
                QStringLiteral("Według zegara KSeF dzisiejsza data w Polsce to {new}-01-01, a "
                               "zegar tego komputera datuje dokument na {day}. Zegar tego "
                               "komputera różni się od zegara KSeF o {min} min. Ustaw na "
                               "komputerze prawidłową datę, "
                               "godzinę i strefę czasową. Czy zapisać dokument z datą wystawienia "
                               "{day}?"),
                QStringLiteral("Dokument e-Faktura_KSeF_{n}.xml został wygenerowany poprawnie!"),
                QStringLiteral("Faktura {n} została pomyślnie przyjęta przez KSeF!"),
                QStringLiteral("Wystawiono fakturę z datą inną niż dzisiejsza. Wybierz\ntryb "
                               "wysyłki do KSeF lub ją anuluj zamykając to okno."),
                QStringLiteral("Popraw datę"), QStringLiteral("Wystaw w trybie offline")},
            KsefDayLanguage{
                "Ukrainian", languageUkrainian, QStringLiteral("Інформація"),
                QStringLiteral(
                    "За годинником KSeF сьогоднішня дата в Польщі — {new}-01-01, а "
                    "годинник цього комп'ютера датує документ {day}. Годинник цього "
                    "комп'ютера відрізняється від годинника KSeF на {min} хв. Установіть "
                    "на комп'ютері правильні дату, час і часовий пояс. Зберегти "
                    "документ із датою виставлення {day}?"),
                QStringLiteral("Документ e-Faktura_KSeF_{n}.xml успішно згенеровано!"),
                QStringLiteral("KSeF успішно прийняв фактуру {n}!"),
                QStringLiteral("Фактуру виставлено з датою, іншою ніж сьогоднішня. Виберіть\n"
                               "режим надсилання до KSeF або скасуйте її, закривши це вікно."),
                QStringLiteral("Виправити дату"), QStringLiteral("Виставити в режимі офлайн")})),
    [](const auto &param) {
        return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name;
    });
