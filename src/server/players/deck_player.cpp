#include "server/players/deck_player.h"

#include <algorithm>
#include <map>
#include <unordered_set>

#include "battle/model/card_info.h"
#include "core/backend_protocol.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "server/players/player_records.h"

namespace {

// A borrowed card is capped by the mean level of the player's best few cards (UserInfo::GetFriendCardLevelBase): with
// those few in the seed, the mean is the same.
void AddBestCards(const UserInfo& user, std::unordered_set<int>& kept) {
  const auto levelOf = [](const CardInfo& card) {
    return card.IsTr ? card.TrLevel + CardInfo::STANDARD_LEVEL : card.Level;
  };
  std::vector<const CardInfo*> best;
  best.reserve(user.allCards.Count());
  for (const Ref<CardInfo>& card : user.allCards) best.push_back(card.Get());
  const int counted = std::min(MasterTable::Const()->FriendCardLevelCount, user.allCards.Count());
  if (counted <= 0) return;
  std::nth_element(best.begin(), best.begin() + (counted - 1), best.end(),
                   [&](const CardInfo* a, const CardInfo* b) { return levelOf(*a) > levelOf(*b); });
  for (int i = 0; i < counted; ++i) kept.insert(best[i]->ID);
}

}  // namespace

DeckPlayer::Share DeckPlayer::Make(const Object& card, uint64_t digest, int trSkillIdx, bool banned) {
  // Made from the text of its stored form, as the seed's reader makes it, and set up as the battle sets up every card.
  const Value form = BackendProtocol::Read(BackendProtocol::Write(PlayerRecords::ShortForm(card)));
  const Ref<CardInfo> made = Util::RecordFrom<CardInfo>(form);
  made->UpdateBasicInfo(trSkillIdx, banned);
  TeamMateStats stats;
  stats.Add(*made);
  return {.digest = digest,
          .trSkillIdx = trSkillIdx,
          .banned = banned,
          .counts = made->CanBeTeamMate(),
          .job = static_cast<int>(made->GetJob()),
          .element = static_cast<int>(made->GetAtb()),
          .stats = std::move(stats.Sums)};
}

Dict DeckPlayer::Of(const UserInfo& user, const BattleSetting& deck, const DeckSeedRules& rules) {
  std::unordered_set<int> keptCards(deck.CardList.Items().begin(), deck.CardList.Items().end());
  if (deck.MythCard > 0) keptCards.insert(deck.MythCard);
  if (rules.borrows) AddBestCards(user, keptCards);

  Dict player = PlayerRecords::Profile(user);
  List<Value> cards;
  std::map<std::pair<int, int>, List<int>> leftOut;  // by job and element
  std::unordered_map<const Object*, Share> kept;
  for (const Ref<CardInfo>& card : user.allCards) {
    if (keptCards.contains(card->ID)) {
      cards.Add(PlayerRecords::ShortForm(*card));
      continue;
    }
    const uint64_t digest = PlayerRecords::StoredDigestOf(*card);
    const int trSkillIdx = deck.GetCardTrSkillIdx(card->ID);
    const bool banned = rules.bannedCards.Contains(card->MasterCardID);
    auto found = shares_.extract(card.Get());
    if (found.empty()) found = kept.extract(card.Get());
    const bool current = !found.empty() && found.mapped().digest == digest &&
                         found.mapped().trSkillIdx == trSkillIdx && found.mapped().banned == banned;
    Share share = current ? std::move(found.mapped()) : Make(*card, digest, trSkillIdx, banned);
    if (share.counts) {
      List<int>& sums = leftOut[{share.job, share.element}];
      if (sums.Empty()) sums = List<int>::Filled(share.stats.Count());
      for (int i = 0; i < share.stats.Count(); ++i) sums[i] += share.stats[i];
    }
    kept.insert_or_assign(card.Get(), std::move(share));
  }
  shares_ = std::move(kept);

  // Found by id, as the set-up finds them.
  const std::unordered_set<std::string> runes(deck.RuneSetting.Items().begin(), deck.RuneSetting.Items().end());
  const std::unordered_set<std::string> equipment(deck.EquippedItems.Items().begin(),
                                                  deck.EquippedItems.Items().end());
  List<Value> keptRunes, keptEquipment;
  for (const Ref<RuneInfo>& rune : user.allRunes) {
    if (runes.contains(rune->objectId)) keptRunes.Add(PlayerRecords::ShortForm(*rune));
  }
  for (const Ref<EquipmentInfo>& piece : user.allEquipItems) {
    if (equipment.contains(piece->objectId)) keptEquipment.Add(PlayerRecords::ShortForm(*piece));
  }

  for (const BelongingList& list : PlayerRecords::BelongingLists()) player.Set(list.field, List<Value>());
  player.Set("allCards", std::move(cards));
  player.Set("allRunes", std::move(keptRunes));
  player.Set("allEquipItems", std::move(keptEquipment));
  List<Value> teamMates;
  for (const auto& [kind, sums] : leftOut) {
    teamMates.Add(Dict{{"Job", kind.first}, {"Element", kind.second}, {"Sums", sums}});
  }
  player.Set("LeftOutTeamMates", std::move(teamMates));
  return player;
}
