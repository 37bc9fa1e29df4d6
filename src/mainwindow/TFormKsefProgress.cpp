#include "TFormKsefProgress.h"

#include <Converter.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormKsefProgress::TFormKsefProgress(QWidget *owner, const QString &operation)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TFormKsefProgress"));
    setWindowTitle(QStringLiteral("KSeF"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    // The operation is named in the interface's language, as every box of KSeF's work.
    m_operation = new QLabel(translateText(operation), this);
    m_operation->setObjectName(QStringLiteral("lblOperation"));
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("lblCounter"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbProgress"));
    m_bar->setRange(0, 0);
    m_bar->setMinimumWidth(320);
    m_cancel = new QPushButton(translateText(QStringLiteral("Anuluj")), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(m_operation);
    layout->addWidget(m_counter);
    layout->addWidget(m_bar);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_cancel, &QPushButton::clicked, this, &TFormKsefProgress::reject);
}

TFormKsefProgress::~TFormKsefProgress() = default;

void TFormKsefProgress::setProgress(int current, int total)
{
    m_counter->setText(translateText(QStringLiteral("%1 z %2")).arg(current).arg(total));
    // The bar counts the documents done; with one document nothing is done until the end,
    // so it moves as a busy bar instead of standing at 0 %.
    if (total <= 1) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, total);
    m_bar->setValue(current - 1);
}

QString TFormKsefProgress::operationText() const
{
    return m_operation->text();
}

QString TFormKsefProgress::counterText() const
{
    return m_counter->text();
}

void TFormKsefProgress::reject()
{
    // The window stays until the worker has stopped; the document in flight is finished.
    if (m_cancelRequested)
        return;
    m_cancelRequested = true;
    m_cancel->setEnabled(false);
    m_operation->setText(m_operation->text() + QLatin1Char(' ')
                         + translateText(QStringLiteral("(przerywanie)")));
    Q_EMIT cancelRequested();
}
