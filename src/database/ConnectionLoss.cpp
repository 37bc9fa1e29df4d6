#include "ConnectionLoss.h"

#include "TFormDatabase.h"

#include <Converter.h>
#include <Dataset.h>
#include <ExternalPrograms.h>
#include <FbError.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <MessageGate.h>
#include <Ping.h>
#include <StartupError.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

namespace ConnectionLoss {

namespace {

struct State
{
    bool lost = false;
    // Told in the current action.
    bool told = false;
    // Told since the connection was last attached.
    bool everTold = false;
    // The connection is to be checked at its next use.
    bool checkDue = false;
    // Attaching again was tried in the current action.
    bool reattachTried = false;
    bool connecting = false;
    bool keepScratch = false;
    // Inside a check, which uses the main connection itself.
    bool checking = false;
    // The box of the loss (or of why attaching again failed) is being shown.
    bool telling = false;
    // Saves begun since the last click or key.
    int savesInAction = 0;
    // Attached again in the current action, which closed the lists of the main connection.
    bool attachedInAction = false;
    // A save of the current action went through.
    bool storedInAction = false;
};

State &state()
{
    static State s;
    return s;
}

bool onServer(const TFormDatabase *module)
{
    if (!module)
        return false;
    const QString server = module->mainParams().server;
    return !server.isEmpty() && server != QLatin1String("localhost");
}

QString quoted(const QString &text)
{
    return QStringLiteral("\u201E") + text + QStringLiteral("\u201D");
}

// The messages that would tell a lost connection as a missing record or a failed load or
// save: "Nie znaleziono rekordu", "Nie znaleziono dokumentu", "Nie znaleziono numeracji.",
// the errors while loading an issuer, a customer, a scheme, a good, a document or a note, and
// the general errors while saving and deleting.
bool misnamesLostConnection(int number)
{
    switch (number) {
    case 56:
    case 65:
    case 67:
    case 69:
    case 77:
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

// The messages that nothing was chosen: over a list that could not be read while the server
// was away they would blame the user for a choice the list never offered.
bool speaksOfNoChoice(int number)
{
    return number == 37 || number == 85 || number == 111;
}

// Every click and key outside a message box begins a user action; closing the box that
// tells of the loss is part of the action that found it. A click that takes the focus from a
// field begins its action before the field is left (what the field stores or reads on leaving
// is part of the click), and the press that follows does not begin another.
class ActionWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const auto *widget = qobject_cast<QWidget *>(watched);
        const bool outsideBoxes = widget && !qobject_cast<QMessageBox *>(widget->window());
        switch (event->type()) {
        case QEvent::FocusAboutToChange:
            if (outsideBoxes
                && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason) {
                beginUserAction();
                m_begunByFocus = true;
                // The press comes in the same delivery; anything later is another action.
                QTimer::singleShot(0, this, [this] { m_begunByFocus = false; });
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            if (outsideBoxes && !std::exchange(m_begunByFocus, false))
                beginUserAction();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_begunByFocus = false;
};

ActionWatch *g_watch = nullptr;

QString withFullStop(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('.'))
        || trimmed.endsWith(QLatin1Char('!')) || trimmed.endsWith(QLatin1Char('?')))
        return trimmed;
    return trimmed + QLatin1Char('.');
}

// The loss is no fault of the program: it comes under the caption the start-up gives a
// database it cannot reach.
std::function<bool()> &documentInWindowQuery()
{
    static std::function<bool()> query;
    return query;
}

void showLossMessage(int number, const QString &extra)
{
    const std::function<bool()> &documentInWindow = documentInWindowQuery();
    const Information information
        = getMessageInformation(number, extra, !documentInWindow || documentInWindow());
    const bool outer = std::exchange(state().telling, true);
    showTitledMessageBox(information.first, translateText(connectionFailureCaption()),
                         information.second);
    state().telling = outer;
}

void logHeldBack(const QString &what)
{
    if (TFormDatabase *module = dataModule())
        module->logging()->error(QStringLiteral("ConnectionLoss message held back: ") + what);
}

// Once the loss (or the cause that keeps the connection from being attached again) is told,
// the rest of the action meets only what follows from it: a record not found, a save or a
// deletion that failed, "invalid database handle". Those boxes are held back, so the action
// tells one true message. The archive worker's boxes are its own.
bool boxAllowed(int kind, const QString &text)
{
    const State &s = state();
    if (!s.told || s.telling || s.connecting)
        return true;
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() != application->thread())
        return true;
    logHeldBack(QStringLiteral("(%1) ").arg(kind)
                + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return false;
}

bool numberedMessageAllowed(int number)
{
    // Attaching again in this action closed the list the user chose on: a choice or a record
    // "not found" there says nothing of what the user chose (a failed load or save still
    // speaks), and the list is read again for the next click.
    if (state().attachedInAction && (speaksOfNoChoice(number) || number == 56 || number == 112)) {
        logHeldBack(QString::number(number));
        return false;
    }
    if (speaksOfNoChoice(number)) {
        if (serverAnswers())
            return true;
        // Attached again, the shown list is read anew for the user to choose on; else the loss
        // is told.
        ensureAttached();
        logHeldBack(QString::number(number));
        return false;
    }
    if (!misnamesLostConnection(number) || serverAnswers())
        return true;
    logHeldBack(QString::number(number));
    tell();
    return false;
}

// The data sets of the main connection: a read attaches a lost connection again at the first
// use in an action; one that holds typed changes only refuses while it is lost, since
// attaching again closes every data set of the connection.
void watchBeforeUse(const Dataset &dataset, bool mayAttachAgain)
{
    TFormDatabase *module = dataModule();
    State &s = state();
    if (!module || s.connecting || s.checking || !module->isMainConnection(dataset.attachment()))
        return;
    if (mayAttachAgain) {
        if (!ensureAttached())
            throw fb::Error::lostConnection(
                QStringLiteral("The connection to the database server is lost"));
        return;
    }
    if (std::exchange(s.checkDue, false))
        serverAnswers();
    if (s.lost) {
        tell();
        throw fb::Error::lostConnection(
            QStringLiteral("The connection to the database server is lost"));
    }
}

void watchFailure(const Dataset &dataset, const std::exception &e)
{
    TFormDatabase *module = dataModule();
    if (module && !state().connecting && module->isMainConnection(dataset.attachment()))
        note(e);
}

// A server that does not answer at all is found without the connect sequence, which closes
// every list of the main connection first: while the server stays away, the rows on screen
// stay. Anything else (a database shut down for its replacement, say) is left to the connect
// sequence, which tells it truly.
std::optional<QString> serverAway(const fb::ConnectionParams &params)
{
    const QString unreachable = hostUnreachableReason(params.server);
    if (unreachable.isEmpty())
        return std::nullopt;
    return unreachable;
}

bool reattach(TFormDatabase *module)
{
    State &s = state();
    s.reattachTried = true;
    const fb::ConnectionParams was = module->mainParams();
    module->logging()->error(QStringLiteral("ConnectionLoss::reattach ") + was.server
                             + QLatin1Char(':') + was.path);
    bool attached = false;
    s.told = false;
    const std::optional<QString> away = serverAway(was);
    if (!away) {
        Q_EMIT notifier()->aboutToAttachAgain();
        s.keepScratch = true;
        try {
            // The connect sequence a start and "Połącz" run, so its checks hold here too;
            // only the scratch database, which holds the typed document, stays attached.
            attached = module->connect(was.server, was.path);
        } catch (const std::exception &e) {
            module->logging()->error(QStringLiteral("ConnectionLoss::reattach ")
                                     + QString::fromUtf8(e.what()));
        }
        s.keepScratch = false;
    }
    if (attached) {
        s.lost = false;
        s.everTold = false;
        s.attachedInAction = true;
        module->logging()->info(QStringLiteral("ConnectionLoss::reattach attached again"));
        Q_EMIT notifier()->attachedAgain();
        return true;
    }
    s.lost = true;
    // The connect sequence has said why (another workstation replaces the database).
    if (s.told)
        return false;
    if (!std::exchange(s.everTold, true)) {
        // Found lost at the start of this action with the server still away: told as the
        // loss, with what to do.
        s.everTold = false;
        tell();
        return false;
    }
    s.told = true;
    QString cause = away ? *away : startupErrorCause();
    if (cause.isEmpty())
        cause = translateText(QStringLiteral("serwer nie odpowiada."));
    module->logging()->error(QStringLiteral("ConnectionLoss::reattach failed: ") + cause);
    showLossMessage(281, quoted(was.server) + QStringLiteral(": ") + withFullStop(cause));
    return false;
}

} // namespace

void setDocumentInWindowQuery(std::function<bool()> query)
{
    documentInWindowQuery() = std::move(query);
}

bool note(const std::exception &e)
{
    TFormDatabase *module = dataModule();
    if (!onServer(module))
        return false;
    const auto *error = dynamic_cast<const fb::Error *>(&e);
    State &s = state();
    if (!s.lost && !(error && error->isConnectionLost()))
        return false;
    if (!s.connecting)
        tell();
    return true;
}

void tell()
{
    State &s = state();
    s.lost = true;
    // The action that found the loss goes on without the database; the next one attaches.
    s.reattachTried = true;
    TFormDatabase *module = dataModule();
    // The action's document is stored: "the document stays in the window" would be untrue.
    // The rest of the action meets nothing but the loss, held back as after any loss told;
    // the next action finds the loss again and tells it if the server is still away.
    if (s.storedInAction) {
        if (!std::exchange(s.told, true) && module)
            module->logging()->error(QStringLiteral("ConnectionLoss::tell the connection was "
                                                    "lost after the action's save was stored; "
                                                    "not told in this action"));
        return;
    }
    if (std::exchange(s.told, true))
        return;
    s.everTold = true;
    const fb::ConnectionParams params = module ? module->mainParams() : fb::ConnectionParams();
    // The server and the file as they are, in the words of the interface's language.
    const QString where = QStringLiteral("\u201E%1\u201D (baza \u201E%2\u201D)");
    if (module)
        module->logging()->error(QStringLiteral("ConnectionLoss::tell ")
                                 + where.arg(params.server, params.path));
    showLossMessage(280, translateText(where).arg(params.server, params.path));
}

void toldOtherCause()
{
    State &s = state();
    s.told = true;
    s.everTold = true;
    s.reattachTried = true;
}

void attachBegins()
{
    state().told = false;
}

bool isLost()
{
    return state().lost;
}

bool serverAnswers()
{
    State &s = state();
    if (s.lost)
        return false;
    TFormDatabase *module = dataModule();
    if (s.connecting || s.checking || !onServer(module) || !module->isConnected())
        return true;
    s.checking = true;
    bool answers = true;
    try {
        fb::ping(module->connection(0));
    } catch (const fb::Error &e) {
        // A ping fails for no other reason than a connection that is gone.
        module->logging()->error(QStringLiteral("ConnectionLoss::ping ") + e.message());
        s.lost = true;
        answers = false;
    }
    s.checking = false;
    return answers;
}

bool ensureAttached()
{
    State &s = state();
    TFormDatabase *module = dataModule();
    if (s.connecting || s.checking || !module)
        return true;
    if (std::exchange(s.checkDue, false))
        serverAnswers();
    if (!s.lost)
        return true;
    if (s.reattachTried)
        return false;
    return reattach(module);
}

void beginUserAction()
{
    State &s = state();
    s.checkDue = true;
    s.told = false;
    s.reattachTried = false;
    s.savesInAction = 0;
    s.attachedInAction = false;
    s.storedInAction = false;
}

void saveStored()
{
    state().storedInAction = true;
}

void saveBegins()
{
    State &s = state();
    // A loss this save meets is its own to tell.
    s.storedInAction = false;
    if (s.savesInAction++ > 0 || !s.told) {
        s.checkDue = true;
        s.told = false;
        s.reattachTried = false;
    }
}

Notifier *notifier()
{
    static Notifier instance;
    return &instance;
}

ConnectingScope::ConnectingScope()
    : m_outer(std::exchange(state().connecting, true))
{
    state().lost = false;
}

ConnectingScope::~ConnectingScope()
{
    state().connecting = m_outer;
}

bool keepsScratch()
{
    return state().keepScratch;
}

void install()
{
    state() = State();
    Dataset::setConnectionWatch({&watchBeforeUse, &watchFailure});
    if (QCoreApplication *application = QCoreApplication::instance()) {
        if (!g_watch) {
            g_watch = new ActionWatch;
            application->installEventFilter(g_watch);
        }
    }
    // A message that would misname the cause asks the server first: when it no longer
    // answers, the user reads that instead.
    setNumberedMessageGate(&numberedMessageAllowed);
    setMessageBoxGate(&boxAllowed);
}

void uninstall()
{
    Dataset::setConnectionWatch({});
    setNumberedMessageGate(NumberedMessageGate());
    setMessageBoxGate(MessageBoxGate());
    if (g_watch) {
        if (QCoreApplication *application = QCoreApplication::instance())
            application->removeEventFilter(g_watch);
        delete g_watch;
        g_watch = nullptr;
    }
    state() = State();
}

} // namespace ConnectionLoss
