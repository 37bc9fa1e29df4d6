#pragma once

#include <functional>

// Told right before a document's save commits, on the thread saving. Returns the previous
// receiver.
using SaveCommitObserver = std::function<void()>;
SaveCommitObserver setSaveCommitObserver(SaveCommitObserver observer);
