#include "TFormDatabaseLogin.h"

#include "ui_TFormDatabaseLogin.h"

#include <ExternalPrograms.h>
#include <FormUtilities.h>
#include <IConfiguration.h>
#include <IIniFile.h>
#include <MessageBox.h>
#include <MessageCatalogue.h>
#include <DataAccess.h>
#include <DataPlace.h>
#include <Converter.h>
#include <Customcontrolslogic.h>
#include <DatabaseFileCheck.h>
#include <ILogging.h>
#include <ServerMaintenance.h>
#include <StartupError.h>
#include <TFormDatabase.h>

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QShowEvent>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QString kSection = QStringLiteral("Connection");
const QString kUserKey = QStringLiteral("User");
const QString kPasswordKey = QStringLiteral("Password");

// What the fields take, and that a shared database is reached through its server from every
// computer, the one holding the file included.
const QString kInfo = QStringLiteral(
    "Host: nazwa lub adres komputera z bazą danych, port po ukośniku, np. biuro lub "
    "192.168.1.10/3050. \u201Elocalhost\u201D lub puste pole: plik na tym komputerze, otwierany "
    "bez serwera, tylko przez ten program. Bazę udostępnioną innym stanowiskom także komputer, "
    "na którym leży plik, otwiera przez serwer: wpisuje swoją nazwę oraz użytkownika i hasło "
    "serwera Firebird nadane przy udostępnianiu bazy.");

