#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct BattleUser;

// The cards of a battle with a skill slot that may fire at a timing: one of that timing, or one with sub-skills, whose
// draws are made at every timing. Nearly every card waits for another timing, and the engine visits only these.
//
// Every change to a card's slots and to a battle's list of cards goes through the model, which calls Changed(). An
// answer holds until then; after it, each timing is asked of the cards again. The cards appear in the order of the
// battle's list, each id once: the card FindCard gives for it.
class SkillIndex {
 public:
  static void Changed() { epoch_.fetch_add(1, std::memory_order_relaxed); }
  // How often Changed() has been called: an answer taken at one epoch holds while Epoch() gives the same.
  static uint64_t Epoch() { return epoch_.load(std::memory_order_relaxed); }

  // Where on, every answer is compared with a walk over every card's slots, so that a change that went past the model
  // stops the battle instead of turning its replay quietly. On in the tests and the soak.
  static void CheckAgainstWalk(bool on) { checkAgainstWalk_ = on; }
  static bool ChecksAgainstWalk() { return checkAgainstWalk_; }

  // The ids stay where they are until the next change.
  const std::vector<int>& DueAt(const BattleUser& user, std::string_view timing);

 private:
  struct Entry {
    std::string timing;
    uint64_t hash = 0;
    std::vector<int> cardIDs;
  };

  static uint64_t Hash(std::string_view timing);
  static std::vector<int> Walk(const BattleUser& user, std::string_view timing, bool cached);
  Entry* Find(std::string_view timing, uint64_t hash);
  Entry& Add(const BattleUser& user, std::string_view timing, uint64_t hash);
  void Check(const BattleUser& user, const Entry& entry) const;

  static inline std::atomic<uint64_t> epoch_{1};
#ifdef NDEBUG
  static inline bool checkAgainstWalk_ = false;
#else
  static inline bool checkAgainstWalk_ = true;
#endif

  uint64_t builtAt_ = 0;            // no epoch is 0
  const void* builtFor_ = nullptr;  // the list of cards, which a copy of the battle does not share
  std::deque<Entry> entries_;       // which keeps its entries in place as more are added
  // Open addressing over the entries by the hash of their timing: the place of each plus one, 0 for a free slot, in a
  // table of a power of two at least twice as long as the entries.
  std::vector<uint32_t> table_;
};
