#include <QtTranslations.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Puts back the default locale the other tests run with.
class LocaleGuard
{
public:
    ~LocaleGuard()
    {
        installQtTranslations(0);
        QLocale::setDefault(m_saved);
    }

private:
    QLocale m_saved;
};

} // namespace

// Qt's own buttons, file dialogs and month names follow the interface language, not LANG:
// the environment here may say English or nothing at all.
TEST(QtTranslations, QtsOwnTextsFollowTheInterfaceLanguage)
{
    LocaleGuard guard;
    const struct
    {
        int language;
        QLocale::Language locale;
        const char *yes;
        const char *saveAs;
        const char *december; // the month as a date picker's long format writes it
    } cases[] = {
        {0, QLocale::Polish, "&Tak", "Zachowaj jako", "grudnia"},
        {1, QLocale::Ukrainian, "Т&ак", "Зберегти як", "грудня"},
        // Not a language of the interface: Polish.
        {5, QLocale::Polish, "&Tak", "Zachowaj jako", "grudnia"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(QFileInfo::exists(qtTranslationFile(c.language)))
            << qtTranslationFile(c.language).toStdString()
            << " is missing: install qt6-translations-l10n";
        EXPECT_TRUE(installQtTranslations(c.language));
        EXPECT_EQ(QLocale().language(), c.locale);
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As").toStdString(),
                  std::string(c.saveAs));
        QMessageBox box(QMessageBox::Question, QStringLiteral("?"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.button(QMessageBox::Yes)->text().toStdString(), std::string(c.yes));
        EXPECT_TRUE(QLocale().toString(QDate(2026, 12, 14), QStringLiteral("d MMMM yyyy"))
                        .contains(QString::fromUtf8(c.december)))
            << QLocale().toString(QDate(2026, 12, 14), QStringLiteral("d MMMM yyyy")).toStdString();
    }
}

// A second call replaces the first language's texts instead of stacking them.
TEST(QtTranslations, ASecondLanguageReplacesTheFirst)
{
    LocaleGuard guard;
    ASSERT_TRUE(installQtTranslations(1));
    ASSERT_TRUE(installQtTranslations(0));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As").toStdString(),
              "Zachowaj jako");
}
