#pragma once

// For the source files of views whose layouts may leave widgets out: these do nothing to one that is missing.

#include "data/master/master_table.h"
#include "ui/framework/screen.h"

template <class T>
void ShowIfBound(const Handle<T>& widget, bool shown) {
  if (widget) widget->SetActive(shown);
}

inline void WriteIfBound(const Handle<Label>& label, std::string text) {
  if (label) label->SetText(std::move(text));
}

// The signal colours that the game's views share.
namespace ViewColor {
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color kBetter{0, 1, 0, 1};
inline constexpr Color kWorse{1, 0, 0, 1};
inline constexpr Color kModified{1, 235 / 255.f, 4 / 255.f, 1};
}  // namespace ViewColor
