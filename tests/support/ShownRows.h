#pragma once

// For tests of lists: what a grid shows, read off it as a person sees it. Header only, for
// the test programs that link the grid.

#include <TDBGridTav.h>

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

// The texts of a field in the rows the grid shows: the event loop runs until the grid holds
// `expected` rows or a second has passed, and nothing here asks the list for rows the grid did
// not ask for itself. A count other than `expected` fails the test, with `context` added.
inline QStringList shownRows(TDBGridTav *grid, const char *field, int expected,
                             const QString &context = QString())
{
    QAbstractItemModel *model = grid->model();
    if (!model)
        return {QStringLiteral("<no list>")};
    static_cast<void>(QTest::qWaitFor([&] { return model->rowCount() >= expected; }, 1000));
    QTest::qWait(20);
    const int column = grid->fieldColumn(QString::fromLatin1(field));
    EXPECT_GE(column, 0) << field;
    EXPECT_FALSE(grid->isColumnHidden(column)) << field;
    QStringList values;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, column);
        if (!grid->isRowHidden(row) && grid->viewport()->rect().intersects(grid->visualRect(index)))
            values << index.data().toString().trimmed();
    }
    if (values.size() != expected)
        ADD_FAILURE() << grid->objectName().toStdString() << ": " << model->rowCount()
                      << " rows read, viewport " << grid->viewport()->height() << " high; "
                      << context.toStdString();
    return values;
}
