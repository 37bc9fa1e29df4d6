#pragma once

#include "TestPaths.h"

#include <FakeSmtpServer.h>
#include <MessageRecorder.h>
#include <RecordingLog.h>
#include <TempDataFolder.h>

#include <ConfigurationFactory.h>
#include <IBasicReport.h>
#include <IConfiguration.h>
#include <MailAttachments.h>
#include <MailService.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

// A control of a window by its name; fails the test when there is none.
template<class T>
T *part(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no control " << name;
    return found;
}

// A document that "renders" a fixed PDF as an attachment file, as output mode 3 does, and
// counts its printouts.
class FakeSendable : public ISendableReport
{
public:
    FakeSendable(const QString &dataFolder, const QString &fileName, const QByteArray &pdf)
        : m_dataFolder(dataFolder)
        , m_fileName(fileName)
        , m_pdf(pdf)
    {}

    std::pair<bool, QString> prepare(int mode, int) override
    {
        if (mode == 1) {
            ++printed;
            return {true, QString()};
        }
        if (failPdf)
            return {false, QString()};
        m_path = createMailAttachmentFile(m_dataFolder, m_fileName);
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly))
            return {false, QString()};
        f.write(m_pdf);
        return {true, m_path};
    }
    QString getNumber() const override { return number; }
    QDate getIssueDate() const override { return issueDate; }
    QDate getSaleDate() const override { return saleDate; }
    QDate getPaymentDate() const override { return paymentDate; }
    QString getOrderReference() const override { return order; }
    double getGrossValue() override { return gross; }
    double getPaidAmount() const override { return paid; }
    double getAmountLeft() const override { return left; }
    QString getCurrencyText() override { return currency; }
    QString getKsefNumber() const override { return ksef; }

    // The file of the last rendering.
    QString path() const { return m_path; }

    QString number = QStringLiteral("1/03/2026");
    QDate issueDate = QDate(2026, 3, 5);
    QDate saleDate = QDate(2026, 3, 4);
    QDate paymentDate = QDate(2026, 3, 19);
    QString order = QStringLiteral("ZAM/7");
    double gross = 1234.5;
    double paid = 200;
    double left = 1034.5;
    QString currency = QStringLiteral("zł");
    QString ksef;
    int printed = 0;
    bool failPdf = false;

private:
    QString m_dataFolder;
    QString m_fileName;
    QString m_path;
    QByteArray m_pdf;
};

// A small but real-looking PDF body with every byte value, so a transfer that alters bytes
// shows.
inline QByteArray samplePdf(int size = 4096)
{
    QByteArray b("%PDF-1.4\n");
    for (int i = 0; b.size() < size; ++i)
        b += char(i % 256);
    return b;
}

// One test's data folder, configuration, recorded messages and log.
class MailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        configuration = createConfiguration(1, QStringLiteral("2026.08"),
                                            QStringLiteral(GARVANTO_PROGRAM_DIR "/garvanto"));
        ASSERT_TRUE(configuration);
    }

    std::unique_ptr<MailService> makeService()
    {
        auto service = std::make_unique<MailService>(&logger, true, FakeSmtpServer::caFile());
        service->setNetworkCheck([] { return true; });
        service->setTimeoutSeconds(1);
        return service;
    }

    bool connectTo(MailService &service, const FakeSmtpServer &server,
                   const QString &password = QString())
    {
        return service.connect(server.options().user,
                               password.isNull() ? server.options().password : password,
                               QStringLiteral("localhost"), server.port());
    }

    // Every line the program logged and every text it showed, for the password check.
    QString everythingWritten() const
    {
        QString all = logger.errors.join('\n') + '\n' + logger.debugs.join('\n');
        for (const auto &m : recorder.messages())
            all += '\n' + m.text;
        return all;
    }

    TempDataFolder folder;
    ReleasePtr<IConfiguration> configuration;
    RecordingLog logger;
    MessageRecorder recorder;
};
