#pragma once

#include <GusI.h>

#include <QString>

#include <functional>

class IConfiguration;
class IIniFile;
class QComboBox;
class QWidget;

// Fills a country choice with the Polish country names: "POLSKA" first, then the names of
// the country table in alphabetical order (POLSKA once more among them when `polandTwice`),
// and selects "POLSKA".
void fillCountryCombo(QComboBox *combo, bool polandTwice);

// Shows a label's text bold or normal.
void setLabelBold(QWidget *label, bool bold);

// The company-register lookup the editors call. It fills `data` and returns true when the
// user chose to copy what the register found. By default it is the register's search
// window; tests install their own.
using GusLookup
    = std::function<bool(GusI::GusData &data, IConfiguration *configuration, IIniFile *ini)>;
GusLookup setGusLookup(GusLookup lookup);
bool lookUpInGus(GusI::GusData &data, IConfiguration *configuration, IIniFile *ini);
