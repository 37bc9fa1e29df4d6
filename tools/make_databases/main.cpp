// make_databases: builds the databases that ship in the program folder.
//
//     make_databases [--core <file>] [--template <file>] [--scratch <file>]
//                    [--postcodes <file>] [--product <code>]
//
// Each file option names the file to build; options left out are not built. The template
// is upgraded for the given product (1, the workshop program, when not given); the core
// database is the version-0 starting point that the upgrade tests begin from. Exit code 0 when
// every named database was built, 1 on a usage error, 2 when a database failed.

#include "DatabaseBuilder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Target
{
    const char *option;
    std::function<DatabaseContent()> content;
    QString path;
};

void printError(const QString &text)
{
    std::fprintf(stderr, "make_databases: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    int productCode = 1;
    std::vector<Target> targets = {
        {"--core", coreDatabaseContent, QString()},
        {"--template", [&productCode] { return templateDatabaseContent(productCode); },
         QString()},
        {"--scratch", scratchDatabaseContent, QString()},
        {"--postcodes", postCodesDatabaseContent, QString()},
    };

    const QStringList arguments = app.arguments().mid(1);
    const QString usage = QStringLiteral(
        "usage: make_databases [--core <file>] [--template <file>] [--scratch <file>] "
        "[--postcodes <file>] [--product <code>]");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--product") && i + 1 < arguments.size()) {
            bool ok = false;
            productCode = arguments.at(++i).toInt(&ok);
            if (!ok) {
                printError(usage);
                return 1;
            }
            continue;
        }
        Target *found = nullptr;
        for (Target &target : targets) {
            if (arguments.at(i) == QLatin1String(target.option))
                found = &target;
        }
        if (!found || i + 1 >= arguments.size()) {
            printError(usage);
            return 1;
        }
        found->path = arguments.at(++i);
    }

    int result = 0;
    for (const Target &target : targets) {
        if (target.path.isEmpty())
            continue;
        const QString error = buildDatabase(target.path, target.content());
        if (!error.isEmpty()) {
            printError(error);
            result = 2;
        }
    }
    return result;
}
