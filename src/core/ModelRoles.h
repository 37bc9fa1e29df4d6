#pragma once

#include <Qt>

// Item-model roles shared by the list grid (core_controls) and the models that feed it
// from the database layers, which cannot include the grid's header.
namespace ModelRoles {
// A horizontal header's field name: the name the grid's operations address a column by.
constexpr int FieldNameRole = Qt::UserRole + 100;
// A cell's value as the list shows it where that differs from the stored one (a flag as
// "tak"/"nie", a code as its name, an amount worked out from others); files written from the
// list (CSV) carry it in place of the stored value.
constexpr int ShownValueRole = Qt::UserRole + 101;
} // namespace ModelRoles
