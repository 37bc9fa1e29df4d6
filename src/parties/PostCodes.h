#pragma once

#include "IPostCodes.h"

#include <QStringList>

// The postal-code lookup over the postal-code database (table T: code C, place V). Every
// lookup attaches through the embedded engine, reads in a read-only transaction and
// detaches again, so the file is never held open between lookups and never written.
class PostCodes : public IPostCodes
{
public:
    PostCodes(const QString &databasePath, ILogging *logger);

    void release() override;
    void fill(const QString &postalCode, QComboBox *comboBox) override;
    QString databasePath() const override;

    // The places of one code in the order the database gives them. Throws fb::Error when
    // the database cannot be opened or read.
    QStringList places(const QString &postalCode) const;

private:
    QString m_databasePath;
    ILogging *m_logger;
};
