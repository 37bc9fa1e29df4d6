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

private:
    std::unique_ptr<Ui::TFormSplashScreen> m_ui;
};

// One start-up step done: the gauge moves on by one and is painted at once, since the
// start-up keeps the event loop busy. A null splash is ignored.
void stepSplashProgress(TFormSplashScreen *splash);
