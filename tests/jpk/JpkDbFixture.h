#pragma once

#include "DocumentsDbFixture.h"

#include <QDomDocument>
#include <QStringList>
#include <QVariantList>

// The documents' throwaway database, with the issuer V1 complete for the JPK files (address
// with province, district and commune) and made the program's configuration, so the
// writers work in the test's data folder.
class JpkDbTest : public DocumentsDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs each statement and fails the test on the first error.
    void execAll(std::initializer_list<const char *> statements);
    // Every row of a SELECT on the main connection.
    QList<QVariantList> rows(const QString &sql, const QVariantList &parameters = {});
    QDomDocument readXml(const QString &path);
};

// The texts of every element of that local name, in document order.
QStringList texts(const QDomDocument &document, const QString &localName);
// The child elements' local names of the first element of that local name.
QStringList childNames(const QDomDocument &document, const QString &localName, int index = 0);
QString childText(const QDomElement &parent, const QString &localName);
QList<QDomElement> elements(const QDomDocument &document, const QString &localName);
