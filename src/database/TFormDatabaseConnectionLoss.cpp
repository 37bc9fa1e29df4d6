#include "TFormDatabase.h"

#include <FbError.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <MessageGate.h>
#include <Ping.h>
#include <StartupError.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>

#include <utility>

namespace {

bool isServer(const fb::ConnectionParams &params)
{
    return !params.server.isEmpty() && params.server != QLatin1String("localhost");
}

QString quoted(const QString &text)
{
    return QStringLiteral("\u201E") + text + QStringLiteral("\u201D");
}

// The messages that would tell a lost connection as a missing record or a failed load or
// save: "Nie znaleziono rekordu", the errors while loading an issuer, a customer, a scheme, a
// good, a document or a note, and the general errors while saving and deleting.
bool misnamesLostConnection(int number)
{
    switch (number) {
    case 56:
    case 65:
    case 67:
    case 69:
    case 81:
    case 94:
    case 112:
    case 113:
    case 121:
    case 122:
    case 136:
    case 158:
        return true;
    default:
        return false;
    }
}

} // namespace

void TFormDatabase::installConnectionLossWatch()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
    // A message that would misname the cause asks the server first: when it no longer answers,
    // the user reads that instead.
    setNumberedMessageGate([](int number) {
        TFormDatabase *module = dataModule();
        if (!module || !misnamesLostConnection(number) || module->mainConnectionAnswers())
            return true;
        module->logging()->error(
            QStringLiteral("TFormDatabase::connectionLost message %1 held back").arg(number));
        module->tellConnectionLost();
        return false;
    });
}

void TFormDatabase::removeConnectionLossWatch()
{
    setNumberedMessageGate(NumberedMessageGate());
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool TFormDatabase::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress: {
        // Closing the box that tells of the loss is part of the action that found it.
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && !qobject_cast<QMessageBox *>(widget->window()))
            beginUserAction();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TFormDatabase::beginUserAction()
{
    m_checkDue = true;
    m_lossTold = false;
    m_reattachTried = false;
}

bool TFormDatabase::noteConnectionLost(const std::exception &e)
{
    // The embedded engine has no connection to lose: its failures are told as they are.
    if (!isServer(m_mainParams))
        return false;
    const auto *error = dynamic_cast<const fb::Error *>(&e);
    if (!m_connectionLost && !(error && error->isConnectionLost()))
        return false;
    // The connect sequence tells its own failures.
    if (!m_connecting)
        tellConnectionLost();
    return true;
}

void TFormDatabase::tellConnectionLost()
{
    m_connectionLost = true;
    // The action that found the loss goes on without the database; the next one attaches.
    m_reattachTried = true;
    if (std::exchange(m_lossTold, true))
        return;
    const QString where = quoted(m_mainParams.server) + QStringLiteral(" (baza ")
                          + quoted(m_mainParams.path) + QLatin1Char(')');
    logging()->error(QStringLiteral("TFormDatabase::connectionLost ") + where);
    m_lossEverTold = true;
    showNumberedMessage(280, where);
}

bool TFormDatabase::mainConnectionAnswers()
{
    if (m_connectionLost)
        return false;
    // The embedded engine has no connection to lose.
    if (m_connecting || !m_mainDatabase.isAttached() || !isServer(m_mainParams))
        return true;
    try {
        fb::ping(m_mainDatabase);
        return true;
    } catch (const fb::Error &e) {
        // A ping fails for no other reason than a connection that is gone.
        logging()->error(QStringLiteral("TFormDatabase::ping ") + e.message());
        m_connectionLost = true;
        return false;
    }
}

bool TFormDatabase::ensureMainConnection()
{
    if (m_connecting)
        return true;
    if (std::exchange(m_checkDue, false))
        mainConnectionAnswers();
    if (!m_connectionLost)
        return true;
    if (m_reattachTried)
        return false;
    return reattach();
}

bool TFormDatabase::reattach()
{
    m_reattachTried = true;
    const fb::ConnectionParams was = m_mainParams;
    logging()->error(QStringLiteral("TFormDatabase::reattach ") + was.server + QLatin1Char(':')
                     + was.path);
    bool attached = false;
    m_keepScratch = true;
    try {
        // The same connect sequence a start and "Połącz" run, so its checks hold here too;
        // only the scratch database, which holds the typed document, is left attached.
        attached = connect(was.server, was.path);
    } catch (const std::exception &e) {
        logging()->error(QStringLiteral("TFormDatabase::reattach ") + QString::fromUtf8(e.what()));
    }
    m_keepScratch = false;
    if (attached) {
        m_connectionLost = false;
        m_lossEverTold = false;
        logging()->info(QStringLiteral("TFormDatabase::reattach attached again"));
        Q_EMIT mainDatabaseReattached();
        return true;
    }
    if (!std::exchange(m_lossEverTold, true)) {
        // Found lost at the start of this action and the server still not there: told as
        // the loss, with what to do.
        tellConnectionLost();
        return false;
    }
    m_connectionLost = true;
    m_lossTold = true;
    QString cause = startupErrorCause();
    if (cause.isEmpty())
        cause = QStringLiteral("serwer nie odpowiada.");
    logging()->error(QStringLiteral("TFormDatabase::reattach failed: ") + cause);
    showNumberedMessage(281, quoted(was.server) + QStringLiteral(": ") + cause);
    return false;
}

void TFormDatabase::closeDatasets()
{
    for (auto &[name, dataset] : m_components) {
        Q_UNUSED(name)
        if (m_keepScratch && dataset->transaction() != &m_transactionDataBase)
            continue;
        try {
            dataset->close();
        } catch (const std::exception &e) {
            logging()->error(QStringLiteral("TFormDatabase::disconnectDatabase ")
                             + QString::fromUtf8(e.what()));
        }
    }
}
