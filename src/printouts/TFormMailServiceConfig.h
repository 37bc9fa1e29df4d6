#pragma once

#include "IMailService.h"

#include <PartyPrintRecords.h>

#include <QDialog>

#include <functional>
#include <memory>

class IConfiguration;
class IIniFile;
class ILogging;

namespace Ui {
class TFormMailServiceConfig;
}

// The modal "Wyślij e-mail" dialog every e-mail passes through: the sender account, the
// receiver, subject and text, and the options. "Wyślij" prepares the texts and proves the
// account with the mail service; only then does the dialog close with OK. The remembered
// password lives in a file of the data folder readable by its owner alone.
class TFormMailServiceConfig : public QDialog
{
    Q_OBJECT

public:
    TFormMailServiceConfig(QWidget *owner, int mailKind, const QString &receiver, bool hideReceiver,
                           const MailServiceSenderData &sender, ILogging *logger, IIniFile *iniFile,
                           IConfiguration *configuration, IMailService *mailService);
    ~TFormMailServiceConfig() override;

    void FormActivate();
    void sbtnMailClick();
    void btnShowClick();
    void btnRefreshClick();
    void edtNadawcaMailExit();
    void btnMinimizeClick();
    void btnMaximizeClick();

    bool isCollapsed() const { return m_collapsed; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TFormMailServiceConfig> m_ui;
    IMailService *m_mailService;
    IConfiguration *m_configuration;
    IIniFile *m_iniFile;
    ILogging *m_logging;
    bool m_hideReceiver;
    int m_mailKind;
    bool m_collapsed = false;
    bool m_activated = false;
};

// Stands in for the user at the dialog (tests): called with the dialog ready to be shown,
// returns whether it ended with OK. An empty function restores the modal window.
using MailDialogPresenter = std::function<bool(TFormMailServiceConfig &dialog)>;
MailDialogPresenter setMailDialogPresenter(MailDialogPresenter presenter);

// The send dialog for documents: true when it closed with OK (the account is connected
// and the message prepared).
bool showMailDialog(QWidget *owner, IMailService *mailService, IConfiguration *configuration,
                    IIniFile *iniFile, ILogging *logger, const MailServiceSenderData &sender,
                    bool hideReceiver, int mailKind, const QString &receiver);
// The same for a support request, addressed to the support mailbox of the settings.
bool showSupportMailDialog(QWidget *owner, IMailService *mailService, IConfiguration *configuration,
                           IIniFile *iniFile, ILogging *logger,
                           const MailServiceSenderData &sender);

// The remembered password: the whole file unscrambled; empty when there is none.
QString readMailPassword(const QString &path);
// Writes the scrambled password atomically into a file only its owner can read.
bool writeMailPassword(const QString &path, const QString &password);
