#pragma once

#include <ModelRoles.h>

#include <QJsonArray>
#include <QSet>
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
    static constexpr int FieldNameRole = ModelRoles::FieldNameRole;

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
    // Selects again, among the rows read, those whose field's text is one of values (after
    // a re-read that dropped the selection); the first of them becomes current.
    void SelectWhere(const QString &fieldName, const QStringList &values);
    // The highest column whose title equals the caption, -1 when none.
    int FindColumnIndexByCaption(const QString &caption) const;

    // Deletes the selected rows after the user confirmed it; true when they were
    // deleted. No selection: message 37. A row the model refuses to remove stops
    // the deletion with message 38 (rows already deleted stay deleted).
    bool Delete();
    // True when the point (viewport pixels) lies in the data rows of the column
    // with that title.
    bool IsClickedOnSpecificColumn(const QString &caption, int x, int y) const;
    // Asks for a file name and writes the visible columns of every row as CSV.
    void ExportToCSVVisibleColumns();
    // Writes the CSV file: a header, then one line per row, both of the visible columns
    // bound to a field in display order (an untitled column is named by its header
    // tooltip), every value followed by ";" (the value shown in words where the model
    // gives one, ModelRoles::ShownValueRole), lines ended by CR LF. False when the file
    // could not be written; failure then holds the system's reason.
    bool ExportToCSVVisibleColumns(const QString &fileName, QString *failure = nullptr);
    // Stores the column layout (field, title, width, visibility, in display order) and
    // restores it; a missing or unreadable file leaves the columns as designed.
    bool SaveColumnsToFile(const QString &path) const;
    void LoadColumnsIfFileExists(const QString &path);
    // The layout as the file holds it: one entry a column in display order.
    QJsonArray columnLayout() const;
    // Puts a layout back by field name; fields the list does not have are skipped.
    void applyColumnLayout(const QJsonArray &layout);
    // The layout a file holds; empty when the file is missing or not a layout.
    static QJsonArray readColumnLayout(const QString &path);
    // Widens the field's column, when narrower, to show the sample text whole (a list's
    // longest document number) in the bold of a selected row; nothing when the list has no
    // such field or the user set the column's width by dragging its title's edge.
    void fitColumnToText(const QString &fieldName, const QString &sample);
    // The same for the widest of the samples.
    void fitColumnToTexts(const QString &fieldName, const QStringList &samples);
    // The width a column needs to show the widest sample whole in a selected row.
    int textColumnWidth(const QStringList &samples) const;
    // Keeps the fields' columns wide enough for the widest value the list has read, up to
    // `maxWidth` pixels, now and whenever rows arrive (a list reopened or read further);
    // columns only grow, and a width the user set stays. Call after the model is set. The
    // default limit is a third of a 1024-pixel screen, so one long value never pushes the
    // other columns out of sight.
    void fitColumnsToValues(const QStringList &fieldNames, int maxWidth = 320);
    // True when the user set the field's width (dragged or double-clicked the title's
    // edge, here or in the layout loaded); the layout file keeps the mark.
    bool hasUserWidth(const QString &fieldName) const;
    // The column whose title was clicked last is shown bold; -1 for none.
    int boldTitleColumn() const;

    // Text of a field in the current row (empty when no row or no field).
    QString currentFieldText(const QString &fieldName) const;
    // The field name of a model column.
    QString fieldName(int column) const;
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
    void mousePressEvent(QMouseEvent *event) override;
    void updateGeometries() override;

    // Makes the row current and the only selected one.
    void selectOnly(int row);

private:
    void titleClicked(int column);
    // Asks the model for more rows while the rows read so far do not fill the grid. The
    // view's own request looks at the first column of the last row only, and a grid whose
    // first column is hidden or moved out of sight would never ask again after a re-query.
    void fetchWhileRoomLeft();

    void markUserWidth(int column);

    bool m_readOnly = true;
    bool m_fetchQueued = false;
    // Fields whose width the user set.
    QSet<QString> m_userWidths;
};
