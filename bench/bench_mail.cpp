// E-mail against a real SMTP server on loopback (STARTTLS, checked certificate, AUTH):
// 20 documents of one batch through the mail service (each rendered as a PDF file, composed
// and sent) beside libcurl sending the same prepared messages raw over one connection, and
// how long the window thread goes without painting while the server stalls.

#include "FakeSmtpServer.h"
#include "TempDataFolder.h"

#include <IBasicReport.h>
#include <MailMessage.h>
#include <MailService.h>
#include <RecordingLog.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace {

// Both batch benchmarks loop over this count, so their times per iteration cover the same number
// of messages and can be set side by side.
constexpr int Documents = 20;
// An invoice PDF with embedded fonts weighs about this much.
constexpr int PdfBytes = 60 * 1024;

// The filler only has to have the right size. The loop tests the whole length, so the 9 header
// bytes count too: 61,431 pattern bytes follow them, making exactly 61,440. As 7 and 256 share no
// factor, the pattern runs through all 256 byte values before it repeats.
QByteArray pdfBytes()
{
    QByteArray b("%PDF-1.4\n");
    for (int i = 0; b.size() < PdfBytes; ++i)
        b += char((i * 7) % 256);
    return b;
}

// A document with fixed data whose rendering costs no more than writing a ready byte array to
// disk. QByteArray is implicitly shared, so the 20 objects of a batch hold one copy of the PDF.
class BenchDocument : public ISendableReport
{
public:
    BenchDocument(const QString &path, const QByteArray &pdf)
        : m_path(path)
        , m_pdf(pdf)
    {}
    // Opening with WriteOnly truncates, so a later iteration overwrites the files of the one
    // before. The local QFile closes as the method returns, so the content is flushed before the
    // caller gets the path. A file that cannot be opened gives false and an empty path.
    std::pair<bool, QString> prepare(int, int) override
    {
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly))
            return {false, {}};
        f.write(m_pdf);
        return {true, m_path};
    }
    QString getNumber() const override { return QStringLiteral("1/03/2026"); }
    QDate getIssueDate() const override { return QDate(2026, 3, 5); }
    QDate getSaleDate() const override { return QDate(2026, 3, 5); }
    QDate getPaymentDate() const override { return QDate(2026, 3, 19); }
    QString getOrderReference() const override { return {}; }
    // Agrees with the two amounts below: nothing paid, so the amount left equals the gross value.
    // Change them together.
    double getGrossValue() override { return 1234.5; }
    double getPaidAmount() const override { return 0; }
    double getAmountLeft() const override { return 1234.5; }
    QString getCurrencyText() override { return QStringLiteral("zł"); }
    QString getKsefNumber() const override { return {}; }

private:
    QString m_path;
    QByteArray m_pdf;
};

// The server outlives all iterations, while the service is made anew in each, so connecting and
// logging in are part of every measured batch.
void BM_ServiceBatchOf20(benchmark::State &state)
{
    TempDataFolder folder;
    FakeSmtpServer server;
    if (!server.isRunning()) {
        state.SkipWithError("no SMTP server");
        return;
    }
    const QByteArray pdf = pdfBytes();
    RecordingLog log;
    for (auto _ : state) {
        MailService service(&log, false, FakeSmtpServer::caFile());
        // Answers yes without looking at the machine's network; the server is on loopback.
        service.setNetworkCheck([] { return true; });
        service.prepare(QString::fromUtf8("Zakład Usług"), QString(), "Faktura <NR>",
                        QString::fromUtf8("W załączniku przesyłam fakturę."), false, false, true,
                        true);
        if (!service.connect(server.options().user, server.options().password, "localhost",
                             server.port())) {
            state.SkipWithError("connect failed");
            return;
        }
        for (int i = 0; i < Documents; ++i) {
            BenchDocument doc(folder.filePath(QStringLiteral("F%1.pdf").arg(i)), pdf);
            if (!service.sendDocument(&doc, QStringLiteral("k%1@firma.pl").arg(i), "K")) {
                state.SkipWithError("send failed");
                return;
            }
        }
    }
    // The server counts over the whole run, hence the division: 5 handshakes in 5 iterations give
    // 1.0, one connection per batch.
    state.counters["tls_handshakes_per_batch"]
        = double(server.count("tls_handshakes")) / double(state.iterations());
}
BENCHMARK(BM_ServiceBatchOf20)->Unit(benchmark::kMillisecond)->Iterations(5);