// Qt's own dialog with its texts in Polish, like the rest of the program: the platform's
// dialog would speak the desktop's language, or English where there is none.
QString chooseWithFileDialog(QWidget *owner, const QString &folder, const QString &filter)
{
    QFileDialog dialog(owner, QStringLiteral("Wybierz plik bazy danych"), folder, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Szukaj w:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nazwa pliku:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Pliki typu:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Otwórz"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Anuluj"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

TFormDatabaseLogin::FileChooser &fileChooser()
{
    static TFormDatabaseLogin::FileChooser chooser = chooseWithFileDialog;
    return chooser;
}

// A path names a database file when ".fdb" stands anywhere in it, in any case.
bool namesDatabaseFile(const QString &path)
{
    return path.toLower().contains(QStringLiteral(".fdb"));
}

// Message 0 for an attempt that changed no state: without the cause recorded for the
// connection in use, which is not what failed now.
QString connectionFailureText()
{
    QString text = getMessageInformation(0, QString()).second;
    const QString recorded = startupErrorCause();
    if (!recorded.isEmpty() && text.startsWith(recorded + QLatin1Char('\n')))
        text.remove(0, recorded.size() + 1);
    return text;
}

// "localhost" or nothing: the embedded engine opens the file, with no server and no login.
bool isThisComputer(const QString &host)
{
    return host.trimmed().isEmpty() || host == QStringLiteral("localhost");
}

// On this computer ("localhost", exactly) the file must also exist; a folder is no file.
bool isMissingLocalFile(const QString &host, const QString &path)
{
    return host == QStringLiteral("localhost") && !QFileInfo(path).isFile();
}

// "1 dokument", "3 dokumenty", "5 dokumentów", "22 dokumenty", "112 dokumentów".
QString documentCountText(int count)
{
    const int lastTwo = count % 100;
    const int last = count % 10;
    QString word = QStringLiteral("dokumentów");
    if (count == 1)
        word = QStringLiteral("dokument");
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = QStringLiteral("dokumenty");
    return QString::number(count) + QLatin1Char(' ') + word;
}

QString quoted(const QString &text)
{
    return QStringLiteral("\u201E") + text + QStringLiteral("\u201D");
}

// Labels are laid out for a narrower font than the one the system gives: each is made as
// wide as its text, and the field beside it starts after it, keeping its right edge.
void fitLabelBeside(QLabel *label, QWidget *field)
{
    const int width = label->fontMetrics().horizontalAdvance(label->text()) + 4;
    if (width > label->width())
        label->resize(width, label->height());
    const int left = label->x() + label->width() + 3;
    if (left > field->x()) {
        const int right = field->geometry().right();
        field->setGeometry(left, field->y(), right - left + 1, field->height());
    }
}

} // namespace

TFormDatabaseLogin::TFormDatabaseLogin(QWidget *owner, IConfiguration *configuration,
                                       IIniFile *iniFile, SwitchGuard beforeSwitch)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_ui(std::make_unique<Ui::TFormDatabaseLogin>())
    , m_configuration(configuration)
    , m_iniFile(iniFile)
    , m_beforeSwitch(std::move(beforeSwitch))
{
    m_ui->setupUi(this);
    setWindowTitle(translateCaption(windowTitle()));
    m_ui->lblInfo->setText(kInfo);
    m_ui->User->setPlaceholderText(translateCaption(QStringLiteral("login serwera Firebird")));
    fitToTexts();
    // Only a server asks for a login: the embedded engine opens this computer's file as is.
    connect(m_ui->Server, &QLineEdit::textChanged, this, &TFormDatabaseLogin::showLoginFields);

    // Enter in any field connects: after the password, the one thing left to do.
    m_ui->btnPolacz->setDefault(true);
    connect(m_ui->btnPolacz, &QPushButton::clicked, this, &TFormDatabaseLogin::btnPolaczClick);
    connect(m_ui->btnReset, &QPushButton::clicked, this, &TFormDatabaseLogin::btnResetClick);
    connect(m_ui->btnChange, &QToolButton::clicked, this, &TFormDatabaseLogin::btnChangeClick);
    connect(m_ui->btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

TFormDatabaseLogin::~TFormDatabaseLogin() = default;

void TFormDatabaseLogin::fitToTexts()
{
    // Three buttons side by side, each as wide as the widest caption; a window too narrow
    // for them grows, and its fields and explanation with it.
    const QList<QPushButton *> buttons{m_ui->btnPolacz, m_ui->btnReset, m_ui->btnAnuluj};
    int buttonWidth = 150;
    for (QPushButton *button : buttons)
        buttonWidth = std::max(buttonWidth,
                               button->fontMetrics().horizontalAdvance(button->text()) + 24);
    const int margin = 8;
    const int gap = 12;
    const int windowWidth = std::max(538, 2 * margin + 3 * buttonWidth + 2 * gap);
    const int grow = windowWidth - (m_ui->GroupBox2->width() + 2 * margin);
    if (grow > 0) {
        for (QWidget *widget : {static_cast<QWidget *>(m_ui->GroupBox2),
                                static_cast<QWidget *>(m_ui->lblInfo),
                                static_cast<QWidget *>(m_ui->Database),
                                static_cast<QWidget *>(m_ui->Server),
                                static_cast<QWidget *>(m_ui->User),
                                static_cast<QWidget *>(m_ui->Password)})
            widget->resize(widget->width() + grow, widget->height());
        m_ui->btnChange->move(m_ui->btnChange->x() + grow, m_ui->btnChange->y());
    }
    fitLabelBeside(m_ui->lblBaza, m_ui->Database);
    fitLabelBeside(m_ui->lblHost, m_ui->Server);
    fitLabelBeside(m_ui->lblUser, m_ui->User);
    fitLabelBeside(m_ui->lblPassword, m_ui->Password);
    // The explanation takes the lines the system font needs; the buttons go below it.
    const int infoHeight = std::max(m_ui->lblInfo->height(),
                                    m_ui->lblInfo->heightForWidth(m_ui->lblInfo->width()));
    m_ui->lblInfo->resize(m_ui->lblInfo->width(), infoHeight);
    const int buttonsTop = m_ui->lblInfo->geometry().bottom() + 9;
    const int lefts[] = {margin, (windowWidth - buttonWidth) / 2,
                         windowWidth - margin - buttonWidth};
    for (int i = 0; i < int(buttons.size()); ++i)
        buttons[i]->setGeometry(lefts[i], buttonsTop, buttonWidth, buttons[i]->height());
    setFixedSize(windowWidth, buttonsTop + m_ui->btnPolacz->height() + margin);
}

void TFormDatabaseLogin::showEvent(QShowEvent *event)
{
    // The captions are translated as the window is first shown: its layout follows them.
    fitToTexts();
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFormDatabaseLogin::FormShow()
{
    m_ui->Server->setText(DataAccessI::getServerName());
    m_ui->Database->setText(DataAccessI::getDatabasePath());
    m_ui->User->setText(m_iniFile->getString(kSection, kUserKey, QString()));
    // Still set to a file the sharing script moved: the window offers where the data went.
    if (isThisComputer(m_ui->Server->text()))
        showMovedDatabase(m_ui->Database->text());
    // The stored password is never shown, not even masked: an empty field keeps it.
    m_ui->Password->clear();
    m_ui->Password->setPlaceholderText(
        storedPassword().isEmpty()
            ? QString()
            : translateCaption(QStringLiteral("zapisane \u2013 puste pole zachowuje je")));
    showLoginFields();
    focusFirstMissing();
}

bool TFormDatabaseLogin::showMovedDatabase(const QString &path)
{
    const std::optional<MovedDatabaseNote> note = movedDatabaseNote(path);
    if (!note)
        return false;
    m_ui->Server->setText(note->server);
    m_ui->Database->setText(note->database);
    if (!note->user.isEmpty())
        m_ui->User->setText(note->user);
    return true;
}

void TFormDatabaseLogin::focusFirstMissing()
{
    // The cursor goes where something is still to be typed, so that what the user types
    // first (often the password) lands in its own field, never over a filled one. An empty
    // host means this computer: it is a value, not a gap.
    const bool server = !isThisComputer(m_ui->Server->text());
    // The password kept here was just refused by the server: a new one is what is missing.
    const bool passwordRefused = server && dataModule() && dataModule()->lastLoginRefused()
                                 && !m_ui->User->text().isEmpty();
    QWidget *missing = nullptr;
    if (m_ui->Database->text().isEmpty())
        missing = m_ui->Database;
    else if (server && m_ui->User->text().isEmpty())
        missing = m_ui->User;
    else if (server && m_ui->Password->text().isEmpty()
             && (storedPassword().isEmpty() || passwordRefused))
        missing = m_ui->Password;
    if (missing) {
        focusControl(missing);
        return;
    }
    // Everything is there: Enter connects.
    focusControl(m_ui->btnPolacz);
}

void TFormDatabaseLogin::showLoginFields()
{
    const bool server = !isThisComputer(m_ui->Server->text());
    for (QWidget *widget : {static_cast<QWidget *>(m_ui->lblUser),
                            static_cast<QWidget *>(m_ui->User),
                            static_cast<QWidget *>(m_ui->lblPassword),
                            static_cast<QWidget *>(m_ui->Password)})
        widget->setEnabled(server);
}

QString TFormDatabaseLogin::storedPassword() const
{
    return m_iniFile->getString(kSection, kPasswordKey, QString());
}

void TFormDatabaseLogin::tellFailure(const QString &head, const QString &cause) const
{
    QString text = cause.isEmpty() ? head : cause + QLatin1Char('\n') + head;
    if (DataAccessI::isConnected() && isDatabaseReady())
        text += QStringLiteral("\nProgram pozostaje połączony z dotychczasową bazą danych.");
    showTitledMessageBox(mtError, connectionFailureCaption(), text);
}

void TFormDatabaseLogin::btnPolaczClick()
{
    const QString path = m_ui->Database->text();
    // An empty host is this computer, stored as the name the rest of the program knows it by.
    if (m_ui->Server->text().trimmed().isEmpty())
        m_ui->Server->setText(QStringLiteral("localhost"));
    const QString host = m_ui->Server->text();
    const QString shownName = host + QLatin1Char(':') + path;

    bool hostFound = false;
    if (const QString unreachable = hostUnreachableReason(host, &hostFound);
        !unreachable.isEmpty()) {
        // A name no computer answers to may be anything typed into the field, a password
        // included: the user reads it, the log gets neither it nor a path that names no file.
        const QString loggedName
            = (hostFound ? host : QStringLiteral("<nazwa komputera pominięta>")) + QLatin1Char(':')
              + (namesDatabaseFile(path) ? path : QStringLiteral("<ścieżka pominięta>"));
        const QString loggedReason
            = hostFound ? unreachable
                        : QStringLiteral("podanej nazwy komputera nie znaleziono w sieci lub "
                                         "jest niepoprawna (nazwy nie zapisano w dzienniku)");
        tellFailure(getMessageInformation(22, QString()).second,
                    startupErrorCauseLine(shownName, unreachable, loggedName, loggedReason));
        return;
    }
    if (!namesDatabaseFile(path)) {
        showMessageBox(mtWarning,
                       QStringLiteral("Ścieżka do bazy danych nie zawiera nazwy pliku z bazą.\n")
                           + QStringLiteral("Domyślnym plikiem jest \"")
                           + m_configuration->getDatabaseFileName() + QStringLiteral("\"."));
        focusControl(m_ui->Database);
        return;
    }
    // A path that names a file that is not there is told as such: the text above would
    // send the user looking for a file name that is already written.
    if (isMissingLocalFile(host, path)) {
        QString text = QStringLiteral("Nie znaleziono pliku bazy danych:\n") + path;
        // Moved by the sharing script: the data is on the server, and the window is set to it.
        if (const std::optional<MovedDatabaseNote> note = movedDatabaseNote(path)) {
            text += QStringLiteral("\n")
                    + translateText(QStringLiteral(
                        "Baza danych została przeniesiona na serwer bazy danych. Wpisano jej "
                        "dane; proszę podać hasło nadane przy udostępnianiu i nacisnąć "
                        "\u201EPołącz\u201D."))
                    + QStringLiteral("\n") + movedDatabasePlace(*note);
            showMovedDatabase(path);
            showMessageBox(mtWarning, text);
            focusFirstMissing();
            return;
        }
        showMessageBox(mtWarning, text);
        focusControl(m_ui->Database);
        return;
    }

    const bool server = !isThisComputer(host);
    fb::ConnectionParams login;
    if (server) {
        const QString password
            = m_ui->Password->text().isEmpty() ? storedPassword() : m_ui->Password->text();
        login = TFormDatabase::serverLoginParams(host, path, m_ui->User->text().trimmed(),
                                                 password);
        if (login.user.isEmpty() || login.password.isEmpty()) {
            showMessageBox(mtWarning, QStringLiteral("Połączenie przez serwer wymaga użytkownika "
                                                     "i hasła serwera Firebird."));
            focusControl(login.user.isEmpty() ? m_ui->User : m_ui->Password);
            return;
        }
        // The login, the server and the path are tried on a connection of their own: what
        // the server refuses leaves the connection in use and the settings as they are.
        QString engineText;
        bool loginRefused = false;
        if (const QString refused = tryConnection(login, &engineText, &loginRefused);
            !refused.isEmpty()) {
            ILogging *log = dataModule() ? dataModule()->logging() : getLogging();
            log->error(QStringLiteral("TFormDatabaseLogin::btnPolaczClick ")
                                + shownName + QStringLiteral(": ") + engineText);
            // A login the server refused may be a password typed into the wrong field.
            const QString typedUser
                = QStringLiteral("\u201E") + login.user + QStringLiteral("\u201D");
            QString loggedReason = refused;
            loggedReason.replace(typedUser, QStringLiteral("<login pominięty>"));
            tellFailure(connectionFailureText(),
                        startupErrorCauseLine(shownName, refused, shownName, loggedReason));
            // A refused password is typed again, from an empty field.
            if (loginRefused) {
                m_ui->Password->clear();
                focusControl(m_ui->Password);
            }
            return;
        }
    }

    // Documents the switch would leave out of sight are named first, then the one being
    // typed: either answer "no" leaves the connection, the settings and the document alone.
    if (!confirmLeavingData(host, path))
        return;
    if (m_beforeSwitch && !m_beforeSwitch())
        return;

    // What the settings held, to go back to when the new database cannot be used.
    const bool hadConnection = DataAccessI::isConnected() && isDatabaseReady();
    QList<std::pair<QString, std::optional<QString>>> previous;
    for (const QString &key : {QStringLiteral("Server"), QStringLiteral("Database"), kUserKey,
                               kPasswordKey})
        previous.append({key, m_iniFile->valueExists(kSection, key)
                                  ? std::optional(m_iniFile->getString(kSection, key, QString()))
                                  : std::nullopt});

    saveControlStates(this, m_iniFile, kSection);
    if (server) {
        m_iniFile->setString(kSection, kUserKey, login.user);
        m_iniFile->setString(kSection, kPasswordKey, login.password);
    }

    if (DataAccessI::connect(m_ui->Server->text(), path)) {
        accept();
        return;
    }
    if (!hadConnection) {
        showNumberedMessage(0);
        return;
    }
    // The database that worked is connected again under its own settings, and the user
    // told once why the new one could not be used.
    const QString failure = getMessageInformation(0, QString()).second;
    for (const auto &[key, value] : previous) {
        if (value)
            m_iniFile->setString(kSection, key, *value);
        else
            m_iniFile->removeValue(kSection, key);
    }
    if (!DataAccessI::connect(DataAccessI::getServerName(), DataAccessI::getDatabasePath())) {
        showNumberedMessage(0);
        return;
    }
    tellFailure(failure, QString());
}

bool TFormDatabaseLogin::confirmLeavingData(const QString &host, const QString &path)
{
    const bool toServer = !isThisComputer(host);
    const std::optional<fb::ConnectionParams> shared
        = DataAccessI::isConnected() ? serverdb::sharedConnection() : std::nullopt;
    // Between two shared databases, and between two files of this computer, nothing of this
    // computer's own is left behind unseen.
    if (toServer == bool(shared))
        return true;
    fb::ConnectionParams local;
    if (toServer) {
        // The documents kept on this computer: in the file the program works in now, or, with
        // no database open, in its own working file.
        local.path = DataAccessI::isConnected() && dataModule()
                         ? dataModule()->mainParams().path
                         : m_configuration->getDatabasePath();
        if (!QFileInfo(local.path).isFile())
            return true;
    } else {
        local.path = path;
    }
    QString reason;
    const std::optional<int> count = storedDocumentCount(local, &reason);
    if (!count) {
        // The connect that follows tells what is wrong with the file; a database that cannot
        // be read here holds nothing to be told about.
        ILogging *log = dataModule() ? dataModule()->logging() : getLogging();
        log->error(QStringLiteral("TFormDatabaseLogin::confirmLeavingData ") + local.path
                   + QStringLiteral(": ") + reason);
        return true;
    }
    if (*count == 0)
        return true;
    QString text;
    if (toServer) {
        text = QStringLiteral("Program połączy się ze wspólną bazą danych (serwer ") + quoted(host)
               + QStringLiteral(", plik ") + quoted(path) + QStringLiteral(").\n")
               + QStringLiteral("Na tym komputerze, w pliku ") + quoted(local.path)
               + QStringLiteral(", zapisano wcześniej ") + documentCountText(*count)
               + QStringLiteral(". Nie zostaną one przeniesione do wspólnej bazy ani z nią "
                                "połączone: zostają w tym pliku, a program pokaże tylko "
                                "dokumenty wspólnej bazy. Co z nimi zrobić, opisuje rozdział "
                                "\u201EKilka stanowisk\u201D w pliku README.md.\n")
               + QStringLiteral("Czy połączyć się ze wspólną bazą danych?");
    } else {
        text = QStringLiteral("Program przełączy się ze wspólnej bazy danych (serwer ")
               + quoted(shared->server) + QStringLiteral(", plik ") + quoted(shared->path)
               + QStringLiteral(") na dane lokalne tego komputera (plik ") + quoted(path)
               + QStringLiteral(").\n") + QStringLiteral("W tym pliku zapisano ")
               + documentCountText(*count)
               + QStringLiteral(". Dane lokalne i wspólna baza nie są połączone: dokumentów "
                                "wspólnej bazy tu nie ma, a nowe dokumenty dostaną numery z "
                                "osobnej numeracji, które mogą powtórzyć numery wspólnej bazy.\n")
               + QStringLiteral("Czy na pewno pracować na danych lokalnych?");
    }
    QuestionRequest request;
    request.text = text;
    request.caption = QStringLiteral("Uwaga!");
    request.icon = MB_ICONWARNING;
    request.defaultButton = MB_DEFBUTTON2;
    return showQuestionBox(request) == mrYes;
}

void TFormDatabaseLogin::btnResetClick()
{
    m_ui->Server->setText(QStringLiteral("localhost"));
    m_ui->Database->setText(m_configuration->getDatabasePath());
    // The default file was moved to the server: its place there is the setting to go back to.
    showMovedDatabase(m_configuration->getDatabasePath());
    focusFirstMissing();
}

void TFormDatabaseLogin::btnChangeClick()
{
    // The program keeps its databases in the data folder's "db" folder.
    const QString folder = QFileInfo(m_configuration->getDatabasePath()).absolutePath();
    const QString chosen
        = fileChooser()(this, folder, QStringLiteral("Baza danych Firebird (*.fdb)"));
    if (!chosen.isEmpty())
        m_ui->Database->setText(chosen);
}

TFormDatabaseLogin::FileChooser TFormDatabaseLogin::setFileChooser(FileChooser chooser)
{
    FileChooser previous = std::move(fileChooser());
    fileChooser() = chooser ? std::move(chooser) : FileChooser(chooseWithFileDialog);
    return previous;
}

bool showDatabaseLogin(QWidget *owner, IConfiguration *configuration, IIniFile *iniFile,
                       TFormDatabaseLogin::SwitchGuard beforeSwitch)
{
    TFormDatabaseLogin form(owner, configuration, iniFile, std::move(beforeSwitch));
    return form.exec() == QDialog::Accepted;
}
