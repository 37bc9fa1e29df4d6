/*
 * Keeps one replaceable callback through which this library opens a numbering dialog it cannot
 * reach itself.
 */
#include "VendorNumeration.h"

namespace {

// A function-local static is built on first use, so installing works even during static
// initialisation.
NumerationEditor &installedEditor()
{
    static NumerationEditor editor;
    return editor;
}

} // namespace

NumerationEditor setNumerationEditor(NumerationEditor editor)
{
    NumerationEditor previous = std::move(installedEditor());
    installedEditor() = std::move(editor);
    return previous;
}

bool editNumeration(QWidget *owner, const QString &removalIdent, const QString &titleIdent,
                    bool currentPeriod, QString &schemeId)
{
    return installedEditor()
               ? installedEditor()(owner, removalIdent, titleIdent, currentPeriod, schemeId)
               : false;
}
