#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class IJpkDocument;
class ILogging;

// The structures of the generator dialog, by their item index.
enum JpkStructure { JpkStructureVat = 0, JpkStructureFa = 1, JpkStructureV7M = 2, JpkStructureV7K = 3 };

// The writer variant and the file's base name chosen in the dialog.
struct JpkVariantChoice
{
    unsigned variant = 0;
    QString baseName;
    bool operator==(const JpkVariantChoice &) const = default;
};

// The variant for a structure, the year and month texts of the V7 period ("Styczeń" is
// January; a year that is no number counts as 0) and the V7 purpose index 0 to 3. No choice
// for a V7 structure without a purpose in 0 to 3, or for an unknown structure.
std::optional<JpkVariantChoice> chooseJpkVariant(int structure, const QString &yearText,
                                                 const QString &monthText, int v7Purpose);

// What a variant makes: the file kind and, for JPK_V7, the generation (1, 2 for 2022, 3 for
// 2026), monthly or quarterly, the CelZlozenia text and whether the declaration and the
// register are written.
struct JpkVariantSpec
{
    enum Kind { None, Fa4, Vat3, V7 } kind = None;
    int generation = 0;
    bool monthly = true;
    QString purpose;
    bool withDeclaration = false;
    bool withRegister = false;
    bool operator==(const JpkVariantSpec &) const = default;
};
// The factory's table; a quarterly first filing carries the declaration only when the
// period's first month ends a quarter.
JpkVariantSpec describeJpkVariant(unsigned variant, const QDate &dateFrom);

// A new writer for the variant, owned by the caller; null for a variant outside 0 to 25.
std::unique_ptr<IJpkDocument> newJpkDocument(unsigned variant, const QDateTime &dateFrom,
                                             const QDateTime &dateTo, const QString &purpose,
                                             ILogging *logger, bool bfkForOff);
