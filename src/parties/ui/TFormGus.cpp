/*
 * Looks up a company by NIP in the GUS register and copies the answer into the caller's GusData
 * record. Showing the window schedules FormActivate, which logs in and, when a NIP is already
 * filled in, searches at once. Both steps go through runCall, which hands m_parser to
 * GusBackgroundCall and shows the progress bar until the call ends or is abandoned. setData
 * supplies the record and the settings before the dialog is shown. Closing during a call only
 * cancels it; the code that was waiting for the call then closes the window.
 */
#include "TFormGus.h"

#include "GusBackgroundCall.h"
#include "TFormGusKey.h"

#include "ui_TFormGus.h"

#include <Converter.h>
#include <ExternalPrograms.h>
#include <GusSettings.h>
#include <IConfiguration.h>
#include <ILogging.h>
#include <MessageCatalogue.h>
#include <QuestionCatalogue.h>
#include <TGusParser.h>
#include <WhiteListChecker.h>

#include <QApplication>
#include <QCloseEvent>
#include <QHostAddress>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kMessageNotFound = 3;
constexpr int kMessageInvalidNip = 5;
constexpr int kMessageNoInternet = 6;
constexpr int kMessageCommunication = 176;
constexpr int kQuestionRetry = 1;

const QString kStatePrefix = QStringLiteral("Stan danych na dzień: ");

// The function-local static is created on first use and holds the replaceable key prompt;
// setKeyAsker writes to it through the returned reference.
TFormGus::KeyAsker &keyAsker()
{
    static TFormGus::KeyAsker asker = [](QWidget *owner, GusSettings &settings) {
        return askGusUserKey(owner, settings);
    };
    return asker;
}

// A service on this computer needs no Internet connection (the register's address points
// there only while it is being tried out or tested).
bool needsInternet(const QString &address)
{
    const QString host = QUrl(address).host();
    if (host == QLatin1String("localhost"))
        return false;
    const QHostAddress ip(host);
    return ip.isNull() || !ip.isLoopback();
}

} // namespace

void TFormGus::setKeyAsker(KeyAsker asker)
{
    keyAsker() = asker ? std::move(asker) : [](QWidget *owner, GusSettings &settings) {
        return askGusUserKey(owner, settings);
    };
}

TFormGus::TFormGus(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::TFormGus>())
    , m_call(new GusBackgroundCall(this))
{
    m_ui->setupUi(this);
    setFixedSize(320, 230);
    m_ui->progressBar->setVisible(false);
    m_ui->progressBar->setEnabled(false);

    connect(m_ui->btnSearch, &QPushButton::clicked, this, &TFormGus::btnSearchClick);
    connect(m_ui->btnKopiujDane, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnAnuluj, &QPushButton::clicked, this, &TFormGus::reject);
    // Enter in the NIP edit searches; it must not also reach the form's own handler.
    m_ui->edtNip->installEventFilter(this);
}

bool TFormGus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->edtNip && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            FormKeyPress();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TFormGus::~TFormGus()
{
    m_call->cancel();
}

void TFormGus::setData(GusI::GusData *record, IConfiguration *configuration, IIniFile *iniFile)
{
    m_record = record;
    m_configuration = configuration;
    m_iniFile = iniFile;
    m_results.clear();
    // Shows the new record at once; its NIP lands in the edit, where FormActivate looks to decide
    // on an automatic search.
    arrangeControls();
}

void TFormGus::setLimits(int connectTimeoutMs, int totalTimeoutMs)
{
    // The limits are only stored here; newParser applies them, so a parser already made keeps its
    // old ones.
    m_connectTimeoutMs = connectTimeoutMs;
    m_totalTimeoutMs = totalTimeoutMs;
}

bool TFormGus::isBusy() const
{
    return m_call->isRunning();
}

void TFormGus::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_activating keeps a second show event from starting another login while the first one is
    // still waiting.
    if (event->spontaneous() || m_activating)
        return;
    m_activating = true;
    setLoggedIn(false);
    // After the window is on screen, so the marquee bar is seen moving during the login.
    QTimer::singleShot(0, this, [this]() {
        FormActivate();
        m_activating = false;
    });
}

