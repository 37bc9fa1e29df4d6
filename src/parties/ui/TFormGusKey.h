#pragma once

#include <QDialog>

#include <memory>

class GusSettings;

namespace Ui {
class TFormGusKey;
}

// Asks once for the user key of the GUS register, or for the register's public test
// environment instead. The key is typed hidden and stored only in the key file.
class TFormGusKey : public QDialog
{
    Q_OBJECT

public:
    TFormGusKey(QWidget *parent, GusSettings &settings);
    ~TFormGusKey() override;

private:
    void btnZapiszClick();
    void chkTestChange();

    std::unique_ptr<Ui::TFormGusKey> m_ui;
    GusSettings &m_settings;
};

// Shows the dialog modally; true when the settings now give a key.
bool askGusUserKey(QWidget *owner, GusSettings &settings);
