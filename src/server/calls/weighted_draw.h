#pragma once

#include "base/base.h"

// Draws with the server's own generator.

// An index by the weights, each weight's share of their sum; -1 when they add up to nothing.
int DrawIndex(const List<double>& weights);
int DrawBelow(int count);  // evenly, 0 <= result < count

// Each weight's share of their sum, or nothing but zeros.
List<double> Shares(const List<double>& weights);
