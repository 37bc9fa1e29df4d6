#include "SignalShutdown.h"

#include "App.h"

#include <FbClient.h>
#include <ILogging.h>
#include <TFormMain.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <ibase.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kShutdownSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How often a requested shutdown looks again for a dialog to cancel or for the main
// window, while a nested loop or start-up keeps it from finishing at once.
constexpr int kRetryMilliseconds = 50;

// The signal handler may only do async-signal-safe work: it writes the signal's number
// into a socket whose other end the UI thread watches.
int g_signalSocket[2] = {-1, -1};

void onSignal(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_signalSocket[0], &byte, 1);
    errno = saved;
}

// The engine asks before it shuts down on a signal; the answer is no, because the program
// shuts down itself, in its own order, and detaches the database on the way.
int vetoEngineSignalShutdown(const int reason, const int, void *)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}

// Cancels every modal dialog, innermost first, so the loops they run return to their
// callers as if the user had pressed Esc.
void cancelModalDialogs()
{
    for (int guard = 0; guard < 32; ++guard) {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            break;
        dialog->reject();
        if (dialog->isVisible())
            dialog->hide();
    }
}

class SignalShutdown : public QObject
{
public:
    SignalShutdown()
    {
        m_notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SignalShutdown::readSignal);
        m_retry.setInterval(kRetryMilliseconds);
        connect(&m_retry, &QTimer::timeout, this, &SignalShutdown::closeProgram);
    }

private:
    void readSignal()
    {
        unsigned char byte = 0;
        if (::read(g_signalSocket[1], &byte, 1) != 1)
            return;
        if (ILogging *logging = getLogging())
            logging->debug(QStringLiteral("Signal %1: closing the program").arg(int(byte)));
        closeProgram();
        m_retry.start();
    }

    // Cancels what waits for the user and closes the main window; the normal shutdown
    // follows once the main loop gets control back.
    void closeProgram()
    {
        cancelModalDialogs();
        TFormMain *window = mainForm();
        if (window) {
            m_sawMainWindow = true;
            if (window->isVisible())
                window->closeWithoutQuestions();
        } else if (m_sawMainWindow) {
            m_retry.stop();
        }
    }

    QSocketNotifier *m_notifier = nullptr;
    QTimer m_retry;
    bool m_sawMainWindow = false;
};

} // namespace

void installSignalShutdown()
{
    if (g_signalSocket[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSocket) != 0) {
        if (ILogging *logging = getLogging())
            logging->error(QStringLiteral("installSignalShutdown socketpair ")
                           + QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    new SignalShutdown; // lives as long as the process

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kShutdownSignals)
        ::sigaction(signalNumber, &action, nullptr);

    // The client library is set up through our own entry point, which prepares the
    // engine's environment before anything of the engine runs.
    fb::master();
    ISC_STATUS_ARRAY status;
    fb_shutdown_callback(status, vetoEngineSignalShutdown, fb_shut_confirmation, nullptr);
}
