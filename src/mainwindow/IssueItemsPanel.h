#pragma once

#include <AdvanceChain.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

class ADocumentItems;
class FakturyPrintSettings;
class IConfiguration;
class IIniFile;
class ILogging;
class ItemsTableModel;
class QMenu;
class TDBGridTav;

namespace Ui {
class TIssueItemsPanel;
}

// What the items and totals of the issue tab need to know of, or do to, the rest of the tab.
// The issue tab implements it; without one the panel treats the document as paid by an
// unnamed form, with no corrected document and no split-payment box.
class IIssueItemsHost
{
public:
    virtual ~IIssueItemsHost() = default;
    // The payment form's text as the tab shows it ("zapłacono przelewem", ...).
    virtual QString paymentFormText() = 0;
    // The item list of the document being corrected; null when there is none.
    virtual ADocumentItems *correctionBaseItems() = 0;
    // True once a customer's split-payment setting was applied or the user changed the box
    // since the last new document: the totals then leave the box alone.
    virtual bool isSplitPaymentChangedByUser() = 0;
    // Ticks or clears "Split payment" as the user's click would.
    virtual void setSplitPaymentTicked(bool ticked) = 0;
    // Shows the page "Podstawa zwolnienia" exactly when needed, ticks "Umieść podstawę na
    // fakturze" when needed (and lets the user change it only when not needed).
    virtual void setExemptionBasisNeeded(bool needed) = 0;
};

// The lower half of the issue tab: the item grid DBGrid_Pozycje over the scratch item table,
// the item buttons, the calculation basis, the number of printed copies, the summary pages
// "Podsumowanie" and "Dane korekty", and the totals chain that follows every change of an
// item. The item list itself belongs to the tab; the panel drives it and shows its figures.
class TIssueItemsPanel : public QWidget
{
    Q_OBJECT

public:
    // The grid columns in order; entries of the column menu carry these numbers.
    enum Column {
        colLp,
        colNazwa,
        colPkwiu,
        colIlosc,
        colJm,
        colNettoJedn,
        colNetto,
        colVat,
        colKwotaVat,
        colBruttoJedn,
        colBrutto,
        colRabat,
        colKlasa,
        colCode,
        colKraj,
        colKodTaryfy,
        colOpis,
        columnCount
    };

    explicit TIssueItemsPanel(QWidget *parent = nullptr);
    ~TIssueItemsPanel() override;

    // Keeps the services (borrowed); touches no database.
    void init(IConfiguration *configuration, IIniFile *iniFile, ILogging *logging,
              FakturyPrintSettings *printSettings);
    void setHost(IIssueItemsHost *host) { m_host = host; }

    // Puts the grid over the data module's item table POZYCJE and loads the unit list; once
    // the database is connected. Returns the grid's model, which the tab's item list
    // (DocumentItemsDB) is built over; null when the data module has no item table.
    ItemsTableModel *initAfterLogin();
    ItemsTableModel *itemsModel() const { return m_model; }
    // The edited item list (not owned); null detaches the panel.
    void setDocumentItems(ADocumentItems *items);
    ADocumentItems *documentItems() const { return m_items; }

    // Posts the edited row and refreshes everything (numbering, stock limits, discounts,
    // exemption page, totals).
    void btnConfirmItemClick();
    void confirmItems();
    // After the data module handled a changed field of the current row.
    void refreshAfterItemChange();
    void showDocumentTotals();
    void refreshPaidAndRemaining();
    void setAmountPaidIn(double amount);
    void setRemainingAmount(double amount);
    void setPreviousAdvancesTotal(double amount);
    // The earlier advances of a final invoice of the older advance family, each in its own
    // currency: what they take off is worked out in the document's currency at its rate each
    // time it is read, an advance in another currency in złoty at its own rate.
    void setPreviousAdvances(const QList<AdvanceChainRow> &advances);
    double previousAdvancesTotal() const;
    // Basis 0 net, 1 gross: the combo, the editable price columns and the list's basis.
    void setCountFrom(int basis);
    // The item-related steps of a new document: the list emptied and not stored, the totals,
    // paid-in, remaining and earlier advances at 0.
    void clearForNewDocument();
    // Shows or hides "Suma poprzednich zaliczek" (advance invoices).
    void setPreviousAdvancesVisible(bool visible);
    // The unit list of the settings tab's "Ustawienia jednostek miary": the check-list dialog,
    // then the new list into the unit column's pick list.
    void btnConfigUnitOfMeasureClick();
    // The unit column's pick list read again from the unit list's file (after a restore).
    void reloadUnitList();