void TFormGus::FormActivate()
{
    if (!isVisible())
        return;
    login();
    if (!isVisible())
        return;
    if (!m_loggedIn) {
        // The base version is called directly, because this class's own reject would only cancel,
        // not close, if a call were still running.
        QDialog::reject();
        return;
    }
    if (!m_ui->edtNip->text().trimmed().isEmpty())
        btnSearchClick();
}

void TFormGus::newParser()
{
    // The settings are read again for each parser, so a changed service address takes effect at
    // the next login.
    GusSettings settings(m_iniFile, m_configuration ? m_configuration->getDataFolder() : QString());
    m_parser = std::make_shared<TGusParser>(settings.serviceAddress(), getLogging());
    m_parser->setLimits(m_connectTimeoutMs, m_totalTimeoutMs, 2 * 1024 * 1024);
}

bool TFormGus::runCall(const std::function<void(TGusParser &)> &call)
{
    m_ui->progressBar->setEnabled(true);
    m_ui->progressBar->setVisible(true);
    // The lambda holds its own shared_ptr and its own copy of call, so both stay alive if the call
    // is abandoned and runCall returns first.
    std::shared_ptr<TGusParser> parser = m_parser;
    const bool finished = m_call->run([parser, call]() { call(*parser); });
    m_ui->progressBar->setEnabled(false);
    m_ui->progressBar->setVisible(false);
    if (!finished) {
        // The abandoned call still owns that parser; the next call starts with a new one.
        m_parser.reset();
        // The login belonged to the dropped parser, so it is void too. The controls need no
        // update, since a false result leads login and btnSearchClick to the closing of the
        // dialog.
        m_loggedIn = false;
    }
    return finished;
}

void TFormGus::showQueuedMessages()
{
    if (!m_parser)
        return;
    for (const int number : m_parser->takeMessages())
        showNumberedMessage(number);
}

bool TFormGus::login()
{
    setLoggedIn(false);
    GusSettings settings(m_iniFile, m_configuration ? m_configuration->getDataFolder() : QString());
    if (needsInternet(settings.serviceAddress()) && !isInternetConnected()) {
        showNumberedMessage(kMessageNoInternet);
        return false;
    }
    if (settings.userKey().isEmpty() && !keyAsker()(this, settings)) {
        showNumberedMessage(kMessageCommunication);
        return false;
    }
    const QString key = settings.userKey();
    if (key.isEmpty()) {
        showNumberedMessage(kMessageCommunication);
        return false;
    }
    // Each round uses a fresh parser. The loop ends on success or when the user declines the
    // retry; an abandoned call leaves at once without the question.
    do {
        newParser();
        auto ok = std::make_shared<bool>(false);
        if (!runCall([key, ok](TGusParser &parser) { *ok = parser.Login(key); }))
            return false;
        showQueuedMessages();
        if (*ok)
            setLoggedIn(true);
    } while (!m_loggedIn && askQuestion(kQuestionRetry));
    return m_loggedIn;
}

void TFormGus::setLoggedIn(bool state)
{
    m_loggedIn = state;
    m_ui->edtNip->setEnabled(state);
    m_ui->btnSearch->setEnabled(state);
    m_ui->btnKopiujDane->setEnabled(state);
}

