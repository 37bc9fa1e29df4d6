/*
 * Refills a combo box with the printer names Qt reports and selects the first; a null combo is
 * ignored, and with no printers nothing is selected.
 */
#include "LocalPrinters.h"

#include <ILogging.h>

#include <QComboBox>
#include <QPrinterInfo>

#include <exception>

void LocalPrinters::load(QComboBox *comboBox)
{
    if (!comboBox)
        return;
    comboBox->clear();
    try {
        const QStringList names = QPrinterInfo::availablePrinterNames();
        for (const QString &name : names)
            comboBox->addItem(name);
    } catch (const std::exception &e) {
        getLogging()->error(QStringLiteral("load ") + QString::fromLocal8Bit(e.what()));
    }
    if (comboBox->count() > 0)
        comboBox->setCurrentIndex(0);
}
