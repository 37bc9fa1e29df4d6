/*
 * Checks the table of tax offices against two official schema files, then the object
 * newTaxOffices() returns, which looks up a code by name and fills a combo box by code prefix. The
 * schema comparison goes through maps keyed by code, so the order of the rows plays no part in it.
 * The other two tests rest on the same figures: the counts expected of the filters 02 and 14 are
 * those of the provinces.
 */
#include <TaxOffices.h>
#include <XsdValidator.h>

#include <QComboBox>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Code and name of every KodUrzedu value of an official schema file.
QMap<QString, QString> enumeration(const QString &schemaFile)
{
    QFile file(schemaPath(schemaFile));
    // The function returns a value, so a fatal ASSERT cannot be used here; a file that does not
    // open yields an empty map, and the caller's comparison fails too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << schemaFile.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    // Only four-digit values directly followed by their documentation match; other enumerations in
    // the file are passed over.
    static const QRegularExpression value(
        QStringLiteral("<xsd:enumeration value=\"(\\d{4})\">\\s*<xsd:annotation>\\s*"
                       "<xsd:documentation>([^<]*)</xsd:documentation>"));
    QMap<QString, QString> offices;
    for (auto it = value.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        offices.insert(match.captured(1), match.captured(2).trimmed().toUpper());
    }
    return offices;
}

QStringList items(const QComboBox &combo)
{
    QStringList list;
    for (int i = 0; i < combo.count(); ++i)
        list << combo.itemText(i);
    return list;
}

} // namespace

TEST(TaxOffices, TheTableIsTheSchemasEnumerationOfOffices)
{
    QMap<QString, QString> table;
    for (const TaxOfficeEntry &entry : taxOfficeEntries())
        table.insert(QString::fromLatin1(entry.code), QString::fromUtf8(entry.name));
    // Counted after insertion into the map, so a code entered twice counts once.
    EXPECT_EQ(table.size(), 400);
    EXPECT_EQ(table, enumeration(QStringLiteral("jpk_v7m_3/KodyUrzedowSkarbowych_v8-0E.xsd")));
    EXPECT_EQ(table, enumeration(QStringLiteral("jpk_fa_4/KodyUrzedowSkarbowych_v5-0E.xsd")));

    // The first two digits of a code are the key; the sixteen counts add up to 400.
    const QMap<QString, int> perProvince{{"02", 34}, {"04", 23}, {"06", 22}, {"08", 14},
                                         {"10", 29}, {"12", 28}, {"14", 51}, {"16", 13},
                                         {"18", 23}, {"20", 15}, {"22", 21}, {"24", 37},
                                         {"26", 15}, {"28", 16}, {"30", 39}, {"32", 20}};
    QMap<QString, int> counted;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        ++counted[it.key().left(2)];
    EXPECT_EQ(counted, perProvince);
    // QMap keeps its keys sorted, so these are the lowest and highest codes.
    EXPECT_EQ(table.firstKey(), QStringLiteral("0202"));
    EXPECT_EQ(table.lastKey(), QStringLiteral("3271"));
    EXPECT_EQ(table.value("1435"), QStringLiteral("PIERWSZY URZĄD SKARBOWY WARSZAWA-ŚRÓDMIEŚCIE"));
    EXPECT_EQ(table.value("2472"), QStringLiteral("DRUGI ŚLĄSKI URZĄD SKARBOWY W BIELSKU-BIAŁEJ"));
}

TEST(TaxOffices, FindsTheCodeOfAnExactNameOnly)
{
    auto offices = newTaxOffices();
    // A difference in case, a trailing space or an empty name gives 0000.
    const struct
    {
        const char *name;
        const char *code;
    } cases[] = {
        {"URZĄD SKARBOWY W BOLESŁAWCU", "0202"},
        {"ZACHODNIOPOMORSKI URZĄD SKARBOWY W SZCZECINIE", "3271"},
        {"TRZECI MAZOWIECKI URZĄD SKARBOWY W RADOMIU", "1473"},
        {"urząd skarbowy w bolesławcu", "0000"},
        {"URZĄD SKARBOWY W BOLESŁAWCU ", "0000"},
        {"", "0000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(offices->findCodeByName(QString::fromUtf8(c.name)), QLatin1String(c.code))
            << c.name;
}

TEST(TaxOffices, TheFilterListsTheOfficesWhoseCodeBeginsWithIt)
{
    auto offices = newTaxOffices();
    // A shown office stays chosen while the filter still lists it, otherwise the first one listed
    // is chosen: Głogów survives 02 but not 14. The five-digit 12345 lists all 400, as the empty
    // filter does, while 9 leaves nothing.
    const struct
    {
        const char *shown; // the combo's text before
        const char *filter;
        int count;
        const char *chosen; // the combo's text after
    } cases[] = {
        {"", "", 400, "URZĄD SKARBOWY W BOLESŁAWCU"},
        {"", "14", 51, "URZĄD SKARBOWY W BIAŁOBRZEGACH"},
        {"", "1471", 1, "PIERWSZY MAZOWIECKI URZĄD SKARBOWY W WARSZAWIE"},
        {"", "9", 0, ""},
        {"", "12345", 400, "URZĄD SKARBOWY W BOLESŁAWCU"},
        {"URZĄD SKARBOWY W GŁOGOWIE", "02", 34, "URZĄD SKARBOWY W GŁOGOWIE"},
        {"URZĄD SKARBOWY W GŁOGOWIE", "14", 51, "URZĄD SKARBOWY W BIAŁOBRZEGACH"},
        {"URZĄD SKARBOWY W GŁOGOWIE", "", 400, "URZĄD SKARBOWY W GŁOGOWIE"},
    };
    for (const auto &c : cases) {
        QComboBox combo;
        offices->fillComboBox(&combo, QString());
        // An empty name is not found, and the resulting index -1 clears the selection.
        combo.setCurrentIndex(combo.findText(QString::fromUtf8(c.shown)));
        // Refills the same combo, so items left from the first call would show in the count.
        offices->fillComboBox(&combo, QString::fromLatin1(c.filter));
        EXPECT_EQ(combo.count(), c.count) << c.filter;
        EXPECT_EQ(combo.currentText(), QString::fromUtf8(c.chosen)) << c.filter;
    }
    QComboBox combo;
    offices->fillComboBox(&combo, QStringLiteral("14"));
    const QStringList listed = items(combo);
    EXPECT_EQ(listed.first(), QStringLiteral("URZĄD SKARBOWY W BIAŁOBRZEGACH"));
    EXPECT_EQ(listed.last(), QStringLiteral("TRZECI MAZOWIECKI URZĄD SKARBOWY W RADOMIU"));
}
