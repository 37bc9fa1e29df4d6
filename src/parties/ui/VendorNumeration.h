#pragma once

#include <QString>

#include <functional>

class QWidget;

// The issuer editor edits its numbering scheme through the numbering dialog, which belongs
// to the document model above this library; the program installs it at start-up.
// Arguments: owner, issuer ident for the removal test, issuer ident for the title, whether
// the current period may be edited, and the scheme id (in and out). True when it closed
// with OK.
using NumerationEditor
    = std::function<bool(QWidget *owner, const QString &removalIdent, const QString &titleIdent,
                         bool currentPeriod, QString &schemeId)>;
NumerationEditor setNumerationEditor(NumerationEditor editor);
// False without showing anything when no editor is installed.
bool editNumeration(QWidget *owner, const QString &removalIdent, const QString &titleIdent,
                    bool currentPeriod, QString &schemeId);
