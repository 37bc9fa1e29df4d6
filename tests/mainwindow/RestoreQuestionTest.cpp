#include "MainWindowFixture.h"
#include "TestPaths.h"

#include <ExternalPrograms.h>
#include <ExternalTools.h>
#include <FamilyDocuments.h>
#include <FirebirdServer.h>
#include <SharedDatabase.h>
#include <TestDocuments.h>

#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <QtMessagePresenters.h>
#include <QuestionCatalogue.h>

#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The question "IMPORT DANYCH" asks before it replaces the data. On a database shared on a
// server it says that every workstation's data is replaced, and names the documents the
// archive lacks; on this computer's own file it is question 4 as it stands.
//
// Documents: invoices 1/03/2026 and 2/03/2026 of 10.03.2026 before the archive; after it the
// correction 1/03/2026/KOR, the invoices 10/03/2026 and 9/03/2026, all three issued
// 15.03.2026, and last the invoice 11/03/2026 of 12.03.2026. The latest is 10/03/2026: of the
// latest issue date, and the highest number of that day as people read numbers (10 after 9,
// though "9/..." sorts after "10/..." as plain text); 11/03/2026 was stored later but issued
// earlier.

namespace {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;
using CorrectionPtr = std::unique_ptr<TestSalesCorrection, ReleaseDeleter>;

QString messageText(int number, const QString &extra = QString())
{
    return getMessageInformation(number, extra).second;
}

QString questionFour()
{
    QuestionResult question;
    getQuestion(4, question);
    return question.text;
}

// Set GARVANTO_SCREENSHOT_DIR to keep a picture of each question asked, as the user sees it.
void keepQuestionScreenshot(const QuestionRequest &request, const QString &name)
{
    const QString folder = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    std::unique_ptr<QDialog> dialog = createQuestionDialog(request);
    dialog->show();
    QApplication::processEvents();
    dialog->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The documents are stored as the issue tab stores them, through the document classes.
class RestoreQuestion : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        previousChooser = TFormMain::setArchiveFileChooser(
            [this](QWidget *, bool, const QString &, const QString &, const QString &) {
                return chosenFile;
            });
    }

    void TearDown() override
    {
        TFormMain::setArchiveFileChooser(previousChooser);
        MainWindowTest::TearDown();
    }

    void storeInvoice(const QString &number, QDate issued)
    {
        InvoicePtr invoice(makeInvoice(number, 0, {{"T1", "Olej", 1, 100, "23"}}));
        invoice->getHeader().setIssueDate(issued);
        invoice->getHeader().setSaleDate(issued);
        invoice->getHeader().setPaymentDate(issued.addDays(14));
        ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
    }

    void storeCorrection(const QString &number)
    {
        InvoicePtr corrected(makeInvoice(QString(), 0, {}));
        ASSERT_TRUE(corrected->load(number, false));
        CorrectionPtr correction(makeCorrection(number + QStringLiteral("/KOR"), corrected.get(), 1,
                                                {{"T1", "Olej", 0.5, 100, "23"}}));
        ASSERT_TRUE(correction->save(true)) << messages.texts().join(u'\n').toStdString();
    }

    // "EKSPORT DANYCH" into the file, as the user starts it.
    void exportArchive(const QString &file)
    {
        chosenFile = file;
        messages.clear();
        QTest::mouseClick(child<QAbstractButton>("btnMainExport"), Qt::LeftButton);
        ASSERT_EQ(messages.texts(), QStringList{messageText(28)});
        messages.clear();
    }

    // "IMPORT DANYCH" of the file with the answer ready for its question; the question asked.
    QuestionRequest importArchive(const QString &file, int answer)
    {
        chosenFile = file;
        messages.clear();
        messages.queueAnswer(answer);
        QTest::mouseClick(child<QAbstractButton>("btnMainImport"), Qt::LeftButton);
        const QList<QuestionRequest> asked = messages.questions();
        EXPECT_EQ(asked.size(), 1) << messages.texts().join(u'|').toStdString();
        return asked.value(0);
    }

    QString storedNumbers()
    {
        return rows(QStringLiteral("SELECT NR_FAKTURY FROM FAKTURY UNION ALL SELECT NR_F_KORYG "
                                   "FROM FAKTURY_KORYG ORDER BY 1"))
            .join(u',');
    }

