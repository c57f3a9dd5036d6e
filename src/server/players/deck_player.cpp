#include "server/players/deck_player.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_set>

#include "base/text.h"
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
          .stats = std::move(stats.Sums),
          .made = true};
}

Dict DeckPlayer::Of(const UserInfo& user, const BattleSetting& deck, const DeckSeedRules& rules,
                    const SavedDigest& savedDigest) {
  std::unordered_set<int> keptCards(deck.CardList.Items().begin(), deck.CardList.Items().end());
  if (deck.MythCard > 0) keptCards.insert(deck.MythCard);
  if (rules.borrows) AddBestCards(user, keptCards);

  Dict player = PlayerRecords::Profile(user);
  List<Value> cards;
  std::map<std::pair<int, int>, List<int>> leftOut;  // by job and element
  // The transcendence skill that the deck chose for a card, found by number: the deck keeps its choices by text.
  const int unchosen = deck.GetCardTrSkillIdx(std::numeric_limits<int>::min());
  std::unordered_map<int, int> chosen;
  for (const std::string& key : deck.CardTrSkillIdxList.Keys()) {
    const std::optional<int> id = Text::TryParseInt(key);
    if (id && std::to_string(*id) == key) chosen[*id] = deck.GetCardTrSkillIdx(*id);
  }

  const List<Ref<CardInfo>>& collection = user.allCards;
  bool sameOrder = std::cmp_equal(cards_.size(), collection.Count());
  for (int i = 0; sameOrder && i < collection.Count(); ++i)
    sameOrder = cards_[static_cast<size_t>(i)] == collection[i].Get();
  if (!sameOrder) {  // the shares follow their cards to their new places
    std::unordered_map<const Object*, Share> known;
    for (size_t i = 0; i < cards_.size(); ++i) known.emplace(cards_[i], std::move(shares_[i]));
    cards_.assign(static_cast<size_t>(collection.Count()), nullptr);
    shares_.assign(static_cast<size_t>(collection.Count()), Share());
    for (int i = 0; i < collection.Count(); ++i) {
      cards_[static_cast<size_t>(i)] = collection[i].Get();
      if (auto found = known.find(collection[i].Get()); found != known.end()) {
        shares_[static_cast<size_t>(i)] = std::move(found->second);
      }
    }
  }

  for (int i = 0; i < collection.Count(); ++i) {
    const Ref<CardInfo>& card = collection[i];
    if (keptCards.contains(card->ID)) {
      cards.Add(PlayerRecords::ShortForm(*card));
      continue;
    }
    const std::optional<uint64_t> saved = savedDigest ? savedDigest(*card, i) : std::nullopt;
    const uint64_t digest = saved ? *saved : PlayerRecords::StoredDigestOf(*card);
    const auto choice = chosen.find(card->ID);
    const int trSkillIdx = choice == chosen.end() ? unchosen : choice->second;
    const bool banned = rules.bannedCards.Contains(card->MasterCardID);
    Share& share = shares_[static_cast<size_t>(i)];
    if (!share.made || share.digest != digest || share.trSkillIdx != trSkillIdx || share.banned != banned) {
      share = Make(*card, digest, trSkillIdx, banned);
    }
    if (share.counts) {
      List<int>& sums = leftOut[{share.job, share.element}];
      if (sums.Empty()) sums = List<int>::Filled(share.stats.Count());
      for (int s = 0; s < share.stats.Count(); ++s) sums[s] += share.stats[s];
    }
  }

  // Found by id, as the set-up finds them.
  const std::unordered_set<std::string> runes(deck.RuneSetting.Items().begin(), deck.RuneSetting.Items().end());
  const std::unordered_set<std::string> equipment(deck.EquippedItems.Items().begin(), deck.EquippedItems.Items().end());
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
