#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TProgressBarForm;
}

// A borderless window with the operation's text and an endless moving bar,
// shown while long work runs.
class TProgressBarForm : public QDialog
{
    Q_OBJECT

public:
    TProgressBarForm(QWidget *owner, const QString &operation);
    ~TProgressBarForm() override;

    QString operationText() const;
    // Moves the bar on and lets the window paint.
    void step(int delta);

private:
    std::unique_ptr<Ui::TProgressBarForm> m_ui;
};
