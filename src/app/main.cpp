#include "App.h"
#include "SignalShutdown.h"

#include <QtMessagePresenters.h>

#include <QApplication>

// The product this build is, and its version; the configuration takes the year from the
// version's first four characters.
constexpr int kProductCode = 1;

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    installQtMessagePresenters();
    installSignalShutdown();
    return runProgram(kProductCode, QStringLiteral("2026.08"),
                      QCoreApplication::applicationFilePath());
}
