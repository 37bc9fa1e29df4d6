/*
 * Keeps a small window painted while long work holds the calling thread. showProgressForm installs
 * the cancel handler before showing the form; the caller then calls stepProgressForm as it works
 * and finally closeProgressForm, which destroys it.
 */
#include "TProgressBarForm.h"

#include "InputDialogs.h"
#include "ui_TProgressBarForm.h"

#include <Customcontrolslogic.h>

#include <QCoreApplication>

#include <algorithm>

TProgressBarForm::TProgressBarForm(QWidget *owner, const QString &operation)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_ui(std::make_unique<Ui::TProgressBarForm>())
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    m_ui->lblOperation->setText(operation);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TProgressBarForm::btnCancelClick);
}

TProgressBarForm::~TProgressBarForm() = default;

QString TProgressBarForm::operationText() const
{
    return m_ui->lblOperation->text();
}

void TProgressBarForm::step(int delta)
{
    // The bar runs endlessly; a step is a chance to paint it.
    Q_UNUSED(delta);
    m_ui->ProgressBar->update();
    // Clicks and keys stay queued during a step, but other events such as timers are delivered, so
    // their handlers can run inside the caller's work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressBarForm::setCancelHandler(std::function<void()> handler)
{
    m_cancelHandler = std::move(handler);
    m_ui->btnCancel->setVisible(bool(m_cancelHandler));
    setWindowModality(m_cancelHandler ? Qt::ApplicationModal : Qt::NonModal);
    // The button row makes the window taller; its width stays.
    resize(width(), std::max(height(), sizeHint().height()));
}

void TProgressBarForm::btnCancelClick()
{
    if (m_cancelled || !m_cancelHandler)
        return;
    // Set before the handler runs, so that isCancelled() is already true inside it and a second
    // request returns above.
    m_cancelled = true;
    m_ui->btnCancel->setEnabled(false);
    m_cancelHandler();
}

void TProgressBarForm::reject()
{
    // QDialog::reject is not called, since it would hide the window while the work goes on.
    btnCancelClick();
}

TProgressBarForm *showProgressForm(QWidget *owner, const QString &operation)
{
    return showProgressForm(owner, operation, nullptr);
}

TProgressBarForm *showProgressForm(QWidget *owner, const QString &operation,
                                   std::function<void()> onCancel)
{
    if (!owner)
        return nullptr;
    auto *form = new TProgressBarForm(owner, operation);
    if (onCancel)
        form->setCancelHandler(std::move(onCancel));
    form->show();
    // Paints at once, without waiting for an event loop.
    form->repaint();
    return form;
}

void stepProgressForm(TProgressBarForm *form, int delta)
{
    if (form)
        form->step(delta);
}

void closeProgressForm(TProgressBarForm *form)
{
    if (!form)
        return;
    form->hide();
    // Deleted immediately, so the caller's pointer must not be used afterwards.
    delete form;
}
