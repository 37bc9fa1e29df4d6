#pragma once

#include <QDialog>

#include <memory>

class DatasetModel;
class FakturyPrintSettings;
namespace Ui {
class TFormAccountingNoteArchive;
}

// "Archiwum: noty księgowe": the stored accounting notes, newest first; orders, deletes
// (rewinding the kind-17 numbering in the same transaction), edits and outputs them.
class TFormAccountingNoteArchive : public QDialog
{
    Q_OBJECT

public:
    TFormAccountingNoteArchive(QWidget *owner, FakturyPrintSettings *printSettings);
    ~TFormAccountingNoteArchive() override;

    void FormShow();
    void dbgridNotyTitleClick(int column);
    void btnDeleteClick();
    void btnEdytujClick();
    void btnPodgladClick();
    void btnDrukujClick();
    void btnPDFClick();
    void btnRefreshNabycowClick();
    void outputSelected(int mode);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString currentNumber() const;

    std::unique_ptr<Ui::TFormAccountingNoteArchive> m_ui;
    FakturyPrintSettings *m_printSettings;
    DatasetModel *m_model = nullptr;
    bool m_shown = false;
};

void showAccountingNoteArchive(QWidget *owner, FakturyPrintSettings *printSettings);
