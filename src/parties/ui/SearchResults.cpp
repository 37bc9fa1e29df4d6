/*
 * Joins a phrase edit, a search function and a grid. Each phraseTyped restarts a one-shot timer,
 * whose end calls runNow; that runs the search, selects the first row and emits searched. attach
 * puts two models behind the grid: a DatasetModel that reads rows in batches, and over it a proxy
 * that replaces the column titles. Until attach has been called a search still runs and reports
 * its count, but no row is selected and the "more" button stays disabled.
 */
#include "SearchResults.h"

#include <Dataset.h>
#include <DatasetModel.h>
#include <TDBGridTav.h>
#include <TEditTav.h>

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPushButton>
#include <QTimer>

namespace {

// Shows the columns under the titles the dialog gives them.
class TitledColumns : public QIdentityProxyModel
{
public:
    TitledColumns(const QList<SearchResults::Column> &columns, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_columns(columns)
    {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal
            && (role == Qt::DisplayRole || role == Qt::TextAlignmentRole)) {
            // The field name comes from the base class under its own role, so this override is not
            // entered again. Matching by field and not by section number keeps each title with its
            // field whatever order the query returns.
            const QString field
                = QIdentityProxyModel::headerData(section, orientation, TDBGridTav::FieldNameRole)
                      .toString();
            for (const SearchResults::Column &column : m_columns) {
                if (column.field.compare(field, Qt::CaseInsensitive) != 0)
                    continue;
                if (role == Qt::DisplayRole)
                    return column.title;
                return QVariant::fromValue(Qt::Alignment(
                    (column.rightTitle ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
            }
        }
        // Unlisted fields, other roles and the vertical header keep what the source model gives.
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    QList<SearchResults::Column> m_columns;
};

} // namespace

SearchResults::SearchResults(TDBGridTav *grid, TEditTav *phrase, QPushButton *more,
                             std::function<int(const QString &)> search, QObject *parent)
    : QObject(parent)
    , m_grid(grid)
    , m_phrase(phrase)
    , m_more(more)
    , m_search(std::move(search))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(TypingPauseMs);
    connect(m_timer, &QTimer::timeout, this, [this] { runNow(); });
    if (m_more)
        connect(m_more, &QPushButton::clicked, this, &SearchResults::showMore);
}

SearchResults::~SearchResults() = default;

void SearchResults::attach(Dataset *dataset, const QList<Column> &columns)
{
    // Attaching the same data set again changes nothing, so callers may do it after every search;
    // a different column list passed then is ignored.
    if (m_model && m_model->dataset() == dataset)
        return;
    m_columns = columns;
    m_model = new DatasetModel(dataset, this);
    // A first batch about one screen of rows; the grid asks for more as it scrolls.
    m_model->setBatchSize(50);
    m_titles = new TitledColumns(columns, this);
    m_titles->setSourceModel(m_model);
    m_grid->setModel(m_titles);
    // Connected after setSourceModel and setModel, so the proxy and the grid have already handled
    // the reset when the columns are laid out again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &SearchResults::applyColumns);
    applyColumns();
}

void SearchResults::applyColumns()
{
    QHeaderView *header = m_grid->horizontalHeader();
    for (int column = 0; column < m_titles->columnCount(); ++column) {
        const QString field = m_grid->fieldName(column);
        int position = -1;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
                position = i;
        }
        // A field the dialog did not list has no position and is hidden.
        m_grid->setColumnHidden(column, position < 0);
        if (position < 0)
            continue;
        m_grid->setColumnWidth(column, m_columns[position].width);
    }
    // Visual order as listed.
    for (int i = 0; i < m_columns.size(); ++i) {
        const int column = m_grid->fieldColumn(m_columns[i].field);
        // moveSection takes visual places, while column is a logical index. Going from left to
        // right leaves the places already filled alone: with fields A, B, C and the list C, A,
        // moving C from 2 to 0 gives C, A, B, and A already stands at 1.
        if (column >= 0)
            header->moveSection(header->visualIndex(column), i);
    }
}

void SearchResults::phraseTyped()
{
    // Starting a running timer begins its interval anew, so quick typing leads to one search after
    // the last key.
    m_timer->start();
}

bool SearchResults::isPending() const
{
    return m_timer->isActive();
}

int SearchResults::runNow()
{
    // Without this a search called directly would be repeated when the pause of an earlier key ran
    // out.
    m_timer->stop();
    // The search reopens the grid's data set, and the model follows it by itself.
    m_count = m_search(m_phrase->text());
    // The reopened list stands on its first row, as the grid shows it.
    if (m_titles && m_titles->rowCount() > 0)
        m_grid->selectRow(0);
    updateMoreButton();
    Q_EMIT searched(m_count);
    return m_count;
}

void SearchResults::showMore()
{
    if (m_model && m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
    // The batch just read may have been the last, in which case the button is disabled.
    updateMoreButton();
}

void SearchResults::updateMoreButton()
{
    if (m_more)
        m_more->setEnabled(m_model && m_model->canFetchMore(QModelIndex()));
}
