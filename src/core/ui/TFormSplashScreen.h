#pragma once

#include <QWidget>

#include <memory>

class PieGauge;
class QLabel;
class QPushButton;

namespace Ui {
class TFormSplashScreen;
}

// The window shown while the program starts: a borderless picture of the product,
// centred on the screen, with a round gauge at its top right that fills as start-up
// proceeds. Product code 1 shows the workshop picture, 2 the contracts picture, any
// other code the general one.
class TFormSplashScreen : public QWidget
{
    Q_OBJECT

public:
    TFormSplashScreen(QWidget *owner, int productCode);
    ~TFormSplashScreen() override;

    PieGauge *progressBar() const;
    QLabel *productImage() const;
    QLabel *contractsImage() const;
    QLabel *splashImage() const;
    // The line at the bottom that says what long start-up work is doing; empty when none.
    QLabel *statusLabel() const { return m_status; }

    // Shows what a long piece of start-up work is doing ("step of steps: name") and paints
    // it at once; an empty text hides the line.
    void showStatus(const QString &text);
    // While the start waits for another workstation's upgrade: which workstation upgrades
    // and since when (`holder`, empty when the server does not say), and the button that
    // stops waiting and closes the program. `longWait` says the wait has lasted longer than
    // an upgrade takes: the splash then says so and offers that button.
    void showOtherUpgrade(const QString &holder, bool longWait);
    // The line under the picture that names the workstation upgrading; hidden when none.
    QLabel *upgradeHolderLabel() const { return m_holder; }
    QPushButton *stopWaitingButton() const { return m_stopWaiting; }

    // Moves the gauge within the current start-up stage as a long piece of work (the
    // upgrade, the repair) reaches `step` of `steps`, and paints it at once.
    void showStepProgress(int step, int steps);

private:
    std::unique_ptr<Ui::TFormSplashScreen> m_ui;
    QLabel *m_status = nullptr;
    QLabel *m_holder = nullptr;
    QPushButton *m_stopWaiting = nullptr;
};

// The text the splash shows for one step of a long piece of work: what the work is, then
// "krok <step> z <steps>: <name>".
QString splashStepText(const QString &work, int step, int steps, const QString &name);

// One start-up step done: the gauge moves on by one and is painted at once, since the
// start-up keeps the event loop busy. A null splash is ignored.
void stepSplashProgress(TFormSplashScreen *splash);
