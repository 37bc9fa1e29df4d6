#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TProgressBarForm;
}

// A borderless window with the operation's text and an endless moving bar,
// shown while long work runs. With a cancel handler it also shows "Anuluj" and blocks
// every other window of the program while it stands, so the work it covers can be
// stopped and nothing else started meanwhile.
class TProgressBarForm : public QDialog
{
    Q_OBJECT

public:
    TProgressBarForm(QWidget *owner, const QString &operation);
    ~TProgressBarForm() override;

    QString operationText() const;
    // Moves the bar on and lets the window paint.
    void step(int delta);
    // Shows "Anuluj", which (like Esc) calls the handler once. Call before the window is
    // shown: it becomes modal for the whole program.
    void setCancelHandler(std::function<void()> handler);
    bool isCancellable() const { return bool(m_cancelHandler); }
    // True once the user asked to stop.
    bool isCancelled() const { return m_cancelled; }

    // Esc asks to stop (when the window has a cancel handler); the window stays until its
    // owner closes it.
    void reject() override;

private:
    void btnCancelClick();

    std::unique_ptr<Ui::TProgressBarForm> m_ui;
    std::function<void()> m_cancelHandler;
    bool m_cancelled = false;
};
