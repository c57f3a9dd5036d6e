#pragma once

#include "base/base.h"

namespace ClientUtil {

// The text of a key in the current language. A key without one gives itself, or nothing with `existingValueOnly`.
std::string GetLocalStr(std::string_view key, bool existingValueOnly = false);

// The same, used as a format.
template <class... Args>
  requires(sizeof...(Args) > 0)
std::string GetLocalStr(std::string_view key, bool existingValueOnly, const Args&... args) {
  return Format(GetLocalStr(key, existingValueOnly), args...);
}

// A format's arguments come after the flag; this stops a number from being taken for it.
template <class T>
  requires(!std::is_same_v<T, bool>)
std::string GetLocalStr(std::string_view key, const T& notTheFlag, const auto&...) = delete;

// "{0} days" for a count of days, one day too.
std::string DaysText(int days);

std::string GetLocalSkillStr(std::string_view key, bool existingValueOnly = false);

// Turns "%Fire%", "%Sword%" and the like into the digits of their colours.
std::string ReplaceColorTag(std::string text);
// Fills "[%ConditionParam_i_j_[0:0.#]%]" with current[i][j], in green where it differs from original[i][j].
std::string ReplaceConditionParamTag(std::string str, const List<List<double>>& oriCndts,
                                     const List<List<double>>& cndts);

}  // namespace ClientUtil
