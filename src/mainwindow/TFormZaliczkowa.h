#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class TIssueTab;

namespace Ui {
class TFormZaliczkowa;
}

// "Faktura zaliczkowa": the open advance invoices of the generation the issue tab's "KSeF"
// switch chooses (FAKTURY_ZAL when ticked, INVOICE_ADVANCE when clear), the details of the one
// selected, and on OK that advance loaded into the issue tab as the base of the continuing or
// final advance. The chosen number goes to the caller's text.
class TFormZaliczkowa : public QDialog
{
    Q_OBJECT

public:
    TFormZaliczkowa(QWidget *owner, TIssueTab *tab, bool pattern, QString &target, bool final);
    ~TFormZaliczkowa() override;

    void FormCreate();
    void FormShow();
    void refresh();
    void cbbOkresZaliczkoweChange();
    void chkFiltrujClick();
    void lstListaFakturClick();
    void lstListaFakturDblClick();
    void btnOkClick();
    void fillAdvanceList();
    void showAdvanceInfo(int entry);
    // The switch's state when OK was pressed (the caller's value until then).
    bool pattern() const { return m_pattern; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool legacyGeneration() const;

    std::unique_ptr<Ui::TFormZaliczkowa> m_ui;
    TIssueTab *m_tab;
    bool m_pattern;
    QString &m_target;
    bool m_shown = false;
};

// The earlier advance as the chooser shows it; empty texts when it is not stored.
struct AdvanceSummary
{
    QString number;
    QString previous;
    int final = 0;
    QDate issueDate;
    QString vendor;
    QString purchaser;
};
AdvanceSummary readAdvanceSummary(bool legacy, const QString &number);
