#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

class DocumentItemsDB;
class FakturyPrintSettings;
class IIniFile;
class IMainDocument;
class ISettings;
namespace Ui {
class TFormGoodsDelivery;
}

// "Specyfikacja towarowa": a goods-issue note for the items of one stored sales document. The
// user chooses the items (those not yet issued first), the heading, the date, prices and an
// additional text; after a note printed or saved as PDF the chosen items are marked issued in
// the stored document.
class TFormGoodsDelivery : public QDialog
{
    Q_OBJECT

public:
    // The document, the print settings, the settings and the ini store stay the caller's.
    TFormGoodsDelivery(QWidget *owner, IMainDocument *document, FakturyPrintSettings *printSettings,
                       ISettings *settings, IIniFile *ini);
    ~TFormGoodsDelivery() override;

    // Ticks (1) or unticks (0) every listed item.
    void markAllItems(std::int16_t flag);
    // Prints the note of the ticked items in mode 0 preview, 1 print or 2 PDF; after a print
    // or PDF that succeeded the items are marked issued. False when nothing was output or
    // the marks could not be written (told).
    bool output(int mode);
    // Marks the ticked items issued in the stored document, by their own line numbers, in
    // one transaction; false (message 65 with the reason, nothing marked) when refused.
    bool saveIssuedItems();

    void btnPodgladClick();
    void btnDrukujClick();
    void btnPDFClick();
    void btnZaznaczClick();
    void btnOdznaczClick();
    void btnPokazTowaryClick();
    void checkBoxUwagiClick();

    // The listed items, as the grid shows them: running number, the item's line number in
    // the stored document, and whether it is ticked.
    struct Row
    {
        int lp = 0;
        int storedLine = 0;
        bool ticked = false;
    };
    QList<Row> rows() const;
    // Ticks or unticks the listed item of the running number (1..n).
    void setTicked(int lp, bool ticked);

protected:
    void done(int result) override;

private:
    // Copies the document's items into the list: filter 0 all, 2 those not yet issued;
    // then ticks every listed item and refreshes the grid.
    void copyItems(int filter);
    void fillGrid();
    void FormClose();

    std::unique_ptr<Ui::TFormGoodsDelivery> m_ui;
    IMainDocument *m_document;
    FakturyPrintSettings *m_printSettings;
    ISettings *m_settings;
    IIniFile *m_ini;
    DocumentItemsDB *m_items = nullptr;
    // The line number in the stored document of each listed item, by running number - 1.
    QList<std::int16_t> m_storedLines;
    bool m_closed = false;
    bool m_filling = false;
};

// "WZ": the goods-issue dialog over the loaded document, modally.
void showGoodsDeliveryForm(QWidget *owner, IIniFile *ini, ISettings *settings,
                           FakturyPrintSettings *printSettings, IMainDocument *document);
