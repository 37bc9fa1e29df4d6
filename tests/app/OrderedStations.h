#pragma once

#include "App.h"
#include "WorkstationProcess.h"

#include <MessageRecorder.h>
#include <StartupError.h>
#include <TFormMain.h>

#include <QByteArray>
#include <QChar>
#include <QDeadlineTimer>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

// Workstation processes that carry out orders a test writes one after another: the file "<n>"
// of the station's folder holds its n-th order, "END" closes its program.
namespace orderedstations {

// A workstation process as the test sees it.
struct Station
{
    std::unique_ptr<QProcess> process;
    QTemporaryDir orders;
    QByteArray output;
    int next = 0;
};

// Reads the station's output until it holds the marker; false when it never comes.
inline bool readUntil(Station &station, const QByteArray &marker, const QDeadlineTimer &limit)
{
    while (!station.output.contains(marker) && !limit.hasExpired()) {
        if (station.process->state() != QProcess::Running) {
            station.output += station.process->readAll();
            break;
        }
        station.process->waitForReadyRead(1000);
        station.output += station.process->readAll();
    }
    return station.output.contains(marker);
}

// Writes the station's next order whole, so the station never reads half of one.
inline void order(Station &station, const QString &text)
{
    QSaveFile file(station.orders.filePath(QString::number(station.next++)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    ASSERT_TRUE(file.commit());
}

// Every station's program is closed at the end of the test, whatever happened.
struct CloseAll
{
    QHash<QChar, std::shared_ptr<Station>> &stations;
    int limitMs;
    ~CloseAll()
    {
        for (const auto &station : std::as_const(stations)) {
            if (station->process->state() == QProcess::NotRunning)
                continue;
            QSaveFile file(station->orders.filePath(QString::number(station->next++)));
            if (file.open(QIODevice::WriteOnly)) {
                file.write("END");
                file.commit();
            }
            if (!station->process->waitForFinished(limitMs))
                station->process->kill();
        }
    }
};

// The station's side. The computer's program starts and, once its main window is up, carries
// out the orders one after another until "END" or the limit: `carryOut` is given an order's
// text and a function that prints, as "TOLD" lines, what the user was told since it was last
// called (call it after each document). The test reads "READY" once the window is up,
// "DONE <n>" after each order and "RESULT code=<code>" once the program has closed.
using Told = std::function<void()>;
inline void
carryOutOrders(int product, const QString &version, const workstation::Computer &computer,
               const QString &orders, int limitMs,
               const std::function<void(const QString &order, const Told &told)> &carryOut)
{
    MessageRecorder messages;
    QStringList dialogs;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] { workstation::closeModal(dialogs); });
    watcher.start(10);
    const Told told = [&] {
        workstation::printTold(messages.texts(), dialogs);
        messages.clear();
        dialogs.clear();
    };

    const MessageLoopRunner previous = setMessageLoopRunner([&](TFormMain *window) {
        told();
        std::printf("READY\n");
        std::fflush(stdout);
        const QDeadlineTimer limit(limitMs);
        for (int n = 0; !limit.hasExpired(); ++n) {
            QFile order(orders + QStringLiteral("/%1").arg(n));
            while (!order.exists() && !limit.hasExpired())
                QThread::msleep(10);
            if (!order.open(QIODevice::ReadOnly))
                break;
            const QString text = QString::fromUtf8(order.readAll());
            if (text == QLatin1String("END"))
                break;
            carryOut(text, told);
            std::printf("DONE %d\n", n);
            std::fflush(stdout);
        }
        window->close();
    });
    const int code = runProgram(product, version, computer.programPath());
    setMessageLoopRunner(previous);
    resetStartupError();
    told();
    std::printf("RESULT code=%d\n", code);
    std::fflush(stdout);
}

} // namespace orderedstations
