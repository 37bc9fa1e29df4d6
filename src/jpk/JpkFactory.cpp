/*
 * Turns the dialog's choice into a number and that number into a writer object. chooseJpkVariant
 * packs structure, period and purpose into one unsigned value, describeJpkVariant unpacks it, and
 * newJpkDocument builds the matching class from the result. The packing and unpacking arithmetic
 * must change together, since only the number carries the choice from one to the other. No state
 * is kept between calls.
 */
#include "JpkFactory.h"

#include "JpkFa4.h"
#include "JpkVat.h"
#include "JpkVat2.h"

std::optional<JpkVariantChoice> chooseJpkVariant(int structure, const QString &yearText,
                                                 const QString &monthText, int v7Purpose)
{
    if (structure == JpkStructureVat)
        return JpkVariantChoice{1, QStringLiteral("jpk_vat")};
    if (structure == JpkStructureFa)
        return JpkVariantChoice{0, QStringLiteral("jpk_fa")};
    if (structure != JpkStructureV7M && structure != JpkStructureV7K)
        return std::nullopt;
    if (v7Purpose < 0 || v7Purpose > 3)
        return std::nullopt;
    bool ok = false;
    int year = yearText.trimmed().toInt(&ok);
    if (!ok)
        year = 0;
    const bool january = monthText == QStringLiteral("Styczeń");
    const bool monthly = structure == JpkStructureV7M;
    unsigned group;
    // Each group starts a block of four consecutive variants, one per purpose index. A quarterly
    // file for January 2026 with purpose 1 gives 14 + 1 = 15; the same for February 2026 gives 22
    // + 1 = 23.
    if (year <= 2021)
        group = monthly ? 2 : 6;
    else if (year <= 2025 || (year == 2026 && january))
        group = monthly ? 10 : 14;
    else
        group = monthly ? 18 : 22;
    return JpkVariantChoice{group + unsigned(v7Purpose),
                            monthly ? QStringLiteral("jpk_vat7m") : QStringLiteral("jpk_vat7k")};
}

JpkVariantSpec describeJpkVariant(unsigned variant, const QDate &dateFrom)
{
    JpkVariantSpec spec;
    // Variants 0 and 1 have to be handled before the subtraction further down, where unsigned
    // arithmetic would wrap them to huge values.
    if (variant == 0) {
        spec.kind = JpkVariantSpec::Fa4;
        return spec;
    }
    if (variant == 1) {
        spec.kind = JpkVariantSpec::Vat3;
        return spec;
    }
    if (variant > 25)
        return spec;
    // Variant 15 gives 13 / 4 = group 3 and offset 1: generation 3 / 2 + 1 = 2, quarterly because
    // 3 is odd, purpose "2", declaration only.
    const unsigned group = (variant - 2) / 4; // 0..5: M1 K1 M2 K2 M3 K3
    const unsigned offset = (variant - 2) % 4;
    spec.kind = JpkVariantSpec::V7;
    spec.generation = int(group / 2) + 1;
    spec.monthly = group % 2 == 0;
    spec.purpose = offset == 0 ? QStringLiteral("1") : QStringLiteral("2");
    // Matters only for offset 0: a quarterly file starting in March has 3 % 3 = 0 and gets the
    // declaration, one starting in January gets the register alone.
    const bool quarterEnd = dateFrom.month() % 3 == 0;
    switch (offset) {
    case 0:
        spec.withDeclaration = spec.monthly || quarterEnd;
        spec.withRegister = true;
        break;
    case 1:
        spec.withDeclaration = true;
        spec.withRegister = false;
        break;
    case 2:
        spec.withDeclaration = false;
        spec.withRegister = true;
        break;
    default:
        spec.withDeclaration = true;
        spec.withRegister = true;
        break;
    }
    return spec;
}

std::unique_ptr<IJpkDocument> newJpkDocument(unsigned variant, const QDateTime &dateFrom,
                                             const QDateTime &dateTo, const QString &purpose,
                                             ILogging *logger, bool bfkForOff)
{
    // The purpose argument reaches only the JpkVat writer; the V7 writers take theirs from the
    // spec.
    const JpkVariantSpec spec = describeJpkVariant(variant, dateFrom.date());
    switch (spec.kind) {
    case JpkVariantSpec::Fa4:
        return std::make_unique<JpkFa4>(dateFrom, dateTo, logger);
    case JpkVariantSpec::Vat3:
        return std::make_unique<JpkVat>(dateFrom, dateTo, purpose, logger);
    case JpkVariantSpec::V7: {
        const QString &p = spec.purpose;
        const bool d = spec.withDeclaration;
        const bool r = spec.withRegister;
        // Doubling the generation leaves the low bit for the period type: generation 2 quarterly
        // is 2 * 2 + 1 = 5. The default branch takes 7, generation 3 quarterly.
        switch (spec.generation * 2 + (spec.monthly ? 0 : 1)) {
        case 2:
            return std::make_unique<JpkVat2M>(dateFrom, dateTo, logger, p, d, r);
        case 3:
            return std::make_unique<JpkVat2K>(dateFrom, dateTo, logger, p, d, r);
        case 4:
            return std::make_unique<JpkVat2M22>(dateFrom, dateTo, logger, p, d, r);
        case 5:
            return std::make_unique<JpkVat2K22>(dateFrom, dateTo, logger, p, d, r);
        case 6:
            return std::make_unique<JpkVat2M26>(dateFrom, dateTo, logger, p, d, r, true, bfkForOff);
        default:
            return std::make_unique<JpkVat2K26>(dateFrom, dateTo, logger, p, d, r, true, bfkForOff);
        }
    }
    case JpkVariantSpec::None:
        break;
    }
    return nullptr;
}
