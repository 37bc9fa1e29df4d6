#pragma once

#include <ReleaseDeleter.h>

#include <QString>

class ILogging;

// Looks postal codes up in the shipped postal-code database. Nothing is opened
// until the first lookup, so making the object never fails.
class IPostCodes
{
public:
    // Closes whatever the object opened and deletes it.
    virtual void release() = 0;
    // The database file the lookups read.
    virtual QString databasePath() const = 0;
    virtual ~IPostCodes() = default;
};

// A lookup over the postal-code database at `databasePath`; the logger is not
// owned. Opens nothing.
ReleasePtr<IPostCodes> createPostCodes(const QString &databasePath, ILogging *logger);
