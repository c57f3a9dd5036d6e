#include "battle/model/skill_index.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "base/cloning.h"
#include "base/errors.h"
#include "base/format.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/model/warm_lines.h"

namespace {

template <class Slot>
void Place(std::vector<Slot>& table, const Slot& slot) {
  const size_t mask = table.size() - 1;
  size_t at = slot.hash & mask;
  while (table[at].length != 0) at = (at + 1) & mask;
  table[at] = slot;
}

// The timings' numbers of the whole process. A number, once given, stays with its text: the entries are never taken
// back or changed, so a search reads them without a lock, and only the giving of a new number takes one.
struct TimingKey {
  uint64_t hash = 0;
  uint32_t key = 0;
  std::string text;
};

constexpr size_t kKeySlots = 2 * SkillIndex::kMaxKeys;  // a power of two, at most half full
std::atomic<const TimingKey*> keySlots[kKeySlots];
std::mutex keysGiven;
uint32_t lastKey = 0;  // under keysGiven

const TimingKey* FindKey(std::string_view timing, uint64_t hash, size_t& at) {
  for (at = hash & (kKeySlots - 1);; at = (at + 1) & (kKeySlots - 1)) {
    const TimingKey* entry = keySlots[at].load(std::memory_order_acquire);
    if (!entry) return nullptr;
    if (entry->hash == hash && entry->text == timing) return entry;
  }
}

}  // namespace

void SkillIndex::CheckAgainstWalk(bool on) {
  checkAgainstWalk_ = on;
  CheckFieldsMarks(on);
}

uint32_t SkillIndex::KeyOf(std::string_view timing) { return KeyOf(timing, Hash(timing)); }

uint32_t SkillIndex::KeyOf(std::string_view timing, uint64_t hash) {
  size_t at = 0;
  if (const TimingKey* entry = FindKey(timing, hash, at)) return entry->key;
  const std::scoped_lock lock(keysGiven);
  // The engine's named timings take the first numbers, in their order, before any other text: SkillTiming gives
  // them so as the code compiles.
  if (lastKey == 0) {
    for (const std::string_view named : kNamedTimings) GiveKey(named, Hash(named));
  }
  return GiveKey(timing, hash);  // or the number given meanwhile
}

// Under keysGiven.
uint32_t SkillIndex::GiveKey(std::string_view timing, uint64_t hash) {
  size_t at = 0;
  if (const TimingKey* entry = FindKey(timing, hash, at)) return entry->key;
  if (lastKey == kMaxKeys) return 0;
  auto entry = std::make_unique<TimingKey>(TimingKey{.hash = hash, .key = lastKey + 1, .text = std::string(timing)});
  ++lastKey;
  keySlots[at].store(entry.release(), std::memory_order_release);  // kept for the process's life
  return lastKey;
}

const std::vector<int>& SkillIndex::DueAt(const BattleUser& user, SkillTiming timing) {
  static const std::vector<int> kNone;
  const uint64_t now = Epoch();
  if (builtFor_ != &user.cardinfos || (builtAt_ != now && !StillHolds(user))) {
    Build(user, now);
  } else {
    builtAt_ = now;
  }
  // A named timing comes with its number; any other is found by its text.
  uint32_t key = timing.Key();
  uint64_t hash = 0;
  if (key == 0) {
    hash = Hash(timing);
    key = KeyOf(timing, hash);
  }
  const std::vector<int>* due = nullptr;
  if (key != 0) {
    if (key >= byKey_.size()) byKey_.resize(key + 1);
    if (byKey_[key] == 0) {
      if (!gathered_) GatherEveryTiming(user);
      std::vector<int> walked = gatheredWhole_ ? DueByKey(key) : Walk(user, timing, true);
      byKey_[key] = 1;
      if (!walked.empty()) {
        answers_.push_back(std::move(walked));
        byKey_[key] = static_cast<uint32_t>(answers_.size() + 1);
      }
    }
    due = byKey_[key] == 1 ? &kNone : &answers_[byKey_[key] - 2];
  } else {
    const Slot* slot = Find(timing, hash);
    if (!slot) slot = &Add(user, timing, hash);
    due = slot->answer == 0 ? &kNone : &answers_[slot->answer - 1];
  }
  if (checkAgainstWalk_) Check(user, timing, *due);
  return *due;
}

// Only a change of this battle's cards throws the answers away: the marks also move for every other battle.
bool SkillIndex::StillHolds(const BattleUser& user) const {
  const auto& cards = user.cardinfos.Items();
  if (cards.size() != cards_.size()) return false;
  for (size_t at = 0; at < cards.size(); ++at) {
    const CardInfoInBattle* card = cards[at].Get();
    if (card != cards_[at].first) return false;
    if (card && (card->ID != cards_[at].second || card->SlotsChangedAt() > builtAt_)) return false;
  }
  return true;
}

