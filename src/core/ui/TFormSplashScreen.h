#pragma once

#include <QWidget>

#include <memory>

class PieGauge;
class QLabel;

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
    // Moves the gauge within the current start-up stage as a long piece of work (the
    // upgrade, the repair) reaches `step` of `steps`, and paints it at once.
    void showStepProgress(int step, int steps);

private:
    std::unique_ptr<Ui::TFormSplashScreen> m_ui;
    QLabel *m_status = nullptr;
};

// The text the splash shows for one step of a long piece of work: what the work is, then
// "krok <step> z <steps>: <name>".
QString splashStepText(const QString &work, int step, int steps, const QString &name);

// One start-up step done: the gauge moves on by one and is painted at once, since the
// start-up keeps the event loop busy. A null splash is ignored.
void stepSplashProgress(TFormSplashScreen *splash);
