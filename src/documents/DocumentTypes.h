#pragma once

#include <QString>

// What kind of document an object is. A plain value record that travels with the item list
// of every document; the document classes, their storage and the printouts branch on it.
struct DocumentTypes
{
    DocumentTypes() = default;
    explicit DocumentTypes(int typeCode)
        : type(typeCode)
    {}

    int language = 0;
    int type = 0;
    int subtype = 0;
    int country = 0;
    int gbType = 0;
    int ieType = 0;
    int correctionKind = 0;
    int correctionSubtype = 0;
    int printPurchaserNip = 0;
    int billHeading = 0;
    int duplicate = 0;
    int proForma = 0;
    int advanceKind = 0;
    QString title;

    // Every field but the language equal (the title as exact text).
    bool equals(const DocumentTypes &other) const;

    // Sales saves take goods from stock only when true.
    bool affectsStock() const;
    bool printsVatSummary() const;
    // False for a continuation or final legacy advance invoice that is no correction of kind 2.
    bool itemsEditable() const;

    // Name tables. Texts are trimmed of blanks and control characters and lower-cased before
    // they are compared; the first listed name that matches wins, no match gives the default.
    static int typeFromName(const QString &name);
    static QString typeName(int type);
    static int subtypeFromName(const QString &name);
    static QString subtypeName(int subtype);
    // The printout note of a VAT scheme in the language; empty for the standard schemes.
    static QString subtypePrintNote(int subtype, int language);
    static int languageFromName(const QString &name);
    static QString languageName(int language);
    static int countryFromName(const QString &name);
    static QString countryName(int country);
    static int gbTypeFromName(const QString &name);
    static QString gbTypeName(int gbType);
    static int ieTypeFromName(const QString &name);
    static QString ieTypeName(int ieType);
    static int advanceKindFromName(const QString &name);
    static QString advanceKindName(int advanceKind);
    // "brutto" gives 1 (from gross); anything else 0 (from net).
    static int calculationBasisFromText(const QString &text);
    static QString calculationBasisText(int basis);
};

// The header table, item table and list query of a document class: the data module's
// TableIndex 0 (FAKTURY) to 10 (ZBIORCZE).
using DocumentTableKind = int;
