#include "QtTranslations.h"

#include "ILogging.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace {

std::unique_ptr<QTranslator> &installedTranslator()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

QString languageSuffix(int language)
{
    return language == 1 ? QStringLiteral("uk") : QStringLiteral("pl");
}

} // namespace

QString qtTranslationFile(int language)
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_")
           + languageSuffix(language) + QStringLiteral(".qm");
}

bool installQtTranslations(int language)
{
    // Month and day names, the first day of the week and the calendar's texts follow the
    // default locale of every widget made from now on. The program's own number and date
    // texts never come from it.
    QLocale::setDefault(language == 1 ? QLocale(QLocale::Ukrainian, QLocale::Ukraine)
                                      : QLocale(QLocale::Polish, QLocale::Poland));

    std::unique_ptr<QTranslator> &translator = installedTranslator();
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    const QString file = qtTranslationFile(language);
    auto loaded = std::make_unique<QTranslator>();
    if (!loaded->load(file)) {
        getLogging()->error(QStringLiteral("installQtTranslations cannot load ") + file
                            + (QFileInfo::exists(file)
                                   ? QStringLiteral(" (damaged file)")
                                   : QStringLiteral(" (no such file; Debian package "
                                                    "qt6-translations-l10n)")));
        return false;
    }
    if (!QCoreApplication::installTranslator(loaded.get()))
        return false;
    translator = std::move(loaded);
    return true;
}
