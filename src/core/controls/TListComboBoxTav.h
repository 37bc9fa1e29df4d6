#pragma once

#include "TComboBoxTav.h"

// A pick list whose text must be one of its items: on leaving, a text that
// differs only in letter case becomes the item's own text; any other text is
// replaced by the first item with a warning, and the focus comes back. An
// empty box has nothing chosen yet: leaving it chooses nothing and warns of
// nothing.
class TListComboBoxTav : public TComboBoxTav
{
    Q_OBJECT

public:
    explicit TListComboBoxTav(QWidget *parent = nullptr);

    void DoExit() override;
};
