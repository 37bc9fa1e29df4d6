#pragma once

#include <QString>

#include <memory>

class AdvancedSettingsLogic;
class DocumentHeader;
class FakturyPrintSettings;
class IConfiguration;
class IIssueTabState;
class IKsefQrCode;
class IMainDocument;
class Signature;
struct DocumentTypes;

// Builds, from what the issue tab shows at this moment, one document object of the class the
// edited document's kind calls for, filled with the tab's header, signature, parties and the
// tab's own item list. Every call builds a fresh object; the caller releases it. Keeps no
// state; the kind record handed in gets its language (and for some kinds its subtype) from
// the tab's current choices.
class DocumentFactoryByType
{
public:
    // Everything is borrowed. Without advanced settings page numbers are printed.
    DocumentFactoryByType(IIssueTabState *tab, FakturyPrintSettings *printSettings,
                          IConfiguration *configuration,
                          AdvancedSettingsLogic *advancedSettings = nullptr);

    // The document object, or null for a kind without a class (type codes 14, 15, 17 to 30,
    // above 34; a correction of a type-31 document; a type-31 document of another country
    // than 0, 1 or 2). The mode is the caller's output mode and does not change the result.
    IMainDocument *createDocument(DocumentTypes &types, int mode);

    // Whether the kind has a document class here (the same table createDocument follows).
    static bool hasDocumentClass(const DocumentTypes &types);

    DocumentHeader buildHeader() const;
    Signature buildSignature() const;

private:
    IMainDocument *createDocumentOfKind(DocumentTypes &types);
    // The recipient's ident when "Odbiorca" is ticked and the ident loads; else empty.
    QString recipientIdent() const;
    // The KSeF verification code of an invoice kind, drawn for the environment in use.
    std::unique_ptr<IKsefQrCode> ksefQrCode() const;

    IIssueTabState *m_tab;
    FakturyPrintSettings *m_printSettings;
    IConfiguration *m_configuration;
    AdvancedSettingsLogic *m_advancedSettings;
};
