#pragma once

#include "ReleaseDeleter.h"

#include <QObject>
#include <QString>

// The single-instance guard: while an object lives, the program holds its name,
// and a second start of the program under the same name is refused.
class IMutex
{
public:
    // Gives the name up and deletes the object.
    virtual void release() = 0;
    virtual ~IMutex() = default;
};

// Takes the name for this process. Null when another running instance holds it; that
// instance has then been asked to bring its main window to the front. The name lives
// in the user's own runtime folder, so instances of other users never meet.
ReleasePtr<IMutex> createMutex(const QString &name);

// Where the guard of the running instance reports that a later start asked for the main
// window. The main window connects to raiseRequested and shows itself restored and in
// front. Lives as long as the process; signals arrive on the UI thread.
class SingleInstanceNotifier : public QObject
{
    Q_OBJECT
public:
    static SingleInstanceNotifier *instance();

Q_SIGNALS:
    void raiseRequested();

private:
    SingleInstanceNotifier() = default;
};
