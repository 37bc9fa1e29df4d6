/*
 * Watches the whole application for file dialogs being shown and patches each one once. The patch
 * gives the date column of its tree views a delegate, which asks fileDialogDateText for the text,
 * and widens that column where it is too narrow. Where no date text comes back, the delegate
 * leaves Qt's own text standing.
 */
#include "FileDialogDates.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

constexpr int kDateColumn = 3;
constexpr const char *kPatched = "garvantoFileDialogDates";

class FileDateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString text = fileDialogDateText(index);
        if (!text.isEmpty())
            option->text = text;
    }
};

// The widest date of the locale's short form: the column is made wide enough for it.
int dateColumnWidth(const QTreeView *view)
{
    // Day, month, hour and minute all have two digits here, so shorter values such as 1.02. 9:05
    // fit as well.
    const QString widest
        = QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    return view->fontMetrics().horizontalAdvance(widest)
           + 4 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 16;
}

void patchDialog(QFileDialog *dialog)
{
    if (dialog->property(kPatched).toBool())
        return;
    // A dialog can be shown again; the mark prevents a second delegate and keeps a column width
    // the user has set since.
    dialog->setProperty(kPatched, true);
    for (QTreeView *view : dialog->findChildren<QTreeView *>()) {
        // A view does not own its delegate, so the view is also made its parent and deletes it.
        view->setItemDelegateForColumn(kDateColumn, new FileDateDelegate(view));
        QHeaderView *header = view->header();
        // Without a model the header has no such section, hence the count check before its size is
        // read.
        if (header && header->count() > kDateColumn
            && header->sectionSize(kDateColumn) < dateColumnWidth(view))
            header->resizeSection(kDateColumn, dateColumnWidth(view));
    }
}

class FileDialogWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            if (auto *dialog = qobject_cast<QFileDialog *>(watched))
                patchDialog(dialog);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installFileDialogDates()
{
    static QPointer<FileDialogWatcher> watcher;
    // Repeated calls install one filter only. The pointer turns null when the application deletes
    // the watcher, so a later application object can get its own.
    if (watcher || !qApp)
        return;
    watcher = new FileDialogWatcher(qApp);
    qApp->installEventFilter(watcher);
}

QString fileDialogDateText(const QModelIndex &index)
{
    if (!index.isValid() || index.column() != kDateColumn)
        return QString();
    // A view working through a proxy model fails this cast and gets the empty text.
    const auto *model = qobject_cast<const QFileSystemModel *>(index.model());
    if (!model)
        return QString();
    const QDateTime modified = model->lastModified(index);
    return modified.isValid() ? QLocale().toString(modified, QLocale::ShortFormat) : QString();
}
