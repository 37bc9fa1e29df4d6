#pragma once

#include <QListWidget>

// A list of entries with check marks. Enter toggles the mark of the current
// entry; Esc closes the window. OnClickCheck tells that the user changed a mark.
class TCheckListBoxTav : public QListWidget
{
    Q_OBJECT

public:
    explicit TCheckListBoxTav(QWidget *parent = nullptr);

    // Appends an entry with its mark; raises no OnClickCheck.
    void addCheckItem(const QString &text, bool checked);
    bool isChecked(int row) const;
    // Sets a mark by code; raises no OnClickCheck.
    void setChecked(int row, bool checked);
    QString itemTextAt(int row) const;

Q_SIGNALS:
    void OnClickCheck();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void itemChangedByUser(QListWidgetItem *item);

    bool m_settingByCode = false;
};
