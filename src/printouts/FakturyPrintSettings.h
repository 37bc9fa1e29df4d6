#pragma once

#include "CommonPrintSettings.h"

class IIniFile;

// The print options of document printouts on top of the common ones: footer,
// column captions and the switches that add or drop parts of a printout. One
// object per process, made at start-up; the settings tab pushes its controls'
// values in, and a change counts from the next output.
class FakturyPrintSettings : public CommonPrintSettings
{
public:
    explicit FakturyPrintSettings(IIniFile *iniFile);

    // The ini store the options are kept in (not owned).
    IIniFile *iniFile() const { return m_iniFile; }

    void setFooterText(const QString &text) { m_footerText = text; }
    // The stored footer while the footer is switched on, else the empty text.
    QString getFooterText() const { return m_printFooter ? m_footerText : QString(); }
    void setPrintFooter(bool on) { m_printFooter = on; }
    void setUnitColumnCaption(const QString &caption) { m_unitCaption = caption; }
    QString getUnitColumnCaption() const { return m_unitCaption; }
    void setPkwiuColumnCaption(const QString &caption) { m_pkwiuCaption = caption; }
    QString getPkwiuColumnCaption() const { return m_pkwiuCaption; }
    void setMirroredHeader(bool on) { m_mirroredHeader = on; }
    bool isMirroredHeader() const { return m_mirroredHeader; }
    void setPrintSwift(bool on) { m_printSwift = on; }
    bool isPrintSwift() const { return m_printSwift; }
    void setPrintWareDescription(bool on) { m_printWareDescription = on; }
    bool isPrintWareDescription() const { return m_printWareDescription; }
    void setPrintExtraNetGross(bool on) { m_printExtraNetGross = on; }
    bool isPrintExtraNetGross() const { return m_printExtraNetGross; }
    void setPrintNetBeforeDiscount(bool on) { m_printNetBeforeDiscount = on; }
    bool isPrintNetBeforeDiscount() const { return m_printNetBeforeDiscount; }
    void setPrintBalance(bool on) { m_printBalance = on; }
    bool isPrintBalance() const { return m_printBalance; }
    void setPrintPaidField(bool on) { m_printPaidField = on; }
    bool isPrintPaidField() const { return m_printPaidField; }
    void setDeliveryMonthOnly(bool on) { m_deliveryMonthOnly = on; }
    bool isDeliveryMonthOnly() const { return m_deliveryMonthOnly; }
    void setPrintPaidAndLeft(bool on) { m_printPaidAndLeft = on; }
    bool isPrintPaidAndLeft() const { return m_printPaidAndLeft; }
    void setPrintReverseChargeNote(bool on) { m_printReverseChargeNote = on; }
    bool isPrintReverseChargeNote() const { return m_printReverseChargeNote; }
    void setPrintDateAtPaymentTerm(bool on) { m_printDateAtPaymentTerm = on; }
    bool isPrintDateAtPaymentTerm() const { return m_printDateAtPaymentTerm; }
    void setAutoSplitPayment(bool on) { m_autoSplitPayment = on; }
    bool isAutoSplitPayment() const { return m_autoSplitPayment; }
    void setWareCodeInsteadOfPkwiu(bool on) { m_wareCodeInsteadOfPkwiu = on; }
    bool isWareCodeInsteadOfPkwiu() const { return m_wareCodeInsteadOfPkwiu; }

private:
    IIniFile *m_iniFile;
    QString m_footerText;
    QString m_unitCaption = QStringLiteral("Miara");
    QString m_pkwiuCaption = QStringLiteral("PKWiU");
    bool m_printFooter = false;
    bool m_mirroredHeader = false;
    bool m_printSwift = false;
    bool m_printWareDescription = false;
    bool m_printExtraNetGross = false;
    bool m_printNetBeforeDiscount = false;
    bool m_printBalance = false;
    bool m_printPaidField = true;
    bool m_deliveryMonthOnly = false;
    bool m_printPaidAndLeft = false;
    bool m_printReverseChargeNote = false;
    bool m_printDateAtPaymentTerm = false;
    bool m_autoSplitPayment = false;
    bool m_wareCodeInsteadOfPkwiu = false;
};

// The process's print settings; null before start-up made them and after shutdown.
FakturyPrintSettings *currentPrintSettings();
// Called by start-up and shutdown; the caller owns the object.
void setCurrentPrintSettings(FakturyPrintSettings *settings);
