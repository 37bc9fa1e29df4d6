/*
 * Checks the date column of a real file dialog opened on a temporary folder. Translations and the
 * date hook are installed before the dialog is built; then a file with a fixed time is looked up
 * in the dialog's own model, and its text is compared and measured against the column. The default
 * locale is process-wide, so it is saved first and put back last.
 */
#include <FileDialogDates.h>
#include <Eventually.h>
#include <QtTranslations.h>

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// A file's date in a file dialog is the interface's, not LANG's: under LANG=C Qt wrote
// "14 Dec 2026" in a column that cut it off.
TEST(FileDialogDates, AFileDialogWritesItsDatesInTheInterfaceLocaleWhole)
{
    const QLocale saved;
    installQtTranslations(0);
    installFileDialogDates();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("FV_1_12_2026.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    // The time is set on a reopened file with nothing left to write, as a later write would stamp
    // it anew.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(15, 31)),
                                 QFileDevice::FileModificationTime));
    file.close();

    QFileDialog dialog(nullptr, QString(), folder.path(), QStringLiteral("PDF (*.pdf)"));
    // A native dialog would offer no Qt model or tree view to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setViewMode(QFileDialog::Detail);
    auto *model = dialog.findChild<QFileSystemModel *>();
    ASSERT_NE(model, nullptr);
    dialog.show();
    // The model reads the folder in the background, so its rows appear some time after show().
    ASSERT_EVENTUALLY_TRUE(model->rowCount(model->index(folder.path())) > 0);

    auto *view = dialog.findChild<QTreeView *>();
    ASSERT_NE(view, nullptr);
    const QModelIndex date = model->index(path, 3);
    ASSERT_TRUE(date.isValid());
    EXPECT_NE(view->itemDelegateForColumn(3), nullptr);
    const QString text = fileDialogDateText(date);
    EXPECT_EQ(text, QStringLiteral("14.12.2026 15:31"));
    EXPECT_GE(view->header()->sectionSize(3), view->fontMetrics().horizontalAdvance(text));
    // Other columns and other models are left as Qt writes them.
    EXPECT_TRUE(fileDialogDateText(model->index(path, 0)).isEmpty());
    dialog.close();
    QLocale::setDefault(saved);
}
