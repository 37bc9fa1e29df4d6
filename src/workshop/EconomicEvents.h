#pragma once

#include <QString>

class TavComboBox;

// The economic events a ledger row may name (table ZDARZENIA) and the two defaults that new
// sales and purchase documents take.

// The defaults live for the run of the program: empty until set.
void setDefaultSalesEconomicEvent(const QString &text);
QString getDefaultSalesEconomicEvent();
void setDefaultPurchaseEconomicEvent(const QString &text);
QString getDefaultPurchaseEconomicEvent();

// The longest event text the table holds.
constexpr int economicEventWidth = 50;

// Stores a new event and moves the events' table to it. An empty text, one longer than 50
// characters or one stored already is refused with a message naming the reason; a failed
// write is reported with message 65 and the reason. True when the event was stored.
bool appendEconomicEvent(const QString &text);
// Asks question 6, then deletes the event the events' table stands on (the grid's selected
// row). True when a row was deleted.
bool deleteEconomicEvent();
// Re-reads the events' table, so the grid shows the stored rows.
void refreshEconomicEvents();
// Refills an event list with the stored events in lower-case order, keeping its text when that
// event is still stored, else showing the first event.
void fillEconomicEventCombo(TavComboBox *combo);
