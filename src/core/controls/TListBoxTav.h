#pragma once

#include <QListWidget>

// A list filled from the database; Esc closes the window.
class TListBoxTav : public QListWidget
{
    Q_OBJECT

public:
    explicit TListBoxTav(QWidget *parent = nullptr);

    // Appends the column's values of the statement's rows, trimmed; empty values
    // are skipped. Nothing when the database is not usable or the statement fails.
    void FillFromDatabase(const QString &sql, const QString &column);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
