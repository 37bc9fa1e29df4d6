#include "TIssueTab.h"

TIssueTab::TIssueTab(QWidget *parent)
    : QWidget(parent)
{}

TIssueTab::~TIssueTab() = default;

void TIssueTab::init(IConfiguration *configuration, IPostCodes *postCodes, ISettings *settings,
                     ILogging *logging, IMailService *mailService, IIniFile *iniFile,
                     FakturyPrintSettings *printSettings)
{
    m_configuration = configuration;
    m_postCodes = postCodes;
    m_settings = settings;
    m_logging = logging;
    m_mailService = mailService;
    m_iniFile = iniFile;
    m_printSettings = printSettings;
}

void TIssueTab::initAfterLogin() {}
