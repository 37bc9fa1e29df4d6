#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of a KSeF send or status refresh: the operation, "n z m", a bar and
// Cancel. It stays painted while the worker waits on KSeF; Cancel asks the worker to stop
// after the document in flight.
class TFormKsefProgress : public QDialog
{
    Q_OBJECT
public:
    TFormKsefProgress(QWidget *owner, const QString &operation);
    ~TFormKsefProgress() override;

    void setProgress(int current, int total);
    QString operationText() const;
    QString counterText() const;
    bool isCancelRequested() const { return m_cancelRequested; }

Q_SIGNALS:
    void cancelRequested();

protected:
    void reject() override;

private:
    QLabel *m_operation = nullptr;
    QLabel *m_counter = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    bool m_cancelRequested = false;
};