void TFormGus::btnSearchClick()
{
    // The buttons stay enabled during a search, so isBusy is what stops a second one from starting
    // while the first still waits.
    if (!m_loggedIn || !m_parser || isBusy())
        return;
    const QString digits = lookupNipDigits(m_ui->edtNip->text().trimmed());
    if (digits.isEmpty()) {
        showNumberedMessage(kMessageInvalidNip);
        return;
    }
    // These results are shared and digits is copied, since a cancelled call may still use them
    // after this function has returned. The outcome starts as Failed, so only a real answer can
    // turn it into Found.
    auto result = std::make_shared<TGusParser::SearchResult>(TGusParser::SearchResult::Failed);
    auto date = std::make_shared<QDate>();
    auto results = std::make_shared<std::map<QString, QString>>();
    const bool finished = runCall([digits, result, date, results](TGusParser &parser) {
        parser.searchNip = digits;
        parser.searchRegon.clear();
        *result = parser.Search();
        if (*result == TGusParser::SearchResult::Found)
            *date = parser.GetDataState();
        *results = parser.results();
    });
    if (!finished) {
        QDialog::reject();
        return;
    }
    showQueuedMessages();
    // NotFound gets its own message, while a failure shows only what the parser queued. In both
    // cases the earlier results and the record stay untouched.
    if (*result == TGusParser::SearchResult::NotFound)
        showNumberedMessage(kMessageNotFound);
    if (*result != TGusParser::SearchResult::Found)
        return;

    m_results = *results;
    if (date->isValid())
        m_ui->lblState->setText(translateText(kStatePrefix, false)
                                + date->toString(QStringLiteral("yyyy-MM-dd")));
    auto valueOf = [this](const QString &key) {
        const auto it = m_results.find(key);
        return it == m_results.end() ? QString() : it->second;
    };
    // The caller's record is overwritten as soon as a company is found, not when the dialog is
    // accepted; showData then reads the values back from it.
    if (m_record) {
        GusI::GusData &record = *m_record;
        record.nip = digits;
        record.name = unescapeQuotes(valueOf(QStringLiteral("Nazwa")));
        record.place = valueOf(QStringLiteral("Miejscowosc"));
        record.street = valueOf(QStringLiteral("Ulica"));
        record.houseNumber = pickValue(QStringLiteral("praw_adSiedzNumerNieruchomosci"),
                                       QStringLiteral("fiz_adSiedzNumerNieruchomosci"));
        if (record.houseNumber.isEmpty())
            record.houseNumber = valueOf(QStringLiteral("NrNieruchomosci")).trimmed();
        record.flatNumber = pickValue(QStringLiteral("praw_adSiedzNumerLokalu"),
                                      QStringLiteral("fiz_adSiedzNumerLokalu"));
        if (record.flatNumber.isEmpty())
            record.flatNumber = valueOf(QStringLiteral("NrLokalu")).trimmed();
        record.postalCode = valueOf(QStringLiteral("KodPocztowy"));
        QString regon = valueOf(QStringLiteral("Regon"));
        // A REGON padded with five zeros is cut: 12345678900000 becomes 123456789, while
        // 12345678900012 stays whole. A nine-digit number has nothing from position 9 on and
        // passes unchanged.
        if (regon.mid(9) == QLatin1String("00000"))
            regon = regon.left(9);
        record.regon = regon;
        record.commune = valueOf(QStringLiteral("Gmina"));
        record.district = valueOf(QStringLiteral("Powiat"));
        record.province = valueOf(QStringLiteral("Wojewodztwo"));
        record.phone
            = pickValue(QStringLiteral("praw_numerTelefonu"), QStringLiteral("fiz_numerTelefonu"));
        record.fax = pickValue(QStringLiteral("praw_numerFaksu"), QStringLiteral("fiz_numerFaksu"));
        record.email
            = pickValue(QStringLiteral("praw_adresEmail"), QStringLiteral("fiz_adresEmail"));
        record.www = pickValue(QStringLiteral("praw_adresStronyinternetowej"),
                               QStringLiteral("fiz_adresStronyinternetowej"));
    }
    m_ui->btnKopiujDane->setEnabled(true);
    arrangeControls();
}

void TFormGus::FormKeyPress()
{
    if (m_ui->btnSearch->isEnabled())
        btnSearchClick();
}

void TFormGus::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter is consumed here, because QDialog would otherwise click the default button.
        event->accept();
        FormKeyPress();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormGus::reject()
{
    if (isBusy()) {
        // The waiting call returns first and closes the dialog itself.
        m_call->cancel();
        return;
    }
    QDialog::reject();
}

