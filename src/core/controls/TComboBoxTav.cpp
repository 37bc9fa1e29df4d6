/*
 * Passes the parent to TavComboBox and adds no behaviour itself.
 */
#include "TComboBoxTav.h"

TComboBoxTav::TComboBoxTav(QWidget *parent)
    : TavComboBox(parent)
{}
