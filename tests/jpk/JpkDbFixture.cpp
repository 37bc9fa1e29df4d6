/*
 * Gives the JPK tests a database whose seller V1 and customer K1 have their address filled in, and
 * readers for query results and written XML. SetUp sends its updates through execAll, and rows
 * reads values back in a transaction of its own. The XML helpers rest on elements, which looks
 * names up with their prefix; childText and childNames cut the prefix off instead.
 */
#include "JpkDbFixture.h"

#include <Attachment.h>
#include <ConfigurationFactory.h>
#include <Statement.h>
#include <Transaction.h>

#include <QFile>

void JpkDbTest::SetUp()
{
    DocumentsDbTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so it is asked for here
    // before the database is touched.
    if (IsSkipped() || HasFatalFailure())
        return;
    setCurrentConfiguration(configuration.get());
    execAll({"UPDATE SPRZEDAWCY SET FIRMA = 'Warsztat Samochodowy Kołodziej', ULICA = 'Długa', "
             "NR_DOMU = '5', NR_LOKALU = '', KOD = '00-950', MIEJSCOWOSC = 'Warszawa', "
             "KRAJ = 'Polska', COUNTRY_CODE = 'PL', GMINA = 'Warszawa', POWIAT = 'Warszawa', "
             "WOJEWODZTWO = 'mazowieckie', EMAIL2 = 'biuro@warsztat.pl', USUNIETY = 0 WHERE IDENT = 'V1'",
             "UPDATE KONTRAHENCI SET FIRMA = 'Transport Nowak', ULICA = 'Krótka', NR_DOMU = '1', "
             "KOD = '30-001', MIEJSCOWOSC = 'Kraków', COUNTRY_CODE = 'PL' WHERE IDENT = 'K1'"});
}

void JpkDbTest::TearDown()
{
    // The pointer was borrowed from the fixture's configuration, so it is cleared before the base
    // tear-down.
    setCurrentConfiguration(nullptr);
    DocumentsDbTest::TearDown();
}

void JpkDbTest::execAll(std::initializer_list<const char *> statements)
{
    for (const char *sql : statements) {
        const QString error = exec(QString::fromUtf8(sql));
        // exec gives an empty text on success. The assertion leaves execAll at the first error,
        // but the calling function goes on.
        ASSERT_TRUE(error.isEmpty()) << sql << "\n" << error.toStdString();
    }
}

QList<QVariantList> JpkDbTest::rows(const QString &sql, const QVariantList &parameters)
{
    QList<QVariantList> result;
    fb::Transaction tx(module->connection(0));
    tx.start();
    fb::Statement statement(module->connection(0), tx, sql);
    // Values are bound by position from 0, in the order of the question marks.
    for (int i = 0; i < parameters.size(); ++i)
        statement.bind(i, parameters.at(i));
    auto cursor = statement.openCursor();
    while (cursor->fetch()) {
        const std::vector<QVariant> row = cursor->row();
        result << QVariantList(row.begin(), row.end());
    }
    // The cursor is released before the commit ends the transaction it reads in.
    cursor.reset();
    tx.commit();
    return result;
}

QDomDocument JpkDbTest::readXml(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QDomDocument document;
    QString error;
    // Namespace processing is off, so tag names keep their "tns:" prefix, which elements searches
    // for.
    EXPECT_TRUE(document.setContent(&file, false, &error)) << error.toStdString();
    return document;
}

namespace {

QString elementLocalName(const QDomElement &element)
{
    // Without a colon indexOf gives -1 and mid(0) keeps the whole name; "tns:P_1" gives "P_1".
    const QString name = element.nodeName();
    return name.mid(name.indexOf(QLatin1Char(':')) + 1);
}

} // namespace

QList<QDomElement> elements(const QDomDocument &document, const QString &localName)
{
    QList<QDomElement> list;
    const QDomNodeList nodes = document.elementsByTagName(QStringLiteral("tns:") + localName);
    for (int i = 0; i < nodes.size(); ++i)
        list << nodes.at(i).toElement();
    // The second prefix is tried only when the first finds nothing, so the two are not mixed in
    // one list.
    if (list.isEmpty()) {
        const QDomNodeList etd = document.elementsByTagName(QStringLiteral("etd:") + localName);
        for (int i = 0; i < etd.size(); ++i)
            list << etd.at(i).toElement();
    }
    return list;
}

QStringList texts(const QDomDocument &document, const QString &localName)
{
    QStringList list;
    for (const QDomElement &element : elements(document, localName))
        list << element.text();
    return list;
}

QStringList childNames(const QDomDocument &document, const QString &localName, int index)
{
    QStringList names;
    const QList<QDomElement> found = elements(document, localName);
    if (index >= found.size())
        return names;
    for (QDomElement child = found.at(index).firstChildElement(); !child.isNull();
         child = child.nextSiblingElement())
        names << elementLocalName(child);
    return names;
}

QString childText(const QDomElement &parent, const QString &localName)
{
    for (QDomElement child = parent.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (elementLocalName(child) == localName)
            return child.text();
    }
    // The marker tells an absent child from one that is there with an empty text.
    return QStringLiteral("<missing>");
}
