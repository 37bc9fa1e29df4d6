/*
 * Builds the start-up window at a fixed size and lets start-up code report progress on it. The
 * gauge counts whole stages through stepSplashProgress and parts of a stage through
 * showStepProgress; the status line and the upgrade notice lie over the picture, hidden until
 * needed. Progress and messages are painted with repaint(), not left to the event loop.
 */
#include "TFormSplashScreen.h"

#include "PieGauge.h"
#include "SplashPictures.h"
#include "ui_TFormSplashScreen.h"

#include <Converter.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kClientWidth = 474;
constexpr int kClientHeight = 514;
// One step for each stage of start-up, so the pie is full when the main window is ready.
constexpr int kStartupSteps = 5;
constexpr int kStatusHeight = 48;
constexpr int kHolderHeight = 88;
constexpr int kButtonWidth = 300;
constexpr int kButtonHeight = 30;

} // namespace

TFormSplashScreen::TFormSplashScreen(QWidget *owner, int productCode)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_ui(std::make_unique<Ui::TFormSplashScreen>())
{
    m_ui->setupUi(this);
    setFixedSize(kClientWidth, kClientHeight);

    QFont gaugeFont = m_ui->ProgressBar->font();
    gaugeFont.setPixelSize(12);
    gaugeFont.setBold(true);
    m_ui->ProgressBar->setFont(gaugeFont);
    m_ui->ProgressBar->setMinValue(0);
    m_ui->ProgressBar->setMaxValue(kStartupSteps);
    m_ui->ProgressBar->setProgress(0);
    // The pictures and the gauge share the same space, so the gauge is lifted above them or a
    // picture could cover it.
    m_ui->ProgressBar->raise();

    const QSize size(kClientWidth, kClientHeight);
    // All three start hidden and the switch shows one, so only the picture for the product code is
    // drawn.
    m_ui->imgProduct->hide();
    m_ui->imgContracts->hide();
    m_ui->SplashImage->hide();
    switch (productCode) {
    case 1:
        m_ui->imgProduct->setPixmap(drawWorkshopSplashPicture(size));
        m_ui->imgProduct->show();
        break;
    case 2:
        m_ui->imgContracts->setPixmap(drawContractsSplashPicture(size));
        m_ui->imgContracts->show();
        break;
    default:
        m_ui->SplashImage->setPixmap(drawGeneralSplashPicture(size));
        m_ui->SplashImage->show();
        break;
    }

    // Over the bottom of the picture, readable on any of the pictures.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setGeometry(0, kClientHeight - kStatusHeight, kClientWidth, kStatusHeight);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral(
        "QLabel { background-color: rgba(0, 0, 0, 160); color: white; padding: 4px; }"));
    m_status->hide();

    // Above the status line, in the same colours, while another workstation upgrades.
    m_holder = new QLabel(this);
    m_holder->setObjectName(QStringLiteral("lblUpgradeHolder"));
    // Ends where the status line begins: top at 514 - 48 - 88 = 378, height 88, bottom at 466.
    m_holder->setGeometry(0, kClientHeight - kStatusHeight - kHolderHeight, kClientWidth,
                          kHolderHeight);
    m_holder->setAlignment(Qt::AlignCenter);
    m_holder->setWordWrap(true);
    // Darker than the status line: it stands over the product's name in the picture.
    m_holder->setStyleSheet(QStringLiteral(
        "QLabel { background-color: rgba(0, 0, 0, 225); color: white; padding: 4px; }"));
    m_holder->hide();
    m_stopWaiting = new QPushButton(translateText(QStringLiteral("Nie czekaj i zamknij program")),
                                    this);
    m_stopWaiting->setObjectName(QStringLiteral("btnStopWaiting"));
    // Centred, with 8 pixels between it and the label below: left (474 - 300) / 2 = 87, top 378 -
    // 30 - 8 = 340.
    m_stopWaiting->setGeometry((kClientWidth - kButtonWidth) / 2,
                               kClientHeight - kStatusHeight - kHolderHeight - kButtonHeight - 8,
                               kButtonWidth, kButtonHeight);
    m_stopWaiting->hide();

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Leaves out areas such as the taskbar and may not start at 0, hence the added x and y. An
        // area of 1920 by 1040 at 0,0 puts the window at 723,263.
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - kClientWidth) / 2,
             area.y() + (area.height() - kClientHeight) / 2);
    }
}

TFormSplashScreen::~TFormSplashScreen() = default;

PieGauge *TFormSplashScreen::progressBar() const
{
    return m_ui->ProgressBar;
}

QLabel *TFormSplashScreen::productImage() const
{
    return m_ui->imgProduct;
}

QLabel *TFormSplashScreen::contractsImage() const
{
    return m_ui->imgContracts;
}

QLabel *TFormSplashScreen::splashImage() const
{
    return m_ui->SplashImage;
}

void TFormSplashScreen::showStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    m_status->raise();
    // Start-up keeps the event loop busy: painted now or not at all.
    repaint();
}

void TFormSplashScreen::showOtherUpgrade(const QString &holder, bool longWait)
{
    QString text = holder.isEmpty()
                       ? translateText(QStringLiteral("Nie wiadomo, które stanowisko ją "
                                                      "aktualizuje."))
                       : translateText(QStringLiteral("Aktualizuje ją stanowisko %1.")).arg(holder);
    if (longWait)
        text += u'\n'
                + translateText(QStringLiteral("Aktualizacja trwa dłużej niż zwykle. Możesz "
                                               "przestać czekać i zamknąć program; baza danych "
                                               "zostanie przy stanowisku, które ją aktualizuje."));
    if (m_holder->text() != text)
        m_holder->setText(text);
    m_holder->show();
    m_holder->raise();
    // Shown whatever longWait is; that flag only adds the longer text. No click handler is
    // connected in this class, so the code that waits has to connect one through
    // stopWaitingButton().
    m_stopWaiting->show();
    m_stopWaiting->raise();
    repaint();
}

void TFormSplashScreen::showStepProgress(int step, int steps)
{
    // The cast keeps the fraction: 3 of 4 gives 0.75, where integer division would give 0. Zero or
    // negative steps give 0.0 instead of a division.
    m_ui->ProgressBar->setPartial(steps > 0 ? double(step) / steps : 0.0);
    m_ui->ProgressBar->repaint();
}

QString splashStepText(const QString &work, int step, int steps, const QString &name)
{
    // The work and name texts are joined outside the arg calls, so a percent sign followed by a
    // digit in them is left alone. Step 2 of 7 reads "krok 2 z 7: " before the name.
    return work + QStringLiteral("\nkrok %1 z %2: ").arg(step).arg(steps) + name;
}

void stepSplashProgress(TFormSplashScreen *splash)
{
    if (!splash)
        return;
    PieGauge *gauge = splash->progressBar();
    // With the maximum at kStartupSteps, five calls from 0 fill the gauge.
    gauge->addProgress(1);
    gauge->repaint();
}