// Read position within one message. The bytes are borrowed, so the array must outlive the
// transfer.
struct Upload
{
    const QByteArray *data;
    qsizetype done;
};

// libcurl calls this until it returns 0, which ends the upload. With room for 65,536 bytes and a
// message of 100,000, the calls return 65,536, then 34,464, then 0.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const size_t n = std::min(size * count, size_t(u->data->size() - u->done));
    std::memcpy(buffer, u->data->constData() + u->done, n);
    u->done += qsizetype(n);
    return n;
}

void BM_RawCurlBatchOf20(benchmark::State &state)
{
    FakeSmtpServer server;
    if (!server.isRunning()) {
        state.SkipWithError("no SMTP server");
        return;
    }
    MailMessage m;
    m.fromAddress = server.options().user;
    m.fromName = QString::fromUtf8("Zakład Usług");
    m.to = {QStringLiteral("k@firma.pl")};
    m.subject = QStringLiteral("Faktura 1/03/2026");
    m.body = QString::fromUtf8("W załączniku przesyłam fakturę.");
    m.attachments.append({QStringLiteral("F.pdf"), pdfBytes()});
    // Composed once, outside the timed loop, so the raw figure holds no cost of composing or of
    // writing PDF files.
    const QByteArray message = composeMailMessage(m);
    const QByteArray url = "smtp://localhost:" + QByteArray::number(server.port());
    const QByteArray ca = FakeSmtpServer::caFile().toUtf8();
    const QByteArray user = server.options().user.toUtf8();
    const QByteArray password = server.options().password.toUtf8();
    for (auto _ : state) {
        // libcurl keeps open connections in the handle. One handle per iteration therefore means a
        // new connection for each batch, reused by its 20 sends.
        CURL *h = curl_easy_init();
        curl_slist *rcpt = curl_slist_append(nullptr, "<k@firma.pl>");
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        // Demands TLS: the transfer fails rather than going on in plain text. The option is read
        // as a long through variable arguments, hence the cast.
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
        // The temporary may die at the end of this statement because libcurl copies string
        // options.
        curl_easy_setopt(h, CURLOPT_MAIL_FROM, QByteArray("<" + user + ">").constData());
        // Unlike strings, the list is not copied, so it may be freed only after the last send.
        curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &readUpload);
        for (int i = 0; i < Documents; ++i) {
            Upload u{&message, 0};
            // The handle stores just the address of this local, so it is set again for every
            // message, with the position back at 0.
            curl_easy_setopt(h, CURLOPT_READDATA, &u);
            curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
            if (curl_easy_perform(h) != CURLE_OK) {
                state.SkipWithError("raw send failed");
                break;
            }
        }
        curl_slist_free_all(rcpt);
        curl_easy_cleanup(h);
    }
}
BENCHMARK(BM_RawCurlBatchOf20)->Unit(benchmark::kMillisecond)->Iterations(5);

// The longest pause of a 10 ms timer on the window thread while connecting to a server that
// stalls its greeting past the time-out.
void BM_RepaintGapWhileServerStalls(benchmark::State &state)
{
    // The 3-second stall must stay longer than the 1-second time-out set below, or the connection
    // would no longer run into the time-out.
    FakeSmtpOptions o;
    o.stallAt = "greeting";
    o.stallSeconds = 3;
    FakeSmtpServer server(o);
    if (!server.isRunning()) {
        state.SkipWithError("no SMTP server");
        return;
    }
    RecordingLog log;
    qint64 worst = 0;
    for (auto _ : state) {
        MailService service(&log, false, FakeSmtpServer::caFile());
        service.setNetworkCheck([] { return true; });
        service.setTimeoutSeconds(1);
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setInterval(10);
        // restart() returns the time since the previous tick and starts the next gap. Ticks at 10,
        // 20 and 75 ms give gaps of 10, 10 and 55, so 55 is kept.
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { worst = std::max(worst, sinceTick.restart()); });
        ticker.start();
        // Drops the time spent setting up the timer, so the first gap starts at the connection
        // attempt.
        sinceTick.restart();
        // Runs on the timer's own thread, so ticks arrive only when events are processed during
        // the call. The result is ignored, as only the gaps matter here.
        service.connect(o.user, o.password, "localhost", server.port());
        ticker.stop();
    }
    state.counters["worst_gap_ms"] = double(worst);
}
BENCHMARK(BM_RepaintGapWhileServerStalls)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin on construction; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