void SkillIndex::GatherEveryTiming(const BattleUser& user) {
  gathered_ = true;
  gatheredWhole_ = false;
  dueByKey_.clear();
  dueAtEvery_.clear();
  const auto& cards = user.cardinfos.Items();
  for (size_t place = 0; place < cards.size(); ++place) {
    const Ref<CardInfoInBattle>& card = cards[place];
    // As in Walk: a card whose id an earlier card holds is never found, and never fires.
    if (!card || user.FindCard(card->ID).Get() != card.Get()) continue;
    const DueCard due{.place = static_cast<uint32_t>(place), .cardID = card->ID};
    if (card->MayFireAtEveryTiming()) {
      dueAtEvery_.push_back(due);
      continue;
    }
    for (const std::string& timing : card->TimingsOfSlots()) {
      const uint32_t key = KeyOf(timing);
      if (key == 0) return;  // each timing walks the cards, as without numbers
      dueByKey_.push_back({.key = key, .place = due.place, .cardID = due.cardID});
    }
  }
  std::ranges::sort(dueByKey_, {}, [](const DueCard& due) { return std::pair(due.key, due.place); });
  gatheredWhole_ = true;
}

// The cards of that timing and the cards due at every timing, together in the order of the list.
std::vector<int> SkillIndex::DueByKey(uint32_t key) const {
  const auto ofKey = std::ranges::equal_range(dueByKey_, key, {}, &DueCard::key);
  std::vector<int> due;
  due.reserve(ofKey.size() + dueAtEvery_.size());
  auto each = ofKey.begin();
  auto every = dueAtEvery_.begin();
  while (each != ofKey.end() || every != dueAtEvery_.end()) {
    const bool takeEach = every == dueAtEvery_.end() || (each != ofKey.end() && each->place < every->place);
    due.push_back(takeEach ? (each++)->cardID : (every++)->cardID);
  }
  return due;
}

void SkillIndex::Build(const BattleUser& user, uint64_t now) {
  byKey_.clear();
  gathered_ = false;
  timings_ = 0;
  texts_.clear();
  answers_.clear();
  table_.clear();
  builtAt_ = now;
  builtFor_ = &user.cardinfos;
  ++builds_;
  cards_.clear();
  for (const Ref<CardInfoInBattle>& card : user.cardinfos.Items()) cards_.emplace_back(card.Get(), card ? card->ID : 0);
}

// Eight letters at a time: timings are short, and one is asked at every step of the battle.
uint64_t SkillIndex::Hash(std::string_view timing) {
  uint64_t hash = timing.size() * 0x9E3779B97F4A7C15u;
  size_t at = 0;
  for (; at + 8 <= timing.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, timing.data() + at, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDu;
  }
  uint64_t rest = 0;
  if (at < timing.size()) std::memcpy(&rest, timing.data() + at, timing.size() - at);
  hash = (hash ^ rest) * 0xC4CEB9FE1A85EC53u;
  return hash ^ (hash >> 29);
}

const SkillIndex::Slot* SkillIndex::Find(std::string_view timing, uint64_t hash) const {
  if (table_.empty()) return nullptr;
  const size_t mask = table_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    const Slot& slot = table_[at];
    if (slot.length == 0) return nullptr;
    if (slot.hash == hash && slot.length == timing.size() + 1 &&
        std::string_view(texts_).substr(slot.text, timing.size()) == timing) {
      return &slot;
    }
  }
}

const SkillIndex::Slot& SkillIndex::Add(const BattleUser& user, std::string_view timing, uint64_t hash) {
  Slot slot{
      .hash = hash, .length = static_cast<uint32_t>(timing.size() + 1), .text = static_cast<uint32_t>(texts_.size())};
  texts_.append(timing);
  std::vector<int> due = Walk(user, timing, true);
  if (!due.empty()) {
    answers_.push_back(std::move(due));
    slot.answer = static_cast<uint32_t>(answers_.size());
  }
  ++timings_;
  if (2 * timings_ > table_.size()) {
    size_t size = 32;
    while (size < 4 * timings_) size *= 2;
    std::vector<Slot> grown(size);
    for (const Slot& kept : table_) {
      if (kept.length != 0) Place(grown, kept);
    }
    table_ = std::move(grown);
  }
  Place(table_, slot);
  return *Find(timing, hash);
}

std::vector<int> SkillIndex::Walk(const BattleUser& user, SkillTiming timing, bool cached) {
  std::vector<int> due;
  for (const Ref<CardInfoInBattle>& card : user.cardinfos.Items()) {
    // A card whose id an earlier card holds is never found, and never fires.
    if (!card || user.FindCard(card->ID).Get() != card.Get()) continue;
    if (cached ? card->MayFireAt(timing) : card->MayFireAtByWalk(timing)) due.push_back(card->ID);
  }
  return due;
}

void SkillIndex::Check(const BattleUser& user, std::string_view timing, const std::vector<int>& due) const {
  const std::vector<int> walked = Walk(user, timing, false);
  if (walked == due) return;
  const auto text = [](const std::vector<int>& ids) {
    std::string line;
    for (const int id : ids) line += (line.empty() ? "" : " ") + std::to_string(id);
    return "[" + line + "]";
  };
  throw Error(Format("A change of the cards went past the index of skills: at {0} it gives {1}, the cards {2}", timing,
                     text(due), text(walked)));
}

void SkillIndex::Warm() const {
  WarmLines::AskFor(this);
  WarmLines::AskForItems(byKey_);
  WarmLines::AskForItems(table_);
  WarmLines::AskForItems(cards_);
  WarmLines::Ask(texts_.data(), texts_.size());
}
