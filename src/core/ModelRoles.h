#pragma once

#include <Qt>

// Item-model roles shared by the list grid (core_controls) and the models that feed it
// from the database layers, which cannot include the grid's header.
namespace ModelRoles {
// A horizontal header's field name: the name the grid's operations address a column by.
constexpr int FieldNameRole = Qt::UserRole + 100;
} // namespace ModelRoles
