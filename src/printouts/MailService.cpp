#include "MailService.h"

MailService::MailService(ILogging *logger, bool interactive)
    : m_logger(logger)
    , m_interactive(interactive)
{}

void MailService::release()
{
    delete this;
}

bool MailService::isInteractive() const
{
    return m_interactive;
}

ReleasePtr<IMailService> createMailService(ILogging *logger, bool interactive)
{
    return ReleasePtr<IMailService>(new MailService(logger, interactive));
}
