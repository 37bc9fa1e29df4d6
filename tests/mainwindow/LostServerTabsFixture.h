#pragma once

#include "MainWindowFixture.h"
#include "TestPaths.h"
#include <FirebirdServer.h>
#include <SharedDatabase.h>
#include <TestDocuments.h>
#include <Converter.h>
#include <DataPlace.h>
#include <InformationWindows.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <QtMessagePresenters.h>
#include <ReplacementNote.h>
#include <ServerMaintenance.h>
#include <TDBGridTav.h>
#include <TFormAnnouncement.h>
#include <Translation.h>
#include <Attachment.h>
#include <Statement.h>
#include <Transaction.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// A workstation on a database shared on the loopback Firebird server, its server stopped and
// started again (or its data replaced by another workstation) while the user works in the
// tabs that read the database. Every step is a click or key of the user.
//
// Documents: the invoices 1/03/2026 to 30/03/2026 of 15.03.2026, each with one line
// "Pozycja N", 1 x N,00 net at 23 %, stored through the document classes.

namespace lostserver {

using InvoicePtr = std::unique_ptr<TestInvoice, ReleaseDeleter>;

inline const QString kLogin = QStringLiteral("GARVANTO");
inline const QString kPassword = QStringLiteral("Haslo warsztatu 7");
inline constexpr int kInvoices = 30;

inline QString numberOf(int n)
{
    return QStringLiteral("%1/03/2026").arg(n);
}

// Set GARVANTO_SCREENSHOT_DIR to keep a picture of the window with the box over it, at the
// size of a 1024x768 screen.
inline void keepScreenshot(QWidget *window, const MessageRecorder::Message &message,
                           const QString &name)
{
    const QString folder = qEnvironmentVariable("GARVANTO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    std::unique_ptr<QMessageBox> box
        = createMessageBox(message.kind, message.caption, message.text);
    box->show();
    QApplication::processEvents();
    QPixmap picture = window->grab();
    const QPixmap over = box->grab();
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), QColor(0, 0, 0, 40));
    // The frame a window manager draws: the caption above the box.
    const int titleHeight = 24;
    const QPoint at((picture.width() - over.width()) / 2,
                    (picture.height() - over.height() - titleHeight) / 2);
    painter.fillRect(QRect(at - QPoint(1, titleHeight), QSize(over.width() + 2, titleHeight)),
                     QColor(60, 90, 140));
    painter.setPen(Qt::white);
    painter.drawText(QRect(at - QPoint(-8, titleHeight), QSize(over.width() - 8, titleHeight)),
                     Qt::AlignVCenter | Qt::AlignLeft, message.caption);
    painter.drawPixmap(at, over);
    painter.setPen(QColor(60, 90, 140));
    painter.drawRect(
        QRect(at - QPoint(1, titleHeight), QSize(over.width() + 1, over.height() + titleHeight)));
    painter.end();
    box->hide();
    picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The interface in a language while it lives, whatever ends the test.
class LanguageScope
{
public:
    explicit LanguageScope(int language)
        : m_before(getLanguage())
    {
        setLanguage(language);
    }
    ~LanguageScope() { setLanguage(m_before); }
    LanguageScope(const LanguageScope &) = delete;
    LanguageScope &operator=(const LanguageScope &) = delete;

private:
    int m_before;
};

class LostServerTabs : public MainWindowTest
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
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window->resize(1024, 768);
        // The notice of the list's order has been read before.
        ini->setBool(QStringLiteral("Komunikaty"), QStringLiteral("PaidCheckKsefInfo"), false);
    }

    race::ServerLogin serverLogin() const override
    {
        return {server.server(), serverPath, kLogin, kPassword};
    }

    // The fixture's issuer, customers and goods, as its own file has them; the issuer is a live
    // one, offered where issuers are chosen.
    void seedServerDatabase()
    {
        database.runAll(
            {shareddb::SchemeSql, shareddb::IssuerSql,
             "UPDATE SPRZEDAWCY SET USUNIETY = 0 WHERE IDENT = 'V1'",
             "INSERT INTO KONTRAHENCI (IDENT, NIP, FIRMA, WIDOCZNY, USUNIETY) VALUES ('K1', "
             "'5260250274', 'Nowak S.A.', 1, 0)",
             "INSERT INTO KONTRAHENCI (IDENT, FIRMA, WIDOCZNY, USUNIETY) VALUES ('K2', 'Kowalski', "
             "1, 0)",
             "INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, MAGAZYN, MINIMUM) VALUES "
             "('T1', 'Olej', 'l', '23', 10, 12.3, 100, 0)",
             "INSERT INTO TOWARY (IDENT, NAZWA, JM, VAT, NETTO, BRUTTO, MAGAZYN, MINIMUM) VALUES "
             "('T2', 'Filtr', 'szt.', '8', 20, 21.6, 100, 0)"});
    }

    // Another workstation begins a restore: it creates its marker (kept while `holder` stays
    // attached to it) and cuts every connection of this one.
    void beginRestoreElsewhere(fb::Attachment &holder)
    {
        fb::ConnectionParams marker = database.params();
        marker.path = serverdb::markerPath(serverPath);
        holder.create(marker);
        fb::Attachment cutter;
        cutter.attach(database.params());
        fb::Transaction tx(cutter);
        tx.start();
        fb::Statement(cutter, tx,
                      QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                     "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"))
            .execute();
        tx.commit();
        cutter.detach();
    }

    void storeInvoices()
    {
        for (int n = 1; n <= kInvoices; ++n) {
            const QByteArray name = QStringLiteral("Pozycja %1").arg(n).toUtf8();
            InvoicePtr invoice(
                makeInvoice(numberOf(n), 0, {{"", name.constData(), 1, double(n), "23"}}));
            ASSERT_TRUE(invoice->save(true)) << messages.texts().join(u'\n').toStdString();
        }
        messages.clear();
    }

    // A click of the user somewhere harmless (the tab bar's empty right end begins an action
    // as any click does).
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    void enterTab(int page)
    {
        click(window->ZakladkaMain());
        window->ZakladkaMain()->setCurrentIndex(page);
        QApplication::processEvents();
    }

    TDBGridTav *documents() const { return window->activeArchiveGrid(); }
    TDBGridTav *itemList() { return child<TDBGridTav>("dbgrdWystawionePozycje"); }

    // The documents list scrolled to its end, where the oldest invoices stand.
    void scrollDocumentsToEnd()
    {
        QAbstractItemModel *model = documents()->model();
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
        documents()->scrollToBottom();
        QApplication::processEvents();
    }

    int rowOf(const QString &number) const
    {
        QAbstractItemModel *model = documents()->model();
        const int column = documents()->fieldColumn(QStringLiteral("NR_FAKTURY"));
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, column).data(Qt::EditRole).toString().trimmed() == number)
                return row;
        return -1;
    }

    // A click on the document's row, as the user clicks it on the screen.
    void clickDocument(const QString &number)
    {
        const int row = rowOf(number);
        ASSERT_GE(row, 0) << number.toStdString();
        const QModelIndex index = documents()->model()->index(row, 1);
        documents()->scrollTo(index);
        const QRect cell = documents()->visualRect(index);
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(documents()->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    }

    QString currentDocument() const
    {
        return documents()->currentFieldText(QStringLiteral("NR_FAKTURY")).trimmed();
    }

    // The names on the item list under the documents.
    QStringList itemNames()
    {
        QAbstractItemModel *model = itemList()->model();
        const int column = itemList()->fieldColumn(QStringLiteral("NAZWA"));
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, column).data(Qt::EditRole).toString().trimmed();
        return names;
    }

    // The user clicks the row of the list (scrolled into view first).
    void clickRow(TDBGridTav *grid, int row)
    {
        const QModelIndex index = grid->model()->index(row, 0);
        ASSERT_TRUE(index.isValid());
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QApplication::processEvents();
    }

    // What the user was told since the last look, one entry a box: "caption: text".
    QStringList told()
    {
        QStringList result;
        for (const MessageRecorder::Message &message : messages.messages())
            result << message.caption + QStringLiteral(": ") + message.text;
        messages.clear();
        return result;
    }

    // The loss told; it says the document stays in its window only where one does (a
    // document's window), not on a list tab.
    QString lostText(bool documentInWindow = false) const
    {
        return QStringLiteral("Brak połączenia z bazą danych: ")
               + getMessageInformation(280,
                                       QStringLiteral("\u201E") + server.server()
                                           + QStringLiteral("\u201D (baza \u201E") + serverPath
                                           + QStringLiteral("\u201D)"),
                                       documentInWindow)
                     .second;
    }

    QString stillLostPrefix() const
    {
        return QStringLiteral("Brak połączenia z bazą danych: Nadal brak połączenia z serwerem "
                              "bazy danych \u201E")
               + server.server() + QStringLiteral("\u201D: ");
    }

    FirebirdServer server;
    shareddb::Database database;
    QString serverPath;
};

} // namespace lostserver
