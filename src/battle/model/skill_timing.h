#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

// The timings that the engine itself names where it asks which skills fire. Each takes its place here plus one as its
// number in every battle of the process (SkillIndex::KeyOf gives them these before any other text), so a question
// written with one of these texts is answered by number, with no search of the timings' table and no text compared.
inline constexpr std::string_view kNamedTimings[] = {
    "AfterAttackFinished",
    "AfterCardAttack",
    "AfterGoTrash",
    "AfterHit",
    "AfterLastHit",
    "AfterMonsterAttack",
    "AfterMonsterTurn",
    "AfterOtherCardAttack",
    "AfterTimeTravel",
    "AfterTurnPassed",
    "AfterUpdateCombinationFinished",
    "AllLeftCardAfterHit",
    "AllRightCardAfterHit",
    "BeforeAfterGoTrash",
    "BeforeApplyPersistStat",
    "BeforeAttackReady",
    "BeforeAttackReady2",
    "BeforeAttackStart",
    "BeforeCardAttack",
    "BeforeCardHeal",
    "BeforeDiscard",
    "BeforeGoTrash",
    "BeforeHeal",
    "BeforeHit",
    "BeforeMonsterTurn",
    "BeforeSkillCheck",
    "BeforeTargeting",
    "BeforeUserDie1",
    "BeforeUserDie2",
    "FirstBeforeShuffle",
    "GoTrashWithoutAttack",
    "GoTrashWithoutHeal",
    "LeftCardAfterHit",
    "NoKillHit",
    "OnApplied",
    "OnCardHeal",
    "OnCriticalHit",
    "OnCurePoison",
    "OnFirstShuffle",
    "OnGameStart",
    "OnGiveField",
    "OnHit",
    "OnKill",
    "OnMerged",
    "OnNoCriticalHit",
    "OnOtherCardApplied",
    "OnOtherCardTrashToField",
    "OnProceedTurn",
    "OnResurrect",
    "OnTrashToField",
    "OnUpdateCombination",
    "RightCardAfterHit",
    "UseSwapChance",
    "Wait",
    "WaitAfterCombi",
    "WaitBeforeCombi",
    "WithHit",
};

// A timing asked at: its text, and its number where the engine names it (kNamedTimings), taken as the code compiles.
// Any other text, as a rule's timing made at play, carries none and is found by its text.
class SkillTiming {
 public:
  consteval SkillTiming(const char* text) : text_(text), key_(NamedKey(text_)) {}
  SkillTiming(std::string_view text) : text_(text) {}
  SkillTiming(const std::string& text) : text_(text) {}

  std::string_view Text() const { return text_; }
  // 1 and up for a named timing, the number SkillIndex::KeyOf gives its text; 0 for any other.
  uint32_t Key() const { return key_; }
  operator std::string_view() const { return text_; }

  static consteval uint32_t NamedKey(std::string_view text) {
    for (size_t at = 0; at < std::size(kNamedTimings); ++at) {
      if (kNamedTimings[at] == text) return static_cast<uint32_t>(at + 1);
    }
    return 0;
  }

 private:
  std::string_view text_;
  uint32_t key_ = 0;
};

// A text named twice would take a second number that it never answers to, and every later one would be off by one.
consteval bool EachTimingNamedOnce() {
  for (size_t at = 0; at < std::size(kNamedTimings); ++at) {
    for (size_t next = at + 1; next < std::size(kNamedTimings); ++next) {
      if (kNamedTimings[at] == kNamedTimings[next]) return false;
    }
  }
  return true;
}
static_assert(EachTimingNamedOnce());
