#pragma once

#include <QString>

class TDBGridTav;

// What the note dialog asks of its caller: caption, the note, its length limit
// and the saving of the edited note.
class IMemoBox
{
public:
    virtual void release() = 0;
    virtual QString getCaption() = 0;
    virtual QString getText() = 0;
    virtual int getMaxLength() = 0;
    // Stores the note; true lets the dialog close.
    virtual bool save(const QString &text) = 0;
    virtual ~IMemoBox() = default;
};

// The note ("Notatka" column) of the current row of a list grid. The kind names
// the owner in the caption: 0 document, 1 issuer, 2 customer, 3 goods, 4 person,
// 5 vehicle; another kind names none.
class MemoBox : public IMemoBox
{
public:
    MemoBox(TDBGridTav *grid, int kind, const QString &keyFieldName);

    void release() override;
    QString getCaption() override;
    QString getText() override;
    int getMaxLength() override;
    // True when the grid took the note; a refused write keeps the dialog open.
    bool save(const QString &text) override;

private:
    TDBGridTav *m_grid;
    int m_kind;
    QString m_keyFieldName;
};

// A new note object over the grid's current row; the caller ends it with release().
IMemoBox *createMemoBox(TDBGridTav *grid, int kind, const QString &keyFieldName);
