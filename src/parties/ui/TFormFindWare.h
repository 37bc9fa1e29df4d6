#pragma once

#include "TFormWare.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class SearchResults;
namespace Ui {
class TFormFindWare;
}

// The document whose item list the goods search fills; the item list lives above this
// library, so the caller hands over what the dialog needs of it.
struct WareItemsTarget
{
    // 0 net, 1 gross.
    int calculationBasis = 0;
    // Whether the document's kind lets its items change.
    std::function<bool()> itemsEditable;
    // Adds one line item of the ware of that ident.
    std::function<void(const QString &ident)> addWare;
};

// Lists the goods catalogue filtered as the user types and loads the chosen wares as line
// items into the document being edited.
class TFormFindWare : public QDialog
{
    Q_OBJECT
public:
    TFormFindWare(QWidget *owner, const WareDialogServices &services, WareItemsTarget target);
    ~TFormFindWare() override;

    void refreshResults();
    void flushPendingSearch();
    QString statusText() const;

    void FormShow();
    void edtFindKeyUp();
    void btnRefreshClick();
    void btnLoadClick();
    void btnEditClick();
    void btnCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void writeStatus(int count);

    std::unique_ptr<Ui::TFormFindWare> m_ui;
    WareDialogServices m_services;
    WareItemsTarget m_target;
    SearchResults *m_results;
    bool m_edited = false;
};

// True when a ware was edited from the dialog (the caller then refreshes its lists).
bool showFindWareDialog(QWidget *owner, const WareDialogServices &services, WareItemsTarget target);
