#include "battle/model/skill_index.h"

#include <algorithm>

#include "base/errors.h"
#include "base/format.h"
#include "battle/model/battle_user.h"
#include "battle/model/card_info_in_battle.h"

const std::vector<int>& SkillIndex::DueAt(const BattleUser& user, std::string_view timing) {
  const uint64_t now = Epoch();
  if (builtAt_ != now || builtFor_ != &user.cardinfos) {
    entries_.clear();
    builtAt_ = now;
    builtFor_ = &user.cardinfos;
  }
  const auto found = std::ranges::find_if(entries_, [timing](const Entry& entry) { return entry.timing == timing; });
  const Entry& entry =
      found != entries_.end() ? *found : entries_.emplace_back(std::string(timing), Walk(user, timing, true));
  if (checkAgainstWalk_) Check(user, entry);
  return entry.cardIDs;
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
