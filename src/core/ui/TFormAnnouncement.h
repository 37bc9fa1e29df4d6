#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormAnnouncement;
}

// A one-time notice with the choice not to see it again. It closes with OK only
// when that choice was ticked.
class TFormAnnouncement : public QDialog
{
    Q_OBJECT

public:
    TFormAnnouncement(QWidget *owner, const QString &text, int height);
    ~TFormAnnouncement() override;

    bool dontShowAgain() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnOKClick();

    std::unique_ptr<Ui::TFormAnnouncement> m_ui;
};
