#pragma once

#include <vector>

// One reporting view as an earlier build of the program created it: the name and the whole
// CREATE VIEW statement.
struct ReferenceView
{
    const char *name;
    const char *statement;
};

// The 45 views in their order of creation.
const std::vector<ReferenceView> &referenceViews();
