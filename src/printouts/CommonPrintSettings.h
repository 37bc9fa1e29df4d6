#pragma once

#include <QString>

class IIniFile;

// What every printout consults: printer, copies, PDF folder and automatic PDF,
// the top margin for letterhead paper, the font size of item tables and
// whether the product credit in the footer is hidden.
class CommonPrintSettings
{
public:
    // With an ini store, the footer-hidden flag is read once from
    // "Moduls"/"HideFooter" (default false); without one every value is its default.
    explicit CommonPrintSettings(IIniFile *iniFile);

    void setPrinterName(const QString &name) { m_printerName = name; }
    QString getPrinterName() const { return m_printerName; }
    void setPdfFolder(const QString &folder) { m_pdfFolder = folder; }
    QString getPdfFolder() const { return m_pdfFolder; }
    // The margin is 10 mm on plain paper; on letterhead it is the value given in
    // centimetres, turned into millimetres.
    void setTopMargin(float centimetres, bool letterhead);
    // Millimetres.
    float getTopMargin() const { return m_topMargin; }
    void setCopies(int copies) { m_copies = copies; }
    int getCopies() const { return m_copies; }
    void setFontSize(int points) { m_fontSize = points; }
    int getFontSize() const { return m_fontSize; }
    void setAutoSavePdf(bool on) { m_autoSavePdf = on; }
    bool isAutoSavePdf() const { return m_autoSavePdf; }
    bool isFooterHidden() const { return m_footerHidden; }

private:
    QString m_printerName;
    QString m_pdfFolder;
    float m_topMargin = 10.0f;
    int m_copies = 1;
    int m_fontSize = 9;
    bool m_autoSavePdf = false;
    bool m_footerHidden = false;
};
