#pragma once

#include <PartiesDbFixture.h>

#include <MessageCatalogue.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

// The dialogs over a throwaway data module. Notices that open a window of their own are
// switched off, the white list is not asked, and no register lookup is installed.
class PartiesUiTest : public PartiesDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // The text of numbered message `number`.
    static QString messageText(int number, const QString &extra = QString())
    {
        return getMessageInformation(number, extra).second;
    }

    template<typename T>
    static T *child(QWidget *dialog, const char *name)
    {
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void setText(QWidget *dialog, const char *name, const QString &text);
    static QString text(QWidget *dialog, const char *name);
    static void click(QWidget *dialog, const char *name);
    // Focus into the field, then out of it, so its leave step runs.
    static void leave(QWidget *dialog, const char *name);

    // Writes a picture of the dialog at its default size when GARVANTO_SCREENSHOTS names a
    // folder.
    static void screenshot(QWidget *dialog, const QString &name);
};
