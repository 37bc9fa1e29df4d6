#pragma once

#include "IMailService.h"

// The e-mail service. It holds the logger and whether it may ask the user; the
// SMTP connection is made only when a message is sent.
class MailService : public IMailService
{
public:
    MailService(ILogging *logger, bool interactive);

    void release() override;
    bool isInteractive() const override;

private:
    ILogging *m_logger;
    bool m_interactive;
};
