#pragma once

#include <functional>

// Asked before a numbered message (showNumberedMessage) is shown; false holds it back. A
// lower layer that knows a message would misname the cause (a record "not found" while the
// database server is gone) tells the real cause itself and holds such messages back.
// Returns the gate installed before.
using NumberedMessageGate = std::function<bool(int number)>;
NumberedMessageGate setNumberedMessageGate(NumberedMessageGate gate);
