#pragma once

#include <QDialog>

#include <memory>

class IConfiguration;
class ISupportMail;

namespace Ui {
class TFormAbout;
}

// The about box: product name and version, the maker's web site and contact
// page, and the support ticket.
class TFormAbout : public QDialog
{
    Q_OBJECT

public:
    TFormAbout(QWidget *owner, IConfiguration *configuration, ISupportMail *mail);
    ~TFormAbout() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pageClick();
    void contactClick();
    void ticketClick();

    std::unique_ptr<Ui::TFormAbout> m_ui;
    IConfiguration *m_configuration;
    ISupportMail *m_mail;
};
