#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class Driver;

// With VORENDAL_SHOTS=DIR, pictures of the screen as it stands at 768 x 1024, 540 x 1260 and 540 x 960:
// DIR/NAME-768.png, DIR/NAME-540x1260.png and DIR/NAME-540.png. `settle` lets the layout follow each size before its
// picture. Without the variable nothing happens.
void ShotAtEachSize(Driver& driver, const std::string& name, const std::function<void()>& settle);
// The same at the sizes given, each saved as NAME-WIDTHxHEIGHT.png; the screen keeps the last size.
void ShotAtSizes(Driver& driver, const std::string& name, const std::vector<std::pair<int, int>>& sizes,
                 const std::function<void()>& settle);
