/*
 * Edits a configurable list through a check list box: the IConfigurableList does the filling,
 * saving and adding, and the dialog decides when each happens. Unchecking a row and adding an
 * entry save at once, so Cancel does not take them back; a newly ticked row is saved with the next
 * such step or with OK. The list is borrowed, must not be null and must outlive the dialog.
 */
#include "TFormCheckListBox.h"

#include "IConfigurableList.h"
#include "InputDialogs.h"
#include "ui_TFormCheckListBox.h"

#include <Customcontrolslogic.h>

#include <QSet>

TFormCheckListBox::TFormCheckListBox(QWidget *owner, IConfigurableList *list)
    : QDialog(owner)
    , m_ui(std::make_unique<Ui::TFormCheckListBox>())
    , m_list(list)
{
    m_ui->setupUi(this);
    finishFormLoading(this);
    m_list->fillCheckListBox(m_ui->listBox);
    // Connected after the fill, so a handler the list gave the box runs first.
    connect(m_ui->listBox, &TCheckListBoxTav::OnClickCheck, this,
            &TFormCheckListBox::listBoxClickCheck);
    setWindowTitle(m_list->getCaption());
    m_ui->editNewText->setPlaceholderText(m_list->getCustomEntryHint());
    m_ui->PanelAdd->setVisible(m_list->isCustomEntryAllowed());
    connect(m_ui->btnNewAdd, &QToolButton::clicked, this, &TFormCheckListBox::btnNewAddClick);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TFormCheckListBox::btnOKClick);
    connect(m_ui->btnAnuluj, &QPushButton::clicked, this, &QDialog::reject);
}

TFormCheckListBox::~TFormCheckListBox() = default;

QWidget *TFormCheckListBox::PanelAdd() const
{
    return m_ui->PanelAdd;
}

TCheckListBoxTav *TFormCheckListBox::listBox() const
{
    return m_ui->listBox;
}

void TFormCheckListBox::listBoxClickCheck()
{
    const int row = m_ui->listBox->currentRow();
    if (row < 0 || m_ui->listBox->isChecked(row))
        return;
    m_list->saveFromCheckListBox(m_ui->listBox);
    m_list->addEntry(m_ui->listBox->itemTextAt(row));
    m_list->adjustDialog(this);
}

void TFormCheckListBox::btnNewAddClick()
{
    TCheckListBoxTav *box = m_ui->listBox;
    m_list->saveFromCheckListBox(box);
    // The refill replaces every row and positions may shift, so unchecked rows are remembered by
    // text. With A unchecked and B added, A is cleared again after the refill, while B keeps the
    // mark fillCheckListBox gave it.
    QSet<QString> unchecked;
    for (int row = 0; row < box->count(); ++row) {
        if (!box->isChecked(row))
            unchecked.insert(box->itemTextAt(row));
    }
    m_list->addEntry(m_ui->editNewText->text());
    box->clear();
    m_list->fillCheckListBox(box);
    for (int row = 0; row < box->count(); ++row) {
        if (unchecked.contains(box->itemTextAt(row)))
            box->setChecked(row, false);
    }
    // Saved a second time, because the marks were put back after the first save and the refill.
    m_list->saveFromCheckListBox(box);
    m_list->adjustDialog(this);
}

void TFormCheckListBox::btnOKClick()
{
    m_list->saveFromCheckListBox(m_ui->listBox);
    accept();
}

bool showCheckListBoxDialog(QWidget *owner, IConfigurableList *list)
{
    if (!list)
        return false;
    TFormCheckListBox form(owner, list);
    return form.exec() == QDialog::Accepted;
}
