#pragma once

#include <QDialog>

#include <memory>

class IMemoBox;

namespace Ui {
class TFormMemoBox;
}

// The note of a list row. "Skasuj" saves an empty note; closing cancels.
class TFormMemoBox : public QDialog
{
    Q_OBJECT

public:
    TFormMemoBox(QWidget *owner, IMemoBox *memoBox);
    ~TFormMemoBox() override;

private:
    void btnOkClick();
    void btnDeleteClick();

    std::unique_ptr<Ui::TFormMemoBox> m_ui;
    IMemoBox *m_memoBox;
};
