#pragma once

#include "platform/scene/node.h"

class Label;
class ProgressBar;

// The count of a progress toast, rolled from `from` to `to` on its label ("3 / 5", capped at `repeat`) and its bar,
// with `finishEff` shown as the bar fills. `append`: the toast on show goes on with a newer count and rolls almost at
// once. `done` runs when the roll ends. `format` writes the count and the goal.
void RollToastCount(const Handle<ProgressBar>& bar, const Handle<Label>& label, const Handle<Node>& finishEff,
                    int64_t from, int64_t to, int64_t repeat, bool append, Callback done,
                    const char* format = "{0} / {1}");
