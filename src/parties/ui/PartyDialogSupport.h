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

// What an editor has to tell about the tax number typed for a party of the chosen country
// (the Polish country name of the country-code choice).
enum class NipVerdict {
    Acceptable,    // empty, a valid Polish NIP, or a party outside Poland
    ForeignNumber, // Poland chosen, but the number carries another country's prefix
    WrongNumber    // Poland chosen and a Polish number whose digits cannot be a NIP
};
NipVerdict judgeNip(const QString &nipText, const QString &countryName);

// Tells that the NIP is wrong, naming the number and why, and asks whether to save the party
// (`partyWord`: "nabywcę", "sprzedawcę") with it all the same. True only for Yes.
bool confirmWrongNip(const QString &nipText, const QString &partyWord);

// Shows a label's text bold or normal.
void setLabelBold(QWidget *label, bool bold);

// The company-register lookup the editors call. It fills `data` and returns true when the
// user chose to copy what the register found. By default it is the register's search
// window; tests install their own.
using GusLookup
    = std::function<bool(GusI::GusData &data, IConfiguration *configuration, IIniFile *ini)>;
GusLookup setGusLookup(GusLookup lookup);
bool lookUpInGus(GusI::GusData &data, IConfiguration *configuration, IIniFile *ini);
