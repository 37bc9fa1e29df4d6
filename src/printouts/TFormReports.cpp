#include "TFormReports.h"

TFormReports::TFormReports(QWidget *owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("FormReports"));
}

TFormReports::~TFormReports() = default;

void TFormReports::init(FakturyPrintSettings *printSettings, IConfiguration *configuration,
                        IIniFile *iniFile)
{
    m_printSettings = printSettings;
    m_configuration = configuration;
    m_iniFile = iniFile;
}
