#pragma once

// For tests of lists: what a grid shows, read off it as a person sees it. Header only, for
// the test programs that link the grid.

#include <TDBGridTav.h>

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

// The texts of a field in the rows the grid shows now, as a person reads them off the screen.
inline QStringList visibleRows(TDBGridTav *grid, const char *field)
{
    QAbstractItemModel *model = grid->model();
    if (!model)
        return {QStringLiteral("<no list>")};
    const int column = grid->fieldColumn(QString::fromLatin1(field));
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        if (!grid->isRowHidden(row) && grid->viewport()->rect().intersects(grid->visualRect(index)))
            values << index.data().toString().trimmed();
    }
    return values;
}

// The texts of a field in the rows the grid shows: the event loop runs until the grid shows
// `expected` rows (the list read and laid out, however long that takes on a busy machine), and
// nothing here asks the list for rows the grid did not ask for itself. A count other than
// `expected` once the wait is over fails the test, with `context` added.
inline QStringList shownRows(TDBGridTav *grid, const char *field, int expected,
                             const QString &context = QString())
{
    QAbstractItemModel *model = grid->model();
    if (!model)
        return {QStringLiteral("<no list>")};
    const int column = grid->fieldColumn(QString::fromLatin1(field));
    EXPECT_GE(column, 0) << field;
    EXPECT_FALSE(grid->isColumnHidden(column)) << field;
    static_cast<void>(
        QTest::qWaitFor([&] { return visibleRows(grid, field).size() == expected; }, 10000));
    const QStringList values = visibleRows(grid, field);
    if (values.size() != expected)
        ADD_FAILURE() << grid->objectName().toStdString() << ": " << model->rowCount()
                      << " rows read, viewport " << grid->viewport()->height() << " high; "
                      << context.toStdString();
    return values;
}
