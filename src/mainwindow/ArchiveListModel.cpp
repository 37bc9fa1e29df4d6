/*
 * Presents a dataset of documents as a Qt table with one column more than the dataset has, used
 * for a note icon. Requests arrive in data(), which first asks shownValue for a replacement of the
 * stored value, then serves the note column and the row colour, and leaves the rest to
 * DatasetModel. Fields that vary from list to list are read with optionalValue, which gives null
 * when they are absent. The note and the colour use rowValue, which throws instead, and data()
 * catches and logs that so the cell is still drawn.
 */
#include "ArchiveListModel.h"

#include <AmountOwed.h>
#include <Dataset.h>
#include <DocumentTypes.h>
#include <Field.h>
#include <ILogging.h>
#include <ModelRoles.h>
#include <Weakmethods.h>

#include <QBrush>

#include <exception>
#include <stdexcept>

// Picks the text colour of a row; an invalid colour means the grid's own. A mark of 0 means paid
// and leaves the row uncoloured. An unpaid document due on 10 May is still green on 10 May and
// turns red on 11 May; without a valid due date it stays green.
QColor invoiceRowColour(bool colouring, int zaplacona, const QDate &paymentDate,
                        const QDate &today)
{
    if (!colouring || zaplacona == 0)
        return QColor();
    return paymentDate.isValid() && paymentDate < today ? QColor(Qt::red) : QColor(Qt::darkGreen);
}

// What is left to pay, never below zero once vouchers are counted: 100 left with 30 paid by
// vouchers gives 70, and with 120 gives 0. A paid document (mark 0) gives 0 whatever the other
// amounts say.
double remainingToPay(int zaplacona, double pozostalo, double paidByVouchers)
{
    if (zaplacona == 0)
        return 0.0;
    if (paidByVouchers > 0)
        return paidByVouchers < pozostalo ? pozostalo - paidByVouchers : 0.0;
    return pozostalo;
}

// Two codes have their names here and the other listed ones take theirs from DocumentTypes.
QString documentKindName(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("faktura MP");
    case 2:
        return QStringLiteral("faktura marża");
    case 0:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 16:
    case 17:
    case 18:
    case 31:
    case 32:
    case 33:
    case 34:
        return DocumentTypes::typeName(code);
    // An unlisted code is shown as its number, so 14 appears as "14" and not as a blank cell.
    default:
        return QString::number(code);
    }
}

ArchiveListModel::ArchiveListModel(Dataset *dataset, bool rowColouring, QObject *parent)
    : DatasetModel(dataset, parent)
    , m_rowColouring(rowColouring)
{
}

int ArchiveListModel::columnCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent, meaning a cell, has no columns of its own.
    return parent.isValid() ? 0 : DatasetModel::columnCount() + 1;
}

// For fields the caller can't do without: a missing field or dataset throws, so callers need a try
// block.
QVariant ArchiveListModel::rowValue(int row, const QString &field) const
{
    Dataset *set = dataset();
    const Field *f = set ? set->findField(field) : nullptr;
    if (!f)
        throw std::runtime_error("Field '" + field.toStdString() + "' not found");
    // findField gives a pointer but valueAt needs a position, so the position is found by
    // comparing addresses.
    for (int i = 0; i < set->fieldCount(); ++i) {
        if (set->field(i) == f)
            return set->valueAt(row, i);
    }
    return QVariant();
}

bool ArchiveListModel::hasField(const QString &field) const
{
    return dataset() && dataset()->findField(field);
}

// The same lookup as rowValue, but a missing field gives a null value. This lets shownValue serve
// lists with different sets of fields.
QVariant ArchiveListModel::optionalValue(int row, const QString &field) const
{
    Dataset *set = dataset();
    const Field *f = set ? set->findField(field) : nullptr;
    if (!f)
        return QVariant();
    for (int i = 0; i < set->fieldCount(); ++i) {
        if (set->field(i) == f)
            return set->valueAt(row, i);
    }
    return QVariant();
}

// Gives the value to show in place of the stored one. An invalid QVariant means there is no
// replacement and data() goes on to DatasetModel, while an empty QString is a valid answer that
// keeps the cell blank. The two must not be swapped.
QVariant ArchiveListModel::shownValue(const QModelIndex &index) const
{
    const QString field = headerData(index.column(), Qt::Horizontal, ModelRoles::FieldNameRole)
                              .toString()
                              .toUpper();
    const int row = index.row();
    if (field == QLatin1String("ZAPLACONA")) {
        const QVariant flag = optionalValue(row, field);
        if (flag.isNull())
            return QString();
        // The mark is inverted: 0 reads "tak" (paid) and any other number "nie".
        return flag.toInt() == 0 ? QStringLiteral("tak") : QStringLiteral("nie");
    }
    // A final advance invoice is marked 1, unlike the paid mark.
    if (field == QLatin1String("KONCOWA")) {
        const QVariant flag = optionalValue(row, field);
        if (flag.isNull())
            return QString();
        return flag.toInt() > 0 ? QStringLiteral("tak") : QStringLiteral("nie");
    }
    if (field == QLatin1String("POZOSTALO")) {
        const QVariant left = optionalValue(row, field);
        if (left.isNull())
            return QVariant();
        // A list that reads what is left after corrections and vouchers shows that.
        const QVariant owed = optionalValue(row, QStringLiteral("DO_ZAPLATY"));
        if (!owed.isNull())
            return AmountOwed::owedOf(optionalValue(row, QStringLiteral("ZAPLACONA")).toInt(),
                                      owed.toDouble());
        // A list without WPLACONO_KP reads as 0 paid by vouchers, so the stored remainder is shown
        // unchanged.
        return remainingToPay(optionalValue(row, QStringLiteral("ZAPLACONA")).toInt(),
                              left.toDouble(),
                              optionalValue(row, QStringLiteral("WPLACONO_KP")).toDouble());
    }
    // Paid by vouchers is money, though stored as a plain decimal: shown in grosze.
    if (field == QLatin1String("WPLACONO_KP")) {
        const QVariant paid = optionalValue(row, field);
        // The result has to be a double, because data() recognises amounts by that type when it
        // formats and aligns them.
        return paid.isNull() ? QVariant() : QVariant(paid.toDouble());
    }
    if (field == QLatin1String("RODZAJ")) {
        const QVariant code = optionalValue(row, field);
        return code.isNull() ? QString() : documentKindName(code.toInt());
    }
    if (field == QLatin1String("COMMENT_IMG"))
        return optionalValue(row, field).toLongLong() != 0 ? QStringLiteral("tak") : QString();
    return QVariant();
}

