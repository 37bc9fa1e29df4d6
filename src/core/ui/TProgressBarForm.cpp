#include "TProgressBarForm.h"

#include "InputDialogs.h"
#include "ui_TProgressBarForm.h"

#include <Customcontrolslogic.h>

#include <QCoreApplication>

TProgressBarForm::TProgressBarForm(QWidget *owner, const QString &operation)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , m_ui(std::make_unique<Ui::TProgressBarForm>())
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    m_ui->lblOperation->setText(operation);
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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TProgressBarForm *showProgressForm(QWidget *owner, const QString &operation)
{
    if (!owner)
        return nullptr;
    auto *form = new TProgressBarForm(owner, operation);
    form->show();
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
    delete form;
}
