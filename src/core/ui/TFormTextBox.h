#pragma once

#include <QDialog>

#include <memory>

class ITextBox;

namespace Ui {
class TFormTextBox;
}

// One line of text or a password, with texts and the acceptance check taken
// from an ITextBox.
class TFormTextBox : public QDialog
{
    Q_OBJECT

public:
    TFormTextBox(QWidget *owner, ITextBox *textBox, const QString &initialText);
    ~TFormTextBox() override;

private:
    void btnOkClick();
    void btnShowClick();

    std::unique_ptr<Ui::TFormTextBox> m_ui;
    ITextBox *m_textBox;
};
