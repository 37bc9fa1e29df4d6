#include "IssuePipeline.h"

#include "IIssueTabState.h"

IssuePipeline::IssuePipeline(IIssueTabState *tab, FakturyPrintSettings *printSettings,
                             IConfiguration *configuration, IIniFile *iniFile, ILogging *logging,
                             QWidget *owner, QObject *parent)
    : QObject(parent)
    , m_tab(tab)
    , m_printSettings(printSettings)
    , m_configuration(configuration)
    , m_iniFile(iniFile)
    , m_logging(logging)
    , m_owner(owner)
{}

IssuePipeline::~IssuePipeline() = default;

bool IssuePipeline::issueDocument(int)
{
    return false;
}

bool IssuePipeline::DrukujWystaw(int)
{
    return false;
}

bool IssuePipeline::validateIssueTab()
{
    return false;
}

bool IssuePipeline::ZapiszWystaw(bool)
{
    return false;
}

bool IssuePipeline::printDocument(DocumentTypes &, int)
{
    return false;
}

bool IssuePipeline::applyRrKindRule()
{
    return false;
}

bool IssuePipeline::storedDocumentExists(const QString &, const DocumentTypes &)
{
    return false;
}

void IssuePipeline::deleteLoadedWzNotes() {}

void IssuePipeline::proposeNextNumber() {}
