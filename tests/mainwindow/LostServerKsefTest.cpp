#include "LostServerTabsFixture.h"

#include <FakeKsefServer.h>

#include <KsefInvoiceSender.h>
#include <KsefSettings.h>

#include <QAbstractButton>

#include <atomic>

// KSeF sending from the documents tab on a workstation that shares its database on the
// loopback Firebird server, the strict loopback KSeF named in the ini, the server stopped
// while the send is under way.

namespace {

using namespace lostserver;

QString tokenFor(const QString &nip)
{
    return QStringLiteral("20251010-EC-2A1B3C4D5E-6F7A8B9C0D-1E|nip-") + nip
           + QStringLiteral("|0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
}

class LostServerKsef : public LostServerTabs
{
protected:
    void beforeInitAfterLogin() override
    {
        ksef = std::make_unique<FakeKsefServer>(folder.path());
        ksef->setKsefToken(tokenFor(QStringLiteral("1234563218")));
        // KSeF's clock agrees with the program's (the fixture's today).
        ksef->setClockOffsetSeconds(
            int(QDateTime::currentDateTime().secsTo(QDateTime(QDate(2026, 3, 15), QTime(10, 0)))));
        KsefSettings settings(ini.get(), configuration->getDataFolder());
        settings.setApiAddress(0, ksef->apiAddress());
        settings.setCaFile(ksef->caFile());
        ASSERT_EQ(settings.setToken(tokenFor(QStringLiteral("1234563218"))), QString());
        ini->setBool(QStringLiteral("Main"), QStringLiteral("chkKsefIntegration"), true);
        // Nothing goes to KSeF at a save: the documents tab sends.
        ini->setString(QStringLiteral("Main"), QStringLiteral("cbbGenerateEinvoices"),
                       QStringLiteral("Tryb osobny"));
        for (const char *sql : {
                 "UPDATE SPRZEDAWCY SET FIRMA = 'Auto-Serwis Zażółć', ULICA = 'Piotrkowska', "
                 "NR_DOMU = '100', KOD = '90-001', MIEJSCOWOSC = 'Łódź', COUNTRY_CODE = 'PL' "
                 "WHERE IDENT = 'V1'",
                 "UPDATE KONTRAHENCI SET ULICA = 'Długa', NR_DOMU = '5', KOD = '00-950', "
                 "MIEJSCOWOSC = 'Warszawa', COUNTRY_CODE = 'PL' WHERE IDENT = 'K1'",
             })
            ASSERT_EQ(exec(QString::fromUtf8(sql)), QString()) << sql;
    }

    void SetUp() override
    {
        LostServerTabs::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->setKsefPauseMs(10);
    }

    void TearDown() override
    {
        window->setKsefInterruption({});
        LostServerTabs::TearDown();
        ksef.reset();
    }

    // The invoices 1/03/2026 to `count`/03/2026 chosen on the documents tab, as the user
    // chooses them: a click on the first, Ctrl and a click on each other.
    void chooseInvoices(int count)
    {
        enterTab(TFormMain::Archiwum);
        scrollDocumentsToEnd();
        clickDocument(numberOf(1));
        for (int n = 2; n <= count; ++n) {
            const QModelIndex index = documents()->model()->index(rowOf(numberOf(n)), 1);
            documents()->scrollTo(index);
            QTest::mouseClick(documents()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              documents()->visualRect(index).center());
        }
        ASSERT_EQ(documents()->selectedRowNumbers().size(), count);
    }

    // What the user was told, the notices of each file built left aside.
    QStringList toldOfTheSend()
    {
        QStringList all = told();
        all.removeIf([](const QString &text) { return text.endsWith(u"wygenerowany poprawnie!"); });
        return all;
    }

    // How many times KSeF received the invoice.
    int timesReceived(const QString &number) const
    {
        const QByteArray tagged = ">" + number.toUtf8() + "<";
        int times = 0;
        for (const QByteArray &file : ksef->invoices())
            times += file.contains(tagged) ? 1 : 0;
        return times;
    }

    std::unique_ptr<FakeKsefServer> ksef;
};

// Three invoices sent; KSeF answers the first POST with 202 and its reference, and the
// database server stops before the reference is stored. The user is told one thing: the lost
// database server (never that KSeF gave no answer, nor that the sending was stopped). Started
// again, the next "KSeF" settles the invoice sent from KSeF's list of the session and sends the
// two others: each invoice reaches KSeF once and is accepted.
TEST_F(LostServerKsef, ADatabaseLostAfterKsefAnsweredIsToldOnceAndNothingGoesTwice)
{
    storeInvoices();
    if (HasFatalFailure())
        return;
    chooseInvoices(3);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(told(), QStringList());

    std::atomic<int> sent{0};
    window->setKsefInterruption([&](KsefSendStep step) {
        // The send runs on its own thread; the server is the main thread's to stop, which
        // waits for the send in its event loop.
        if (step == KsefSendStep::Sent && ++sent == 1)
            QMetaObject::invokeMethod(
                window.get(), [&] { server.stop(); }, Qt::BlockingQueuedConnection);
        return false;
    });
    click(child<QAbstractButton>("btnEInvoice"));
    window->waitForKsefWork();
    window->setKsefInterruption({});
    EXPECT_EQ(toldOfTheSend(), QStringList{lostText()});
    EXPECT_TRUE(messages.questions().isEmpty());
    EXPECT_EQ(ksef->count("POST", "sessions/online/.*/invoices"), 1);
    EXPECT_EQ(ksef->invoices().size(), 1);

    ASSERT_TRUE(server.start()) << server.error().toStdString();
    chooseInvoices(3);
    if (HasFatalFailure())
        return;
    click(child<QAbstractButton>("btnEInvoice"));
    window->waitForKsefWork();
    QStringList accepted = toldOfTheSend();
    accepted.sort();
    EXPECT_EQ(accepted,
              (QStringList{
                  QStringLiteral("Informacja: Faktura 1/03/2026 została pomyślnie przyjęta przez "
                                 "KSeF!"),
                  QStringLiteral("Informacja: Faktura 2/03/2026 została pomyślnie przyjęta przez "
                                 "KSeF!"),
                  QStringLiteral("Informacja: Faktura 3/03/2026 została pomyślnie przyjęta przez "
                                 "KSeF!")}));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(timesReceived(numberOf(n)), 1) << n;
    EXPECT_EQ(ksef->invoices().size(), 3);
    EXPECT_EQ(database.run(QStringLiteral("SELECT COUNT(*) FROM FAKTURY WHERE STATUS_KSEF = "
                                          "'Przyjęto' AND NUMER_KSEF IS NOT NULL")),
              QStringLiteral("3"));
}

} // namespace
