#pragma once

#include <QString>

class QWidget;

// The caption a person reads beside the control: its accessible name, a label whose buddy
// it is, the nearest label to its left in its grid row, or the title of a group box that holds
// it alone; empty when none is found. A trailing colon is left out.
QString fieldCaption(const QWidget *control);

// The warning of a pick list left with a text that is none of its items ("Uwaga!" box):
// the family's "Wprowadzono niepoprawny identyfikator." with the field's caption and the
// text typed.
void showListItemRefusal(const QWidget *control, const QString &typed);
