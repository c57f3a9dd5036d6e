#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "battle/model/skill_timing.h"

struct BattleUser;

// The cards of a battle with a skill slot that may fire at a timing: one of that timing, or one with sub-skills, whose
// draws are made at every timing. Nearly every card waits for another timing, and the engine visits only these.
//
// Every change to a card's slots and to a battle's list of cards goes through the model, which calls Changed(), and a
// card keeps the mark of its slots' last change. The marks are counted over the whole process, so a battle made
// elsewhere moves them on too: at the first question after a move, the index looks over its own battle's cards (the
// list as it stood, and each card's mark) and keeps every answer when none of them changed. Otherwise each timing is
// asked of the cards again. The cards appear in the order of the battle's list, each id once: the card FindCard gives
// for it.
class SkillIndex {
 public:
  // A mark later than every one given before it, in any battle.
  static uint64_t Changed() { return epoch_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // The last mark given: an answer taken at one epoch holds while Epoch() gives the same.
  static uint64_t Epoch() { return epoch_.load(std::memory_order_relaxed); }

  // Where on, every answer is compared with a walk over every card's slots, so that a change that went past the model
  // stops the battle instead of turning its replay quietly. On in the tests and the soak. So are the marks of writes
  // of the records that a battle shows (CheckFieldsMarks).
  static void CheckAgainstWalk(bool on);
  static bool ChecksAgainstWalk() { return checkAgainstWalk_; }

  // The ids stay where they are until the next change.
  const std::vector<int>& DueAt(const BattleUser& user, SkillTiming timing);
  // A timing's number, the same in every battle of the process, given at its first question anywhere: 1 and up, or 0
  // once kMaxKeys are given, when the battles find that timing by its text as below. The numbers' table is read by
  // every battle and so stays in the caches, where a battle's own table of texts comes cold with its next move.
  static uint32_t KeyOf(std::string_view timing);
  static constexpr uint32_t kMaxKeys = 1024;
  // How often the answers were thrown away and asked again of the cards.
  uint64_t Builds() const { return builds_; }
  // Asks ahead for the table, the list of cards and the texts (WarmLines).
  void Warm() const;

 private:
  // A timing without a number, asked since the last change. A search compares the hash and the length where the slot
  // lies, and the text only on a match, in one buffer for every text; an answer that no card is due for is given from
  // the slot, without reaching a list. Most answers are such: the table is all that most searches touch.
  struct Slot {
    uint64_t hash = 0;
    uint32_t length = 0;  // of the timing, plus one; 0 for a free slot
    uint32_t text = 0;    // where its text begins in texts_
    uint32_t answer = 0;  // the place of its cards in answers_, plus one; 0 when none is due
  };

  static uint64_t Hash(std::string_view timing);
  static uint32_t KeyOf(std::string_view timing, uint64_t hash);
  static uint32_t GiveKey(std::string_view timing, uint64_t hash);
  static std::vector<int> Walk(const BattleUser& user, SkillTiming timing, bool cached);
  const Slot* Find(std::string_view timing, uint64_t hash) const;
  const Slot& Add(const BattleUser& user, std::string_view timing, uint64_t hash);
  void Check(const BattleUser& user, std::string_view timing, const std::vector<int>& due) const;
  bool StillHolds(const BattleUser& user) const;
  void GatherEveryTiming(const BattleUser& user);
  std::vector<int> DueByKey(uint32_t key) const;
  void Build(const BattleUser& user, uint64_t now);

  static inline std::atomic<uint64_t> epoch_{1};
#ifdef NDEBUG
  static inline bool checkAgainstWalk_ = false;
#else
  static inline bool checkAgainstWalk_ = true;
#endif

  uint64_t builtAt_ = 0;            // no epoch is 0; moved on when the cards are found as they were
  const void* builtFor_ = nullptr;  // the list of cards, which a copy of the battle does not share
  uint64_t builds_ = 0;
  // The list as it was built from: each card and its id, in order.
  std::vector<std::pair<const void*, int>> cards_;
  // The answers by the timing's number, for the timings asked since the last change: 0 for one not asked, 1 when no
  // card is due, else the place of its cards in answers_, plus two.
  std::vector<uint32_t> byKey_;
  // Every card's timings, gathered in one walk over the cards at the first numbered question since the last change,
  // where each timing would walk them again: (the timing's number, the card's place in the list, its id), in that
  // order. The cards due at every timing apart, by place. Not used when one of the timings has no number.
  struct DueCard {
    uint32_t key = 0;
    uint32_t place = 0;
    int cardID = 0;
  };
  bool gathered_ = false;
  bool gatheredWhole_ = false;
  std::vector<DueCard> dueByKey_;
  std::vector<DueCard> dueAtEvery_;
  // Only for the timings without a number: those asked since the last change.
  size_t timings_ = 0;
  std::string texts_;
  std::deque<std::vector<int>> answers_;  // which keeps each in place as more are added
  // Open addressing by the hash of the timing, in a table of a power of two at least twice as long as the timings.
  std::vector<Slot> table_;
};
