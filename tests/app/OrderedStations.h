#pragma once

#include <QByteArray>
#include <QChar>
#include <QDeadlineTimer>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace orderedstations