    // The toolbar's "KALKULACJE": the calculator over the edited items; after "Rozbij" the items
    // and totals are refreshed.
    void btnCalculatorClick();

    // Item actions (the buttons and the grid's keys).
    void btnAddItemClick();
    void btnRemoveItemClick();
    void btnMoveUpClick();
    void btnMoveDownClick();

    TDBGridTav *grid() const;
    // The pick lists of the unit ("Miara"), rate ("VAT") and goods-code ("Kod towaru") columns.
    QStringList unitPickList() const { return m_units; }
    void setUnitPickList(const QStringList &units) { m_units = units; }
    static QStringList vatRatePickList();
    static QStringList goodsCodePickList();
    // Texts of the summary fields, as shown.
    QString netTotalText() const;
    QString vatTotalText() const;
    QString grossTotalText() const;
    QString paidInText() const;
    QString remainingText() const;
    QString previousAdvancesText() const;
    QString netDifferenceText() const;
    QString vatDifferenceText() const;
    QString grossDifferenceText() const;
    QMenu *columnMenu() const { return m_columnMenu; }
    QMenu *contextMenu() const { return m_contextMenu; }

Q_SIGNALS:
    // The totals were shown again.
    void totalsChanged();
    // "Nowy": the tab clears itself for a new document.
    void newDocumentRequested();
    // The grid's context menu: add a ware from the catalogue, and the pipeline's buttons.
    void addWareRequested();
    void saveRequested();
    void previewRequested();
    void printRequested();
    void pdfRequested();
    void mailRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cbbCountFromChange();
    void cbbSetPrintCopyChange();
    void edtAmountPaidInExit();
    void DBGrid_PozycjeTitleClick(int column);
    void PopupMenu1Click(QAction *action);
    // Delete outside cell editing, and digits typed into read-only price columns; true when
    // the key was handled.
    bool DBGrid_PozycjeKeyDown(int key);
    void applyExemptionPage();
    // The totals chain; without recompute the per-rate summary is taken as it stands (the grid's
    // model rebuilt it right after the edit).
    void showTotals(bool recompute);
    void setupGrid();
    // Column order, widths and visibility of the grid, as designed and as the user left them.
    void applyColumnLayout();
    void setupMenus();
    bool itemsEditable();
    bool databaseReady() const;
    void setEditHandling(bool on);
    // The row being edited is written into the table (the grid's open editor first).
    void commitPendingEdit();
    // The editor open in a cell of the grid, if any.
    QWidget *openCellEditor() const;
    bool isCorrection();

    std::unique_ptr<Ui::TIssueItemsPanel> m_ui;
    IConfiguration *m_configuration = nullptr;
    IIniFile *m_iniFile = nullptr;
    ILogging *m_logging = nullptr;
    FakturyPrintSettings *m_printSettings = nullptr;
    IIssueItemsHost *m_host = nullptr;
    ItemsTableModel *m_model = nullptr;
    ADocumentItems *m_items = nullptr;
    QMenu *m_contextMenu = nullptr;
    QMenu *m_columnMenu = nullptr;
    QStringList m_units;
    double m_previousPaymentsAmount = 0.0;
    QList<AdvanceChainRow> m_previousAdvances;
    std::array<int, columnCount> m_columnWidths{};
    // The columns in the order the user sees them: designed, or as the user dragged them.
    std::array<int, columnCount> m_columnOrder{};
    bool m_applyingLayout = false;
    int m_savedRow = -1;
    int m_savedColumn = -1;
    int m_savedScroll = 0;
};
