#pragma once

#include <ReleaseDeleter.h>

#include <QString>

class ILogging;
class QComboBox;

// Looks postal codes up in the shipped postal-code database. Nothing is opened
// until the first lookup, so making the object never fails.
class IPostCodes
{
public:
    // Closes whatever the object opened and deletes it.
    virtual void release() = 0;
    // Replaces the combo box's items by the places of the postal code. A code that is
    // not 6 characters long changes nothing. The place the user had typed is selected
    // when it is listed (letter case ignored) and otherwise kept as the combo's text;
    // with no typed place the first listed one is selected. A database that cannot be
    // read is logged and leaves the list empty with the typed place kept.
    virtual void fill(const QString &postalCode, QComboBox *comboBox) = 0;
    // The database file the lookups read.
    virtual QString databasePath() const = 0;
    virtual ~IPostCodes() = default;
};

// A lookup over the postal-code database at `databasePath`; the logger is not
// owned. Opens nothing.
ReleasePtr<IPostCodes> createPostCodes(const QString &databasePath, ILogging *logger);
