#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFormNewDocument;
}

// Asks what to do with the new documents made from the selected archive rows.
class TFormNewDocument : public QDialog
{
    Q_OBJECT

public:
    TFormNewDocument(QWidget *owner, int selectedRows, bool outputsShown, bool mailShown = true);
    ~TFormNewDocument() override;

    // 6 load, 4 save, 1 save and print, 2 save and PDF, 3 save and e-mail, 7 nothing.
    int resultCode() const { return m_result; }

    // The question for the number of rows.
    static QString question(int selectedRows);

private:
    void btnOKClick();
    void btnAnulujClick();

    std::unique_ptr<Ui::TFormNewDocument> m_ui;
    int m_result = 7;
};
