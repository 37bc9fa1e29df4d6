// import_postcodes <kody.fdb> <file.csv>
//
// Replaces the places of the postal-code database by the "code;place" lines of the CSV
// file (UTF-8, codes written "dd-ddd"). Lines of another shape are counted and skipped.
// Exit code 0 on success, 1 on wrong arguments, 2 when nothing was imported.
#include <PostCodesImport.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: import_postcodes <kody.fdb> <file.csv>\n");
        return 1;
    }
    const PostCodesImportResult result = importPostCodes(arguments.at(1), arguments.at(2));
    if (!result.ok) {
        std::fprintf(stderr, "import_postcodes: %s\n", qPrintable(result.error));
        return 2;
    }
    std::printf("%d postal codes imported, %d lines skipped\n", result.imported, result.skipped);
    return 0;
}
