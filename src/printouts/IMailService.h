#pragma once

#include <ReleaseDeleter.h>

class ILogging;

// Sends documents and support requests by e-mail.
class IMailService
{
public:
    // Deletes the object.
    virtual void release() = 0;
    // True when the service may ask the user (windows, questions).
    virtual bool isInteractive() const = 0;
    virtual ~IMailService() = default;
};

// A mail service that logs through `logger` (not owned). Opens no connection.
ReleasePtr<IMailService> createMailService(ILogging *logger, bool interactive);