    QString chosenFile;
    TFormMain::ArchiveFileChooser previousChooser;
};

// This computer's own file: nobody else's data is replaced, and the question is as it was.
TEST_F(RestoreQuestion, OnThisComputersOwnFileTheQuestionIsAsItWas)
{
    storeInvoice(QStringLiteral("1/03/2026"), QDate(2026, 3, 10));
    const QString archive = folder.filePath(QStringLiteral("kopia.zip"));
    exportArchive(archive);
    storeInvoice(QStringLiteral("2/03/2026"), QDate(2026, 3, 10));

    const QuestionRequest asked = importArchive(archive, mrNo);
    EXPECT_EQ(asked.text.toStdString(), questionFour().toStdString());
    EXPECT_EQ(asked.caption, QStringLiteral("Uwaga!"));
    EXPECT_EQ(asked.defaultButton, MB_DEFBUTTON2);
    EXPECT_EQ(storedNumbers(), QStringLiteral("1/03/2026,2/03/2026"));
}

// A workstation of a firm whose database is on a Firebird server on loopback, with the login
// the program is given there (allowed to create databases, as a restore over the database
// needs). The server's database is the built template with the fixture's issuer, customers,
// wares and numbering scheme.
class SharedRestoreQuestion : public RestoreQuestion
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
        ASSERT_NO_FATAL_FAILURE(shareddb::put(server, kLogin, kPassword, &database));
        serverPath = database.path;
        ASSERT_TRUE(server.allowCreatingDatabases(kLogin)) << server.error().toStdString();
        seedServerDatabase();
        if (HasFatalFailure())
            return;
        RestoreQuestion::SetUp();
    }

    race::ServerLogin serverLogin() const override
    {
        return {server.server(), serverPath, kLogin, kPassword};
    }

    // The same set-up rows the fixture gives this computer's own file.
    void seedServerDatabase()
    {
        database.runAll(
            {shareddb::SchemeSql, shareddb::IssuerSql,
             "INSERT INTO KONTRAHENCI (IDENT, NIP) VALUES ('K1', '5260250274')",
             "INSERT INTO KONTRAHENCI (IDENT) VALUES ('K2')",
             "INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, MAGAZYN, MINIMUM) VALUES "
             "('T1', 'Olej', 'l', '23', 10, 12.3, 100, 0)",
             "INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, MAGAZYN, MINIMUM) VALUES "
             "('T2', 'Filtr', 'szt.', '8', 20, 21.6, 100, 0)"});
    }

    QString sharedPart() const
    {
        return QStringLiteral("Baza danych jest wspólna (serwer \u201E") + server.server()
               + QStringLiteral("\u201D, plik \u201E") + serverPath
               + QStringLiteral("\u201D): odtworzenie zastąpi dane wszystkich stanowisk, które "
                                "na niej pracują.\n");
    }

    const QString kLogin = QStringLiteral("GARVANTO");
    const QString kPassword = QStringLiteral("Rozrzad 2026 pasek");
    FirebirdServer server;
    shareddb::Database database;
    QString serverPath;
};

