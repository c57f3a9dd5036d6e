/*
 * Looks up texts by key and fills the tags inside them. ReplaceColorTag swaps names for colours,
 * while ReplaceConditionParamTag finds a tag for each number, turns the tag's last part into a
 * format and puts the formatted number in its place.
 */
#include "core/local_text.h"

#include "core/colors.h"

namespace {

// The first tag of that parameter. It runs to the last "%]" of its line, so a line holds one tag at most.
std::string FindConditionTag(std::string_view text, const std::string& opening) {
  for (size_t start = text.find(opening); start != text.npos; start = text.find(opening, start + 1)) {
    // Without a line break the count is huge and substr stops at the end of the text.
    const std::string_view line = text.substr(start, text.find('\n', start) - start);
    const size_t closing = line.rfind("%]");
    if (closing != line.npos && closing >= opening.size()) return std::string(line.substr(0, closing + 2));
  }
  return "";
}

// A tag writes its format with square brackets for braces.
std::string FormatOfTag(const std::string& tag) {
  // The opening holds three underscores, so part 3 exists: "[%ConditionParam_0_1_[0:0.#]%]" gives
  // "[0:0.#]" and then "{0:0.#}".
  std::string format = Text::Replace(Text::Split(tag, '_')[3], "%]", "");
  std::ranges::replace(format, '[', '{');
  std::ranges::replace(format, ']', '}');
  return format;
}

}  // namespace

namespace ClientUtil {

std::string GetLocalStr(std::string_view key, bool existingValueOnly) {
  if (key.empty()) return "";
  std::string text = Localization::Get(key);
  // A key without a text comes back as itself, so a text equal to its key counts as missing too.
  if (existingValueOnly && text == key) return "";
  return text;
}

std::string DaysText(int days) { return Format(GetLocalStr("LABEL_DATE"), days); }

std::string GetLocalSkillStr(std::string_view key, bool existingValueOnly) {
  return ReplaceColorTag(GetLocalStr(key, existingValueOnly));
}

std::string ReplaceColorTag(std::string text) {
  // Both in the order of their enumerations.
  constexpr const char* kAttributeTags[] = {"%Fire%", "%Water%", "%Earth%"};
  constexpr const char* kCategoryTags[] = {"%Sword%", "%Magic%", "%Faith%"};
  for (int i = 0; i < std::ssize(kAttributeTags); ++i) {
    text = Text::Replace(text, kAttributeTags[i], GetAttributeColorForFont(CardAttribute{i}).ToHex());
  }
  for (int i = 0; i < std::ssize(kCategoryTags); ++i) {
    text = Text::Replace(text, kCategoryTags[i], GetJobCategoryColorForFont(JobCategory{i}));
  }
  return text;
}

std::string ReplaceConditionParamTag(std::string str, const List<List<double>>& oriCndts,
                                     const List<List<double>>& cndts) {
  if (oriCndts.Empty()) return str;
  for (int term = 0; term < cndts.Count(); ++term) {
    for (int index = 0; index < cndts[term].Count(); ++index) {
      const std::string tag = FindConditionTag(str, Format("[%ConditionParam_{0}_{1}_", term, index));
      if (tag.empty()) continue;
      std::string shown = Format(FormatOfTag(tag), cndts[term][index]);
      // `oriCndts` is only indexed where a tag was found, and needs an entry there. With 2 before
      // and 2.5 now, "{0:0.#}" gives "[7FFF00]2.5[-]".
      if (oriCndts[term][index] != cndts[term][index]) shown = "[7FFF00]" + shown + "[-]";
      str = Text::Replace(str, tag, shown);
    }
  }
  return str;
}

}  // namespace ClientUtil
