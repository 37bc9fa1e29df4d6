#pragma once

#include <QWidget>

class FakturyPrintSettings;
class IConfiguration;
class IIniFile;

// The never-shown form that holds the report templates. It borrows the print
// settings, the configuration and the ini store for the printouts it runs.
class TFormReports : public QWidget
{
    Q_OBJECT

public:
    explicit TFormReports(QWidget *owner = nullptr);
    ~TFormReports() override;

    // Keeps the three services (not owned); called once, right after creation.
    void init(FakturyPrintSettings *printSettings, IConfiguration *configuration,
              IIniFile *iniFile);

    FakturyPrintSettings *printSettings() const { return m_printSettings; }
    IConfiguration *configuration() const { return m_configuration; }
    IIniFile *iniFile() const { return m_iniFile; }

private:
    FakturyPrintSettings *m_printSettings = nullptr;
    IConfiguration *m_configuration = nullptr;
    IIniFile *m_iniFile = nullptr;
};
