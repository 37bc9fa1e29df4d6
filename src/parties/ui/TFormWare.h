#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class Ware;
namespace Ui {
class TFormWare;
}

// What the goods editor needs from the program around it: the settings folder of the VAT
// rate and unit lists, the captions the print settings give the unit and PKWiU columns,
// and the warranty card (a window of the workshop, above this library).
struct WareDialogServices
{
    QString settingsFolder;
    QString unitCaption = QStringLiteral("Miara");
    QString pkwiuCaption = QStringLiteral("PKWiU");
    std::function<void(QWidget *owner, const QString &wareName)> showWarrantyCard;
};

// Creates, edits or clones one ware or service, or a collective package of another ware.
class TFormWare : public QDialog
{
    Q_OBJECT
public:
    // `ident` receives the ident of the saved ware; `basis` 1 gross, else net.
    TFormWare(QWidget *owner, const WareDialogServices &services, int basis, QString &ident);
    ~TFormWare() override;

    bool loadWare(const QString &ident);
    bool loadAsClone(const QString &ident);
    void arrangePanels();
    void recalculatePrice();

    void rgTypeClick();
    void chkStockClick();
    void cbbContentExit();
    void basisClick(int basis);
    void btnOkClick();
    void btnWarrantyClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool isPackage() const;

    std::unique_ptr<Ui::TFormWare> m_ui;
    WareDialogServices m_services;
    int m_basis;
    QString &m_ident;
    std::unique_ptr<Ware> m_ware;
    // The content ware's unit prices, kept apart from the price boxes, so a package's
    // price is always units x unit price however often OK is pressed.
    double m_contentNet = 0.0;
    double m_contentGross = 0.0;
    bool m_contentChosen = false;
};

// Each shows the editor modally; true when a ware was saved, `ident` then holding its ident.
bool showNewWareDialog(QWidget *owner, const WareDialogServices &services, int basis,
                       QString &ident);
// False without showing anything when the ware does not exist.
bool showEditWareDialog(QWidget *owner, const WareDialogServices &services, int basis,
                        QString &ident);
bool showCloneWareDialog(QWidget *owner, const WareDialogServices &services, int basis,
                         QString &ident);
