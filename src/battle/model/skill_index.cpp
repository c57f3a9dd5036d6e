#include "battle/model/skill_index.h"

#include <algorithm>
#include <cstring>

#include "base/errors.h"
#include "base/format.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"

namespace {

void Place(std::vector<uint32_t>& table, uint64_t hash, size_t place) {
  const size_t mask = table.size() - 1;
  size_t at = hash & mask;
  while (table[at] != 0) at = (at + 1) & mask;
  table[at] = static_cast<uint32_t>(place + 1);
}

}  // namespace

const std::vector<int>& SkillIndex::DueAt(const BattleUser& user, std::string_view timing) {
  const uint64_t now = Epoch();
  if (builtAt_ != now || builtFor_ != &user.cardinfos) {
    entries_.clear();
    table_.clear();
    builtAt_ = now;
    builtFor_ = &user.cardinfos;
  }
  const uint64_t hash = Hash(timing);
  Entry* found = Find(timing, hash);
  const Entry& entry = found ? *found : Add(user, timing, hash);
  if (checkAgainstWalk_) Check(user, entry);
  return entry.cardIDs;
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

SkillIndex::Entry* SkillIndex::Find(std::string_view timing, uint64_t hash) {
  if (table_.empty()) return nullptr;
  const size_t mask = table_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    if (table_[at] == 0) return nullptr;
    Entry& entry = entries_[table_[at] - 1];
    if (entry.hash == hash && entry.timing == timing) return &entry;
  }
}

SkillIndex::Entry& SkillIndex::Add(const BattleUser& user, std::string_view timing, uint64_t hash) {
  Entry& entry = entries_.emplace_back(std::string(timing), hash, Walk(user, timing, true));
  if (2 * entries_.size() > table_.size()) {
    size_t size = 32;
    while (size < 4 * entries_.size()) size *= 2;
    table_.assign(size, 0);
    for (size_t place = 0; place < entries_.size(); ++place) Place(table_, entries_[place].hash, place);
  } else {
    Place(table_, hash, entries_.size() - 1);
  }
  return entry;
}

std::vector<int> SkillIndex::Walk(const BattleUser& user, std::string_view timing, bool cached) {
  std::vector<int> due;
  for (const Ref<CardInfoInBattle>& card : user.cardinfos.Items()) {
    // A card whose id an earlier card holds is never found, and never fires.
    if (!card || user.FindCard(card->ID).Get() != card.Get()) continue;
    if (cached ? card->MayFireAt(timing) : card->MayFireAtByWalk(timing)) due.push_back(card->ID);
  }
  return due;
}

void SkillIndex::Check(const BattleUser& user, const Entry& entry) const {
  const std::vector<int> walked = Walk(user, entry.timing, false);
  if (walked == entry.cardIDs) return;
  const auto text = [](const std::vector<int>& ids) {
    std::string line;
    for (const int id : ids) line += (line.empty() ? "" : " ") + std::to_string(id);
    return "[" + line + "]";
  };
  throw Error(Format("A change of the cards went past the index of skills: at {0} it gives {1}, the cards {2}",
                     entry.timing, text(entry.cardIDs), text(walked)));
}