QVariant ArchiveListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // The note column is left out because it has no field behind it. Other roles, such as the
    // foreground colour, skip this block and are handled below.
    if (index.column() != noteColumn()
        && (role == Qt::DisplayRole || role == ModelRoles::ShownValueRole
            || role == Qt::DecorationRole || role == Qt::ToolTipRole
            || role == Qt::TextAlignmentRole)) {
        const QVariant shown = shownValue(index);
        if (shown.isValid()) {
            const QString field
                = headerData(index.column(), Qt::Horizontal, ModelRoles::FieldNameRole)
                      .toString()
                      .toUpper();
            const bool image = field == QLatin1String("COMMENT_IMG");
            switch (role) {
            case ModelRoles::ShownValueRole:
                return shown;
            case Qt::DisplayRole:
                // The icon stands for the image, so the word "tak" is kept out of the cell and is
                // given out through ShownValueRole.
                if (image)
                    return QString();
                if (shown.typeId() == QMetaType::Double) {
                    if (field == QLatin1String("WPLACONO_KP"))
                        return Field::displayTextOf(FieldType::Bcd, QStringLiteral("0.00"), shown);
                    // The field is certain to exist here: the other double comes from POZOSTALO,
                    // and shownValue gives one just when that field was found. Its own format
                    // keeps the amount looking like the rest of the column.
                    const Field *f = dataset()->findField(field);
                    return Field::displayTextOf(f->type(), f->displayFormat(), shown);
                }
                return shown;
            case Qt::DecorationRole:
                return image && !shown.toString().isEmpty()
                           ? QVariant::fromValue(m_commentImageIcon)
                           : QVariant();
            case Qt::ToolTipRole:
                return image && !shown.toString().isEmpty()
                           ? QVariant(QStringLiteral("Uwagi w postaci obrazu"))
                           : QVariant();
            case Qt::TextAlignmentRole:
                // Amounts keep the alignment of the dataset model; of the remaining replaced
                // values, RODZAJ goes to the left and the others are centred.
                if (shown.typeId() == QMetaType::Double)
                    return DatasetModel::data(index, role);
                if (field == QLatin1String("RODZAJ"))
                    return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
                return QVariant(Qt::AlignCenter);
            default:
                break;
            }
        }
    }
    if (index.column() == noteColumn()) {
        // This column has an icon and nothing else, so every other role ends here and never
        // reaches DatasetModel, whose dataset has no such column.
        if (role != Qt::DecorationRole)
            return QVariant();
        try {
            // A note made of spaces alone counts as empty and gets no icon.
            if (!rowValue(index.row(), QStringLiteral("NOTATKA")).toString().trimmed().isEmpty())
                return QVariant::fromValue(m_noteIcon);
        } catch (const std::exception &e) {
            if (m_logging)
                m_logging->error(QStringLiteral("loadNoteIcon ") + QString::fromUtf8(e.what()));
        }
        return QVariant();
    }
    if (role == Qt::ForegroundRole) {
        // Colouring needs both the switch from the constructor and a yes from the m_colouring
        // callback, which is asked at each request, so a change takes effect on the next repaint.
        // An unset callback counts as no.
        if (!m_rowColouring || !(m_colouring && m_colouring()))
            return QVariant();
        try {
            const QColor colour
                = invoiceRowColour(true, rowValue(index.row(), QStringLiteral("ZAPLACONA")).toInt(),
                                   rowValue(index.row(), QStringLiteral("DATA_PL")).toDate(),
                                   currentDate());
            return colour.isValid() ? QVariant::fromValue(QBrush(colour)) : QVariant();
        } catch (const std::exception &e) {
            // The cell is still drawn, in the grid's colour.
            if (m_logging)
                m_logging->error(QStringLiteral("drawInvoiceColumn ") + QString::fromUtf8(e.what()));
            return QVariant();
        }
    }
    return DatasetModel::data(index, role);
}

QVariant ArchiveListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Title and field name are both empty for the note column, so comparing the field name with a
    // real field never matches it.
    if (orientation == Qt::Horizontal && section == noteColumn()) {
        if (role == Qt::DisplayRole)
            return QString();
        if (role == ModelRoles::FieldNameRole)
            return QString();
        return QVariant();
    }
    return DatasetModel::headerData(section, orientation, role);
}

Qt::ItemFlags ArchiveListModel::flags(const QModelIndex &index) const
{
    // The note cell can be selected with its row but not edited, and the base class is not asked
    // about a column outside its dataset.
    if (index.isValid() && index.column() == noteColumn())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return DatasetModel::flags(index);
}
