#pragma once

#include <QStringList>
#include <QTableView>
#include <QVariant>

// The list grid of the program over any item model whose rows are records and
// whose columns are fields. A column's field name is its horizontal header's
// FieldNameRole, else its title. The selection is a set of whole rows;
// navigation always leaves exactly the current row selected. Esc closes the
// window unless two or more rows are selected; on a read-only grid, Enter and
// a double-click ask for the row to be opened (editRequested, the list's F4).
class TDBGridTav : public QTableView
{
    Q_OBJECT

public:
    static constexpr int FieldNameRole = Qt::UserRole + 100;

    explicit TDBGridTav(QWidget *parent = nullptr);

    void First();
    void Next();
    void Prior();
    void Last();
    // Clears the selection, re-reads the model, selects the current row.
    void Refresh();
    // Moves to the first row whose field equals the value exactly.
    void Locate(const QString &fieldName, const QString &value);

    // Sets the field of the current row; nothing when there are no rows.
    // Returns false when the model refused the value or has no such field.
    bool SetSingleValue(const QString &fieldName, const QVariant &value);
    // Sets the field on every selected row to the number (1 and 0 for a flag).
    bool SetMultipleValues(const QString &fieldName, int value);
    bool SetMultipleValues(const QString &fieldName, bool value);
    // Appends the field's text of every selected row.
    void GetSelectedColumn(const QString &fieldName, QStringList &list) const;
    // The highest column whose title equals the caption, -1 when none.
    int FindColumnIndexByCaption(const QString &caption) const;

    // Text of a field in the current row (empty when no row or no field).
    QString currentFieldText(const QString &fieldName) const;
    // Model column of a field name, -1 when none.
    int fieldColumn(const QString &fieldName) const;
    // Selected rows in the order they were selected.
    QList<int> selectedRowNumbers() const;
    bool isReadOnlyGrid() const;
    void setReadOnlyGrid(bool readOnly);

Q_SIGNALS:
    // Enter or a double-click on a read-only grid: open the current row.
    void editRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    // Makes the row current and the only selected one.
    void selectOnly(int row);

private:
    bool m_readOnly = true;
};
