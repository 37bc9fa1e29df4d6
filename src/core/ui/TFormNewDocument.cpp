/*
 * Asks what to do with new documents and returns the answer as a number. The caller reads
 * resultCode rather than the dialog's own result, because OK without a chosen option still
 * accepts; the code starts at 7, so closing the window without a button also means nothing is to
 * be done.
 */
#include "TFormNewDocument.h"

#include "InputDialogs.h"
#include "ui_TFormNewDocument.h"

#include <Customcontrolslogic.h>

#include <QRadioButton>

TFormNewDocument::TFormNewDocument(QWidget *owner, int selectedRows, bool outputsShown,
                                   bool mailShown)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormNewDocument>())
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    m_ui->lblPytanie->setText(question(selectedRows));
    if (!outputsShown) {
        // Items 2 to 4 are the ones with codes 1, 2 and 3 in btnOKClick: print, PDF and e-mail.
        for (int item = 2; item <= 4; ++item)
            m_ui->rgOptions->button(item)->setVisible(false);
    }
    // Sending by e-mail is offered only where the program can send.
    if (!mailShown)
        m_ui->rgOptions->button(4)->setVisible(false);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TFormNewDocument::btnOKClick);
    connect(m_ui->btnAnuluj, &QPushButton::clicked, this, &TFormNewDocument::btnAnulujClick);
}

TFormNewDocument::~TFormNewDocument() = default;

// The Polish wording changes with the number: 1 gives "nowy dokument" without a figure, 3 gives "3
// nowe dokumenty" and 5 gives "5 nowych dokumentów".
QString TFormNewDocument::question(int selectedRows)
{
    QString text = QStringLiteral("Czy wystawić ");
    if (selectedRows == 1)
        text += QStringLiteral("nowy dokument \ndla wybranej pozycji ?");
    else if (selectedRows >= 2 && selectedRows <= 4)
        text += QString::number(selectedRows)
                + QStringLiteral(" nowe dokumenty \ndla wybranych pozycji ?");
    else
        text += QString::number(selectedRows)
                + QStringLiteral(" nowych dokumentów \ndla wybranych pozycji ?");
    return text;
}

void TFormNewDocument::btnOKClick()
{
    // Indexed by the option's position: the third option, item 2, gives 1. Reordering the options
    // on the form requires the same change here.
    static const int codes[] = {6, 4, 1, 2, 3};
    const int item = m_ui->rgOptions->ItemIndex();
    m_result = item >= 0 && item < 5 ? codes[item] : 7;
    accept();
}

void TFormNewDocument::btnAnulujClick()
{
    m_result = 7;
    reject();
}

int showNewDocumentDialog(QWidget *owner, int selectedRows, bool outputsShown, bool mailShown)
{
    TFormNewDocument form(owner, selectedRows, outputsShown, mailShown);
    form.exec();
    return form.resultCode();
}
