#pragma once

class QComboBox;

// The printers installed on this computer, as the print system (CUPS) lists them.
class LocalPrinters
{
public:
    // Clears the combo, appends every printer name in the system's order and
    // selects the first. A listing error is logged ("load " and its message);
    // the names read so far stay.
    static void load(QComboBox *comboBox);
};