void TFormGus::closeEvent(QCloseEvent *event)
{
    if (isBusy()) {
        // Ignoring the event keeps the window open until the cancelled call has returned to the
        // code waiting for it, which then closes the dialog.
        event->ignore();
        m_call->cancel();
        return;
    }
    QDialog::closeEvent(event);
}

QString TFormGus::pickValue(const QString &firstKey, const QString &secondKey) const
{
    for (const QString &key : {firstKey, secondKey}) {
        const auto it = m_results.find(key);
        if (it == m_results.end())
            continue;
        const QString value = it->second;
        // A value with two quotes in a row is passed over like an empty one: if the first key
        // holds "" and the second holds 22, the result is 22.
        if (!value.isEmpty() && !value.contains(QLatin1String("\"\"")))
            return value.trimmed();
    }
    return QString();
}

void TFormGus::showData()
{
    if (!m_record) {
        for (QLabel *label :
             {m_ui->edtFirma, m_ui->edtMiejscowosc, m_ui->edtUlica, m_ui->edtKod, m_ui->edtRegon})
            label->clear();
        return;
    }
    const GusI::GusData &record = *m_record;
    m_ui->edtNip->setText(record.nip);
    m_ui->edtFirma->setText(record.name);
    m_ui->edtMiejscowosc->setText(record.place);
    // Polna, 5 and 3 give "Polna 5/3"; without a street the leading space is trimmed away below,
    // leaving "5/3".
    QString address = record.street + QLatin1Char(' ') + record.houseNumber;
    if (!record.flatNumber.isEmpty())
        address += QLatin1Char('/') + record.flatNumber;
    m_ui->edtUlica->setText(address.trimmed());
    m_ui->edtKod->setText(record.postalCode);
    m_ui->edtRegon->setText(record.regon);
}

void TFormGus::arrangeControls()
{
    showData();
    // Long, wrapped values push the rows below them down.
    auto fit = [](QLabel *value) {
        const int height = value->heightForWidth(value->width());
        value->resize(value->width(), qMax(height, value->fontMetrics().height()));
    };
    auto place = [&](QLabel *caption, QLabel *value, int top) {
        value->move(value->x(), top);
        caption->move(caption->x(), top);
        fit(value);
    };
    place(m_ui->lblFirma, m_ui->edtFirma, m_ui->lblFirma->y());
    // QRect::bottom is y + height - 1, so adding 1 gives the true edge and 7 is the gap: a value
    // at 40 with height 30 has its bottom at 69, and the next row starts at 77. The calls must
    // keep this order, as each reads the fitted position of the row above it.
    place(m_ui->lblKod, m_ui->edtKod, m_ui->edtFirma->geometry().bottom() + 1 + 7);
    place(m_ui->lblUlica, m_ui->edtUlica, m_ui->edtKod->geometry().bottom() + 1 + 7);
    place(m_ui->lblRegon, m_ui->edtRegon, m_ui->edtUlica->geometry().bottom() + 1 + 7);
    place(m_ui->lblMiejscowosc, m_ui->edtMiejscowosc, m_ui->edtRegon->geometry().bottom() + 1 + 7);
    int clientWidth = width();
    const int firmaRight = m_ui->edtFirma->geometry().right() + 1;
    // Widens the window only when the name label reaches past it: with a width of 320 and a right
    // edge of 340 it becomes 347.
    if (clientWidth < firmaRight)
        clientWidth = firmaRight + 7;
    setFixedSize(clientWidth, m_ui->edtMiejscowosc->geometry().bottom() + 1 + 7);
}

bool showGusDialog(GusI::GusData &record, IConfiguration *configuration, IIniFile *iniFile)
{
    static QPointer<TFormGus> form;
    // One dialog is kept and reused between calls. The QPointer turns null if the window that owns
    // the dialog is destroyed, and the next call then makes a new one.
    if (!form) {
        form = new TFormGus(QApplication::activeWindow());
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
    }
    // The dialog keeps the address of record, which must stay valid while exec runs. Each showing
    // logs in anew.
    form->setData(&record, configuration, iniFile);
    return form->exec() == QDialog::Accepted;
}
