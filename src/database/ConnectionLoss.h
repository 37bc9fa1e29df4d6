#pragma once

#include <QObject>

#include <exception>
#include <functional>

// The connection to a database server can be lost while the program works (the server
// stopped, the network cut). The program then tells the user once per user action what
// happened and what to do, holds back the messages that would misname it ("not found",
// "error while loading", "nothing chosen" over a list it left empty) and every box the action
// meets after the loss was told, and at the next action attaches again through the data
// module's connect sequence, keeping the scratch database, so the document typed in the window
// stays.
// The embedded engine has no connection to lose: none of this applies to it.
namespace ConnectionLoss {

// Marks the main connection lost when `e` is Firebird's answer that it is (or it was lost
// already), and tells the user once per action. True when it was such a failure.
bool note(const std::exception &e);
// Tells the user, once per action, that the connection is lost, and marks it so.
void tell();
// The connection was found lost and is not attached again yet; the user has been told.
bool isLost();
// A save of the current action went through (its commit was answered): a loss the rest of the
// action meets (reading the next document's number, a list) is not told in it, as the document
// is stored; the next action attaches again, or tells the loss when the server is still away.
void saveStored();
// Called before the main connection is used: at the first use in a user action the server
// is asked whether the connection still holds, and a lost connection is attached again
// (once per action; a failure is told with its cause). True when it can be used.
bool ensureAttached();
// The connect sequence told the user the true reason why it cannot attach (another
// workstation replacing the database): the loss is not told over it in this action.
void toldOtherCause();
// The main database is being attached: what the attachment meets (a replacement underway or
// made meanwhile) is told whatever was told before it.
void attachBegins();
// Whether the server answers on the main connection now; a lost one is marked so.
bool serverAnswers();
// A user action begins (a click or a key): the connection is checked again at its first
// use, and a loss may be told again. The data module's watch calls it on every click and
// key outside a message box.
void beginUserAction();
// A document is about to be saved through the main connection. A save is an action of its own
// (whatever started it: a click, a key, a batch), except the first save of a click or key
// that has told the loss already: that one is not told twice.
void saveBegins();

// Answers whether a document the user works on stays in a window when the loss is told (the
// issue tab, a document's own window): the loss messages say so only then. Without one (no
// main window), they say it, as every document is then in a window of its own.
void setDocumentInWindowQuery(std::function<bool()> query);

// The property (true) by which a window that holds a document the user types (a note, a
// voucher, a warranty, a delivery) says so: the loss told while it is open says the document
// stays in it. A dialog without it (a list, a setting, the JPK window) holds none.
inline constexpr const char *DocumentWindowProperty = "documentWindow";

// Tells who listens that the main connection was attached again: its main tables are open
// again, the other data sets of the main connection closed, to be opened by their users.
class Notifier : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Right before the main connection is attached again, which closes its data sets: a
    // window keeps what its list stood on.
    void aboutToAttachAgain();
    void attachedAgain();
};
Notifier *notifier();

// For the data module. While the connect sequence runs, its failures are its own to tell
// and nothing attaches again; a connection it makes is not a lost one.
class ConnectingScope
{
public:
    ConnectingScope();
    ~ConnectingScope();
    ConnectingScope(const ConnectingScope &) = delete;
    ConnectingScope &operator=(const ConnectingScope &) = delete;

private:
    bool m_outer;
};
// While attaching again the scratch connection and its data sets stay as they are.
bool keepsScratch();
// Installs the watch of user actions and the gate of misleading messages; removes them.
void install();
void uninstall();

} // namespace ConnectionLoss
