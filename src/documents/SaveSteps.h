#pragma once

#include <QString>

#include <functional>

// Told as a save of a document reaches a named step, inside its transaction: "rows held" once
// every row the save locks and writes is held, just before the commit. Returns the previous
// observer.
using SaveStepObserver = std::function<void(const QString &step)>;
SaveStepObserver setSaveStepObserver(SaveStepObserver observer);
// Tells the observer that a save reached the step; every numbered save calls it, whatever its
// kind.
void enterSaveStep(const QString &step);
