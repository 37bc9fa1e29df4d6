#pragma once

#include <QDialog>

#include <memory>

class IConfiguration;

namespace Ui {
class TFormGreetings;
}

// What is new in this version of the program.
class TFormGreetings : public QDialog
{
    Q_OBJECT

public:
    TFormGreetings(QWidget *owner, IConfiguration *configuration);
    ~TFormGreetings() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::TFormGreetings> m_ui;
    IConfiguration *m_configuration;
};
