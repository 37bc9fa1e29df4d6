#pragma once

#include "TavPlainTextEdit.h"

// The multi-line field bound to a data set column (the weekly planner). The
// binding itself is made by the window (plainText is the bound property).
class TDBMemoTav : public TavPlainTextEdit
{
    Q_OBJECT

public:
    explicit TDBMemoTav(QWidget *parent = nullptr);
};
