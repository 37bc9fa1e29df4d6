#pragma once

#include <QDialog>

#include <memory>

class AdvancedSettingsLogic;
class QWidget;

namespace Ui {
class TFormAdvancedSettings;
}

// "Ustawienia zaawansowane": the five printout switches. However it is closed,
// the boxes are stored and saved; there is no cancel.
class TFormAdvancedSettings : public QDialog
{
    Q_OBJECT

public:
    TFormAdvancedSettings(QWidget *owner, AdvancedSettingsLogic *logic);
    ~TFormAdvancedSettings() override;

    void done(int result) override;

private:
    void FormCreate();
    void storeSwitches();

    std::unique_ptr<Ui::TFormAdvancedSettings> m_ui;
    AdvancedSettingsLogic *m_logic;
    bool m_stored = false;
};

// Creates the dialog, shows it modally and frees it.
void showAdvancedSettingsDialog(QWidget *owner, AdvancedSettingsLogic *logic);
