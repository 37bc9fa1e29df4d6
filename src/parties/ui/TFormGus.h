#pragma once

#include <GusI.h>

#include <QDialog>

#include <functional>
#include <memory>

class GusBackgroundCall;
class GusSettings;
class IConfiguration;
class IIniFile;
class TGusParser;
class QShowEvent;
class QKeyEvent;
class QCloseEvent;

namespace Ui {
class TFormGus;
}

// "Wyszukiwarka NIP": looks a company up in the GUS register by its NIP and hands what it
// found to the customer or issuer editor. Logs in anew at every showing and searches at
// once when it was given a NIP. Register calls run off the window's thread while the
// marquee bar moves; "Anuluj" ends a call in progress and closes the dialog.
class TFormGus : public QDialog
{
    Q_OBJECT

public:
    // Asks the user for the register's user key (or the test environment) when none is
    // stored; true when the settings now hold one. Replaceable for tests.
    using KeyAsker = std::function<bool(QWidget *owner, GusSettings &settings)>;
    static void setKeyAsker(KeyAsker asker);

    explicit TFormGus(QWidget *parent = nullptr);
    ~TFormGus() override;

    // Binds the record of this showing (not owned; written only after a successful
    // search) and the stores the register settings come from, and shows the record.
    void setData(GusI::GusData *record, IConfiguration *configuration, IIniFile *iniFile);
    // Time-outs of the register calls in milliseconds.
    void setLimits(int connectTimeoutMs, int totalTimeoutMs);

    bool isLoggedIn() const { return m_loggedIn; }
    bool isBusy() const;

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormActivate();
    void btnSearchClick();
    void FormKeyPress();
    bool login();
    void setLoggedIn(bool state);
    QString pickValue(const QString &firstKey, const QString &secondKey) const;
    void showData();
    void arrangeControls();
    // Runs one register call on the worker; false when the user cancelled it.
    bool runCall(const std::function<void(TGusParser &)> &call);
    void showQueuedMessages();
    void newParser();

    std::unique_ptr<Ui::TFormGus> m_ui;
    std::shared_ptr<TGusParser> m_parser;
    GusBackgroundCall *m_call;
    IConfiguration *m_configuration = nullptr;
    IIniFile *m_iniFile = nullptr;
    GusI::GusData *m_record = nullptr;
    bool m_loggedIn = false;
    bool m_activating = false;
    int m_connectTimeoutMs = 10000;
    int m_totalTimeoutMs = 30000;
    // A copy of the parser's results after the last successful search.
    std::map<QString, QString> m_results;
};

// Shows the company lookup for the record (its NIP set by the caller) modally; the dialog
// is made on first use and kept for the rest of the run. True when the user pressed
// "Kopiuj dane"; the record then holds what was found (or stays as given when no search
// succeeded).
bool showGusDialog(GusI::GusData &record, IConfiguration *configuration, IIniFile *iniFile);
