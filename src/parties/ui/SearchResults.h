#pragma once

#include <QObject>
#include <QString>

#include <QList>

#include <functional>

class DatasetModel;
class QPushButton;
class QStatusBar;
class QTimer;
class TDBGridTav;
class TEditTav;

// What the two search dialogs share: one search per pause in typing, not one per key, and
// a grid that reads only the rows it shows, with "more" reading the next batch.
class SearchResults : public QObject
{
    Q_OBJECT
public:
    // One column of the grid: the field, its title, width and whether the title is
    // right-aligned. Fields not listed are hidden.
    struct Column
    {
        QString field;
        QString title;
        int width = 80;
        bool rightTitle = false;
    };

    // Pause after the last key before the search runs.
    static constexpr int TypingPauseMs = 250;

    // `search` runs the query for a phrase and returns its row count.
    SearchResults(TDBGridTav *grid, TEditTav *phrase, QPushButton *more,
                  std::function<int(const QString &)> search, QObject *parent);
    ~SearchResults() override;

    // Shows the data set of the grid (already opened by the search) in the grid.
    void attach(class Dataset *dataset, const QList<Column> &columns);
    // Schedules a search for the current phrase (restarts the pause).
    void phraseTyped();
    // Runs a pending or a new search at once and returns its row count.
    int runNow();
    // True while a typed phrase waits for its search.
    bool isPending() const;
    // Reads the next batch of rows into the grid.
    void showMore();
    int lastCount() const { return m_count; }

Q_SIGNALS:
    // A search ran; the count of rows it found.
    void searched(int count);

private:
    void updateMoreButton();
    void applyColumns();

    TDBGridTav *m_grid;
    TEditTav *m_phrase;
    QPushButton *m_more;
    std::function<int(const QString &)> m_search;
    QTimer *m_timer;
    DatasetModel *m_model = nullptr;
    class QIdentityProxyModel *m_titles = nullptr;
    QList<Column> m_columns;
    int m_count = 0;
};
