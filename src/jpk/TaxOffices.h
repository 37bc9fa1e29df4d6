#pragma once

#include <ReleaseDeleter.h>

#include <QString>

#include <map>
#include <vector>

class QComboBox;

// One office of the built-in table: its four-digit code and its name in capitals.
struct TaxOfficeEntry
{
    const char *code;
    const char *name;
};

// The 400 offices in code order (UTF-8 texts).
const std::vector<TaxOfficeEntry> &taxOfficeEntries();

// The table of tax offices behind the JPK dialog's choice of KodUrzedu: names listed into a
// combo box, filtered by the beginning of the code, and a name turned back into its code.
class ITaxOffices
{
public:
    virtual void release() = 0;
    // Refills the combo with the names whose code begins with a filter of one to four
    // characters (every name for any other filter), keeping the chosen name when it is still
    // listed (letter case ignored) and otherwise choosing the first listed name.
    virtual void fillComboBox(QComboBox *combo, const QString &filter) = 0;
    // The code of the name (exact comparison); "0000" when no office has that name.
    virtual QString findCodeByName(const QString &name) = 0;

protected:
    ~ITaxOffices() = default;
};

class TaxOffices final : public ITaxOffices
{
public:
    TaxOffices();
    void release() override;
    void fillComboBox(QComboBox *combo, const QString &filter) override;
    QString findCodeByName(const QString &name) override;

private:
    ~TaxOffices() = default;
    void loadOffices();

    std::map<QString, QString> m_offices;
};

// A new, filled table; the caller ends it with release().
ReleasePtr<ITaxOffices> newTaxOffices();

// True when the code is one of the table's 400 codes.
bool isKnownTaxOfficeCode(const QString &code);
