#pragma once

// Lets the controls fill their lists from the working database: installs the reader of
// the control family that runs a statement on the data module's main connection. The
// program calls it once the data module exists; calling it again changes nothing.
void installControlsQueryReader();
