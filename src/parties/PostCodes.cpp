#include "PostCodes.h"

PostCodes::PostCodes(const QString &databasePath, ILogging *logger)
    : m_databasePath(databasePath)
    , m_logger(logger)
{}

void PostCodes::release()
{
    delete this;
}

QString PostCodes::databasePath() const
{
    return m_databasePath;
}

ReleasePtr<IPostCodes> createPostCodes(const QString &databasePath, ILogging *logger)
{
    return ReleasePtr<IPostCodes>(new PostCodes(databasePath, logger));
}
