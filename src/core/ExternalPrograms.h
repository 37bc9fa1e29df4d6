#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// How the program reaches outside itself: other programs, the desktop's handlers for
// files and addresses, the network. Failures are logged and reported by the result;
// nothing here shows a message.

// Runs a program with its arguments, each handed over as one argument exactly as given
// (no shell, no quoting), and waits for its end. timeoutMs -1 waits without limit; a
// program still running at the time-out is killed. True only when the program started,
// ended by itself within the time-out and returned exit code 0. The variables of
// `environment` are added to the inherited environment (gbak takes its password there,
// never on the command line). Its input is `input` (a secret handed to the program goes
// there, never into an argument: arguments are visible to every user of the machine),
// then end-of-file; its output is discarded.
bool executeExternalProgram(const QString &program, const QStringList &arguments,
                            int timeoutMs = -1, const QMap<QString, QString> &environment = {},
                            const QByteArray &input = {});
// The same run under its own name in the log.
bool executeExternalExeAndWaitForExitCode(const QString &program, const QStringList &arguments,
                                          int timeoutMs = -1,
                                          const QMap<QString, QString> &environment = {},
                                          const QByteArray &input = {});

// Opens a file, a folder or an address (one with a scheme, such as "https:" or "mailto:")
// with the desktop's handler. A file that is not there, or an address no program on the
// desktop takes (no browser), is told to the user with the file or address, and logged.
void openFile(const QString &target);
// Opens the mail program for "mailto:" + address.
void openMailTo(const QString &address);
// Opens "https://" + address (host and path without scheme) in the browser.
void openWebPage(const QString &address);

// What openFile hands its address to; tests replace it so no browser starts.
// Returns whether the handler accepted the address. An empty function restores the desktop.
using UrlOpener = std::function<bool(const QUrl &)>;
void setUrlOpener(UrlOpener opener);

// True when a network interface other than loopback is up. Requests still handle
// their own failures.
bool isInternetConnected();

// True when a TCP connection to the host's Firebird port (3050, or the port given as
// "host/port") succeeds within 2 seconds. Exactly "localhost" is reachable at once.
bool isHostReachable(const QString &host);
// What to do about a Firebird server that does not answer on a computer that is there, as
// the tail of a cause ("; proszę …"), in the interface's language.
QString firebirdServerAdvice();
// Why the host is not reachable so, for the user in the interface's language (no such name,
// no answer in time,
// the connection refused, a port that is no port); empty when it is.
// `hostFound`, when given, tells whether the name led to a computer (the failure, if any,
// is then its port), so that a caller knows whether the name is one the network knows.
QString hostUnreachableReason(const QString &host, bool *hostFound = nullptr);

// GET of an address ("https://" is put in front when it has no scheme); the body as text
// decoded by the answer's character set (UTF-8 when none is given). Empty on any failure,
// an error status included.
QString downloadText(const QString &address);
// As downloadText, but the body is read as UTF-16 little-endian text and a leading
// byte-order mark is dropped.
QString downloadUnicodeText(const QString &address);

// The program does not download or start installers: a downloaded program would run
// unchecked, and installed copies are updated by the package manager. Opens the product's
// web page (address without scheme), where the user finds the new version.
void downloadInstaller(const QString &productWebPage);