TEST_F(SharedRestoreQuestion, NamesTheDocumentsTheArchiveLacksBeforeAnythingIsReplaced)
{
    ASSERT_EQ(module->mainParams().server, server.server());
    storeInvoice(QStringLiteral("1/03/2026"), QDate(2026, 3, 10));
    storeInvoice(QStringLiteral("2/03/2026"), QDate(2026, 3, 10));
    const QString archive = folder.filePath(QStringLiteral("kopia.zip"));
    exportArchive(archive);
    if (HasFatalFailure())
        return;

    // Right after the archive, it holds every document.
    QuestionRequest asked = importArchive(archive, mrNo);
    const QString complete
        = questionFour() + QStringLiteral("\n\n") + sharedPart()
          + QStringLiteral("Wszystkie dokumenty tej bazy są również w archiwum.");
    EXPECT_EQ(asked.text.toStdString(), complete.toStdString());

    storeCorrection(QStringLiteral("1/03/2026"));
    storeInvoice(QStringLiteral("10/03/2026"), QDate(2026, 3, 15));
    storeInvoice(QStringLiteral("9/03/2026"), QDate(2026, 3, 15));
    storeInvoice(QStringLiteral("11/03/2026"), QDate(2026, 3, 12));
    const QString stored
        = QStringLiteral("1/03/2026,1/03/2026/KOR,10/03/2026,11/03/2026,2/03/2026,9/03/2026");
    ASSERT_EQ(storedNumbers(), stored);

    const QString named
        = questionFour() + QStringLiteral("\n\n") + sharedPart()
          + QStringLiteral("Dokumenty zapisane w tej bazie po wykonaniu archiwum (nie ma ich w "
                           "archiwum): 4, ostatni z nich \u201E10/03/2026\u201D z dnia "
                           "15.03.2026. Po odtworzeniu pozostaną tylko w kopii bezpieczeństwa "
                           "bieżących danych, którą program zapisze przed odtworzeniem.");
    asked = importArchive(archive, mrNo);
    keepQuestionScreenshot(asked, QStringLiteral("restore-question-shared"));
    EXPECT_EQ(asked.text.toStdString(), named.toStdString());
    EXPECT_EQ(asked.caption, QStringLiteral("Uwaga!"));
    EXPECT_EQ(asked.defaultButton, MB_DEFBUTTON2);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(storedNumbers(), stored);
    // Nothing of the archive is left in the data folder.
    EXPECT_TRUE(QDir(configuration->getDataFolder())
                    .entryList({QStringLiteral("import-*")}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());

    asked = importArchive(archive, mrYes);
    EXPECT_EQ(asked.text.toStdString(), named.toStdString());
    EXPECT_TRUE(messages.texts().contains(messageText(33)))
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(module->mainParams().server, server.server());
    EXPECT_EQ(storedNumbers(), QStringLiteral("1/03/2026,2/03/2026"));
}

// An archive that cannot be read: the question says so with the cause and the user still
// decides; the import then tells its own failure and the data stays.
TEST_F(SharedRestoreQuestion, AnUnreadableArchiveIsToldAndTheUserStillDecides)
{
    storeInvoice(QStringLiteral("1/03/2026"), QDate(2026, 3, 10));
    const struct
    {
        const char *name;
        const char *file;
        QByteArray content;
        QString cause;
        int importMessage;
    } cases[] = {
        {"damaged zip", "uszkodzone.zip", QByteArray("PK\x03\x04 to nie jest archiwum", 27),
         QStringLiteral("plik nie jest archiwum ZIP albo jest uszkodzony: "), 31},
        {"database that does not open", "obca.fdb", QByteArray(64 * 1024, 'x'),
         QStringLiteral("nie można otworzyć bazy danych z archiwum: "), 31},
        {"zip without a database", "bez_bazy.zip", QByteArray(),
         QStringLiteral("w archiwum nie ma pliku bazy danych"), 32},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.filePath(QString::fromLatin1(c.file));
        if (c.content.isEmpty()) {
            // A whole archive, as zip makes it, of a note alone.
            const QString note = folder.filePath(QStringLiteral("notatka.txt"));
            QFile out(note);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write("Przegląd 12.03");
            out.close();
            ASSERT_TRUE(
                executeExternalProgram(externalToolPath(QStringLiteral("zip")),
                                       {QStringLiteral("-q"), QStringLiteral("-j"), file, note}));
        } else {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.content);
        }
        logger.errors.clear();
        const QuestionRequest asked = importArchive(file, mrYes);
        const QString told = QStringLiteral("Nie można wskazać dokumentów zapisanych w tej bazie "
                                            "po wykonaniu archiwum \u201E")
                             + file + QStringLiteral("\u201D: ") + c.cause;
        EXPECT_TRUE(
            asked.text.startsWith(questionFour() + QStringLiteral("\n\n") + sharedPart() + told))
            << asked.text.toStdString();
        keepQuestionScreenshot(asked, QStringLiteral("restore-question-") + QLatin1String(c.file));
        // The log names the file and the cause.
        EXPECT_TRUE(logger.errors.join(u'\n').contains(file + QStringLiteral(" cannot be named: ")
                                                       + c.cause))
            << logger.errors.join(u'\n').toStdString();
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_TRUE(messages.texts().last().startsWith(
            messageText(c.importMessage).left(messageText(c.importMessage).indexOf(u':'))))
            << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(storedNumbers(), QStringLiteral("1/03/2026"));
    }
}

} // namespace
