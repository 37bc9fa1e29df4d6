#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class IConfiguration;
class IIniFile;

namespace Ui {
class TFormDatabaseLogin;
}

// Where the Firebird database lives: the server host, the database file path and, for a
// server, its login. "Połącz" checks them, stores them in ini [Connection] "Server",
// "Database", "User" and "Password" and connects the data module at once; the dialog closes
// only when that connection worked. A failed attempt leaves the connection that worked.
class TFormDatabaseLogin : public QDialog
{
    Q_OBJECT

public:
    // Asked once everything is checked and just before the data module is switched to the
    // place typed: false leaves everything as it was (the main window asks about the
    // document being typed, which a switch would drop).
    using SwitchGuard = std::function<bool()>;

    // The configuration and the ini store are borrowed.
    TFormDatabaseLogin(QWidget *owner, IConfiguration *configuration, IIniFile *iniFile,
                       SwitchGuard beforeSwitch = {});
    ~TFormDatabaseLogin() override;

    // Fills host and path from the stored connection.
    void FormShow();
    void btnPolaczClick();
    void btnResetClick();
    void btnChangeClick();

    // The file dialog behind btnChange, opened in `folder` with the file filter; tests put
    // in one that answers at once. Returns the chosen file, or an empty text when cancelled.
    using FileChooser
        = std::function<QString(QWidget *owner, const QString &folder, const QString &filter)>;
    static FileChooser setFileChooser(FileChooser chooser);

protected:
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    // The login fields are open only for a server connection.
    void showLoginFields();

private:
    // Lays the window out for the texts it shows, translated ones included: labels as wide as
    // their text, the explanation's lines, the buttons below it as wide as their captions.
    void fitToTexts();
    QString storedPassword() const;
    // Fills host, path and login from the note the sharing script left beside the file at
    // `path` when it moved the database to the server; false when there is none.
    bool showMovedDatabase(const QString &path);
    // The cursor into the first field still empty, or onto "Połącz" when none is; into the
    // password when the server refused the one kept.
    void focusFirstMissing();
    // When the switch leaves documents behind (from a shared database to this computer's
    // file that holds some, or from this computer's documents to a shared database), says
    // how many and that the two are not merged, and asks. True to go on.
    bool confirmLeavingData(const QString &host, const QString &path);
    // One error message: which database, why, the general text, and whether the program
    // stays with the database it had.
    void tellFailure(const QString &head, const QString &cause) const;

    std::unique_ptr<Ui::TFormDatabaseLogin> m_ui;
    IConfiguration *m_configuration;
    IIniFile *m_iniFile;
    SwitchGuard m_beforeSwitch;
};

// Builds the dialog over the owner, shows it modally and frees it. True when the window
// closed by connecting; false when it was cancelled or closed (the connection is then the
// one the data module had, or none).
bool showDatabaseLogin(QWidget *owner, IConfiguration *configuration, IIniFile *iniFile,
                       TFormDatabaseLogin::SwitchGuard beforeSwitch = {});
