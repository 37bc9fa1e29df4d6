/*
 * Adds nothing to TavPlainTextEdit beyond passing the parent on.
 */
#include "TDBMemoTav.h"

TDBMemoTav::TDBMemoTav(QWidget *parent)
    : TavPlainTextEdit(parent)
{}
