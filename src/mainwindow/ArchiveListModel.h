#pragma once

#include <Dataset.h>
#include <DatasetModel.h>

#include <QColor>
#include <QDate>
#include <QIcon>

#include <functional>

class ILogging;

// The font colour of a document row: with colouring on, an unpaid document (ZAPLACONA not 0)
// is red when its payment date lies before today and green otherwise; a paid one, and every
// row with colouring off, keeps the grid's colour (an invalid colour).
QColor invoiceRowColour(bool colouring, int zaplacona, const QDate &paymentDate,
                        const QDate &today);

// What is left to pay on a document as the list and the label above it show it: nothing on a
// paid one (ZAPLACONA 0); on an unpaid one the stored amount left, less what cash vouchers
// (KP) brought, never below zero.
double remainingToPay(int zaplacona, double pozostalo, double paidByVouchers);

// The name of a document kind stored as a code (RODZAJ), as the issue tab's kind list names
// it; a code the program does not know is shown as the number it is.
QString documentKindName(int code);

// A documents list for its grid: the list query's visible fields, then an untitled narrow
// column showing the note icon of rows with a note. With row colouring, the font colour says
// whether the document is paid or overdue. Stored codes are shown as what they mean:
// "Zapłacona" as "tak"/"nie" (the flag holds 0 for a paid document), "Pozostało" as what is
// left after payments and vouchers, "Rodzaj" as the kind's name, "Obraz uwag" as an icon.
class ArchiveListModel : public DatasetModel
{
    Q_OBJECT
public:
    ArchiveListModel(Dataset *dataset, bool rowColouring, QObject *parent = nullptr);

    // Whether colouring is switched on, asked at every paint.
    void setColouringSwitch(std::function<bool()> colouring) { m_colouring = std::move(colouring); }
    void setLogging(ILogging *logging) { m_logging = logging; }
    void setNoteIcon(const QIcon &icon) { m_noteIcon = icon; }
    void setCommentImageIcon(const QIcon &icon) { m_commentImageIcon = icon; }
    // The untitled note column.
    int noteColumn() const { return DatasetModel::columnCount(); }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The row's value of the field as read; invalid when the list has no such field.
    QVariant optionalValue(int row, const QString &field) const;
    bool hasField(const QString &field) const;

private:
    QVariant rowValue(int row, const QString &field) const;
    // The shown value of a field shown in words or worked out; invalid for the others.
    QVariant shownValue(const QModelIndex &index) const;

    bool m_rowColouring = false;
    std::function<bool()> m_colouring;
    ILogging *m_logging = nullptr;
    QIcon m_noteIcon;
    QIcon m_commentImageIcon;
};
