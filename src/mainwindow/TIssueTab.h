#pragma once

#include <QWidget>

class FakturyPrintSettings;
class IConfiguration;
class IIniFile;
class ILogging;
class IMailService;
class IPostCodes;
class ISettings;

// The issue tab "Wystaw": the editor in which every document kind is entered.
class TIssueTab : public QWidget
{
    Q_OBJECT

public:
    explicit TIssueTab(QWidget *parent = nullptr);
    ~TIssueTab() override;

    // Keeps the services (borrowed); touches no database.
    void init(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
              ILogging *logging, IMailService *mailService, IIniFile *iniFile,
              FakturyPrintSettings *printSettings);
    // The issue tab's steps of the set-up once the database is connected.
    void initAfterLogin();

private:
    IConfiguration *m_configuration = nullptr;
    IPostCodes *m_postCodes = nullptr;
    ISettings *m_settings = nullptr;
    ILogging *m_logging = nullptr;
    IMailService *m_mailService = nullptr;
    IIniFile *m_iniFile = nullptr;
    FakturyPrintSettings *m_printSettings = nullptr;
};
