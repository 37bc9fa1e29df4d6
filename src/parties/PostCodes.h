#pragma once

#include "IPostCodes.h"

// The postal-code lookup. It keeps the path and the logger; the connection to
// the postal-code database is made by the lookups themselves.
class PostCodes : public IPostCodes
{
public:
    PostCodes(const QString &databasePath, ILogging *logger);

    void release() override;
    QString databasePath() const override;

private:
    QString m_databasePath;
    ILogging *m_logger;
};
