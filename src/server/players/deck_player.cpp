/*
 * Builds the player part of a battle seed for one deck: the deck's own cards, runes and equipment
 * are written out, and the remaining cards shrink to sums per job and element. `Of` keeps running
 * totals of the whole collection, takes out the cards it writes, swaps the shares of cards that
 * this deck or mode treats otherwise, and emits the rest. `CardChanged` and `Reshaped` only note
 * what went stale; the next `Of` repairs single cards or rebuilds through `TakeIn`. Shares are
 * indexed by place in the collection, so they hold only while `Holds` finds the same records in
 * the same order.
 */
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
  // Puts both kinds of card on one scale. If STANDARD_LEVEL were 60, a card with IsTr and TrLevel
  // 5 would rank as 65, above a plain card of level 62.
  const auto levelOf = [](const CardInfo& card) {
    return card.IsTr ? card.TrLevel + CardInfo::STANDARD_LEVEL : card.Level;
  };
  std::vector<const CardInfo*> best;
  best.reserve(user.allCards.Count());
  for (const Ref<CardInfo>& card : user.allCards) best.push_back(card.Get());
  const int counted = std::min(MasterTable::Const()->FriendCardLevelCount, user.allCards.Count());
  // An empty collection must leave here, as `counted - 1` would point before the first element.
  if (counted <= 0) return;
  // Only the front `counted` places matter, in no order among themselves, so a full sort is not
  // needed. Equal levels at the edge may fall either way without changing the mean.
  std::nth_element(best.begin(), best.begin() + (counted - 1), best.end(),
                   [&](const CardInfo* a, const CardInfo* b) { return levelOf(*a) > levelOf(*b); });
  for (int i = 0; i < counted; ++i) kept.insert(best[i]->ID);
}

}  // namespace

// The digest, skill and ban are kept in the share beside its numbers, because callers compare them
// to decide whether the share can be used again.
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
          .masterCardId = made->MasterCardID,
          .stats = std::move(stats.Sums),
          .made = true};
}

// Adds a share with sign 1 and takes it out with -1. The share taken out must be the very one
// added, or the totals drift. A card that cannot be a team mate is passed over both ways, which
// keeps the two in balance.
void DeckPlayer::Count(Totals& totals, const Share& share, int sign) {
  if (!share.counts) return;
  Kind& kind = totals[{share.job, share.element}];
  kind.cards += sign;
  if (kind.sums.size() < static_cast<size_t>(share.stats.Count())) kind.sums.resize(share.stats.Count());
  for (int s = 0; s < share.stats.Count(); ++s) kind.sums[static_cast<size_t>(s)] += int64_t{sign} * share.stats[s];
}

// Notes the address alone. `Of` reads through it only after finding it among the places of a
// collection that `Holds` has confirmed. A card noted twice does no harm: the second repair takes
// out what the first put in.
void DeckPlayer::CardChanged(const Object& card) {
  changed_.push_back(&card);
  // Many changes between two seeds are cheaper taken in whole.
  if (changed_.size() > cards_.size()) Reshaped("allCards");
}

// Only marks the list stale. Notes on single cards are dropped, since the rebuild looks at every
// card anyway, and some may point to records now gone. Other list names change nothing here.
void DeckPlayer::Reshaped(std::string_view list) {
  if (list == "allCards") {
    current_ = false;
    changed_.clear();
  } else if (list == "allRunes") {
    runes_.current = false;
  } else if (list == "allEquipItems") {
    equipment_.current = false;
  }
}

uint64_t DeckPlayer::DigestOf(const Object& card, int place, const SavedDigest& savedDigest) const {
  const std::optional<uint64_t> saved = savedDigest ? savedDigest(card, place) : std::nullopt;
  return saved ? *saved : PlayerRecords::StoredDigestOf(card);
}

// Compares addresses, not contents: it sees cards added, removed or moved, but a card changed in
// place must be told through `CardChanged`.
bool DeckPlayer::Holds(const UserInfo& user) const {
  const List<Ref<CardInfo>>& collection = user.allCards;
  if (std::cmp_not_equal(cards_.size(), collection.Count())) return false;
  for (int i = 0; i < collection.Count(); ++i) {
    if (cards_[static_cast<size_t>(i)] != collection[i].Get()) return false;
  }
  return true;
}

void DeckPlayer::TakeIn(const UserInfo& user, int trSkillIdx, const SavedDigest& savedDigest) {
  // The shares follow their cards to their new places.
  std::unordered_map<const Object*, Share> known;
  // Must come before the lists are wiped below. A new record may sit where an old one was, so a
  // share found by address is used again only if its digest still agrees.
  for (size_t i = 0; i < cards_.size(); ++i) known.emplace(cards_[i], std::move(shares_[i]));
  const List<Ref<CardInfo>>& collection = user.allCards;
  const size_t count = static_cast<size_t>(collection.Count());
  cards_.assign(count, nullptr);
  shares_.assign(count, Share());
  places_.clear();
  byId_.clear();
  byMaster_.clear();
  totals_.clear();
  // These are keyed by place, and a place may now belong to another card.
  otherShares_.clear();
  changed_.clear();
  uniqueIds_ = true;
  for (size_t i = 0; i < count; ++i) {
    const CardInfo& card = *collection[static_cast<int64_t>(i)];
    cards_[i] = &card;
    const uint64_t digest = DigestOf(card, static_cast<int>(i), savedDigest);
    Share& share = shares_[i];
    if (auto found = known.find(&card); found != known.end()) share = std::move(found->second);
    if (!share.made || share.digest != digest || share.trSkillIdx != trSkillIdx || share.banned) {
      share = Make(card, digest, trSkillIdx, false);
    }
    places_[&card] = i;
    // The emplace stands first so that it runs even after a duplicate has been met.
    uniqueIds_ = byId_.emplace(card.ID, i).second && uniqueIds_;
    byMaster_[share.masterCardId].push_back(i);
    Count(totals_, share, 1);
  }
  // With a shared id the index would name just one of the cards, so `PlacesOf` walks the
  // collection instead.
  if (!uniqueIds_) byId_.clear();
  baseTrSkillIdx_ = trSkillIdx;
  current_ = true;
}

// For ids 7, 9, 7 a search for 7 takes the walk and gives places 0 and 2. An id that no card has
// gives an empty list.
std::vector<size_t> DeckPlayer::PlacesOf(const UserInfo& user, int id) const {
  std::vector<size_t> places;
  if (uniqueIds_) {
    const auto found = byId_.find(id);
    if (found != byId_.end() && user.allCards[static_cast<int64_t>(found->second)]->ID == id) {
      places.push_back(found->second);
    }
    return places;
  }
  for (int i = 0; i < user.allCards.Count(); ++i) {
    if (user.allCards[i]->ID == id) places.push_back(static_cast<size_t>(i));
  }
  return places;
}

namespace {

// The records of a list that the deck names by id, in the list's order, found by an index of the list's ids that is
// made again only when the list changed shape.
template <class Record>
List<Value> KeptRecords(const List<Ref<Record>>& list, const List<std::string>& ids, auto& found) {
  bool same = found.current && std::cmp_equal(found.records.size(), list.Count());
  for (int i = 0; same && i < list.Count(); ++i) same = found.records[static_cast<size_t>(i)] == list[i].Get();
  if (!same) {
    found.records.clear();
    found.places.clear();
    for (int i = 0; i < list.Count(); ++i) {
      found.records.push_back(list[i].Get());
      found.places[list[i]->objectId].push_back(static_cast<size_t>(i));
    }
    found.current = true;
  }
  std::vector<size_t> places;
  for (const std::string& id : ids) {
    const auto at = found.places.find(id);
    if (at == found.places.end()) continue;
    for (const size_t place : at->second) {
      if (list[static_cast<int64_t>(place)]->objectId == id) places.push_back(place);
    }
  }
  // The ids come in the deck's order and may repeat. Places 3, 0, 3 become 0, 3, so each record is
  // written once, in the list's order.
  std::ranges::sort(places);
  places.erase(std::unique(places.begin(), places.end()), places.end());
  List<Value> kept;
  for (const size_t place : places) kept.Add(PlayerRecords::ShortForm(*list[static_cast<int64_t>(place)]));
  return kept;
}

}  // namespace

Dict DeckPlayer::Of(const UserInfo& user, const BattleSetting& deck, const DeckSeedRules& rules,
                    const SavedDigest& savedDigest) {
  std::unordered_set<int> keptCards(deck.CardList.Items().begin(), deck.CardList.Items().end());
  if (deck.MythCard > 0) keptCards.insert(deck.MythCard);
  if (rules.borrows) AddBestCards(user, keptCards);

  Dict player = PlayerRecords::Profile(user);
  // The transcendence skill that the deck chose for a card, found by number: the deck keeps its choices by text.
  const int unchosen = deck.GetCardTrSkillIdx(std::numeric_limits<int>::min());
  std::unordered_map<int, int> chosen;
  for (const std::string& key : deck.CardTrSkillIdxList.Keys()) {
    const std::optional<int> id = Text::TryParseInt(key);
    // Only keys spelled as the number itself is written are taken: "7" counts, "07" does not,
    // since a lookup by the text of 7 would not meet it.
    if (id && std::to_string(*id) == key) chosen[*id] = deck.GetCardTrSkillIdx(*id);
  }

  // The totals of the whole collection, brought up to date.
  const List<Ref<CardInfo>>& collection = user.allCards;
  // A rebuild is needed after a reshape, when the skill index for unchosen cards differs from the
  // last seed's, or when the records themselves differ.
  if (!current_ || baseTrSkillIdx_ != unchosen || !Holds(user)) {
    TakeIn(user, unchosen, savedDigest);
  } else {
    for (const Object* card : changed_) {
      const auto found = places_.find(card);
      if (found == places_.end()) continue;
      const size_t place = found->second;
      Share& share = shares_[place];
      // The old share has to leave the totals before it is overwritten, as its numbers are kept
      // nowhere else.
      Count(totals_, share, -1);
      // The new form may carry another master card id, so the place is moved between the lists
      // rather than left.
      std::vector<size_t>& ofMaster = byMaster_[share.masterCardId];
      std::erase(ofMaster, place);
      share = Make(*card, DigestOf(*card, static_cast<int>(place), savedDigest), unchosen, false);
      byMaster_[share.masterCardId].push_back(place);
      Count(totals_, share, 1);
    }
    changed_.clear();
  }

  // Less the cards that the seed carries, and with the cards that this deck or mode takes otherwise.
  Totals leftOut = totals_;
  std::vector<size_t> kept;
  for (const int id : keptCards) std::ranges::copy(PlacesOf(user, id), std::back_inserter(kept));
  // Sorted for the binary search below, and without repeats so that no card is subtracted twice.
  std::ranges::sort(kept);
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  List<Value> cards;
  for (const size_t place : kept) {
    cards.Add(PlayerRecords::ShortForm(*collection[static_cast<int64_t>(place)]));
    Count(leftOut, shares_[place], -1);
  }
  std::vector<size_t> others;
  for (const auto& [id, trSkillIdx] : chosen) {
    if (trSkillIdx != unchosen) std::ranges::copy(PlacesOf(user, id), std::back_inserter(others));
  }
  // A banned card may also have a chosen skill, so both searches can name one place; the repeats
  // are dropped below.
  for (const int masterCardId : rules.bannedCards) {
    if (const auto found = byMaster_.find(masterCardId); found != byMaster_.end()) {
      std::ranges::copy(found->second, std::back_inserter(others));
    }
  }
  std::ranges::sort(others);
  others.erase(std::unique(others.begin(), others.end()), others.end());
  for (const size_t place : others) {
    // A kept card has already left the totals, and a swap would take it out again.
    if (std::ranges::binary_search(kept, place)) continue;
    const CardInfo& card = *collection[static_cast<int64_t>(place)];
    const auto choice = chosen.find(card.ID);
    const int trSkillIdx = choice == chosen.end() ? unchosen : choice->second;
    const bool banned = rules.bannedCards.Contains(card.MasterCardID);
    if (trSkillIdx == unchosen && !banned) continue;
    const Share& share = shares_[place];
    Share& other = otherShares_[place];
    // One other share is remembered for each place, so seeds that repeat the same choice skip
    // making the card again. A card changed since then shows by its digest.
    if (!other.made || other.digest != share.digest || other.trSkillIdx != trSkillIdx || other.banned != banned) {
      other = Make(card, share.digest, trSkillIdx, banned);
    }
    // The swap: with a base stat of 100 and 130 under this deck's skill, a total of 1000 becomes
    // 1030.
    Count(leftOut, share, -1);
    Count(leftOut, other, 1);
  }

  // Every belongings list is emptied first, so those not filled below go out empty. The three
  // fills must follow, or this would wipe them.
  for (const BelongingList& list : PlayerRecords::BelongingLists()) player.Set(list.field, List<Value>());
  player.Set("allCards", std::move(cards));
  // Found by id, as the set-up finds them.
  player.Set("allRunes", KeptRecords(user.allRunes, deck.RuneSetting, runes_));
  player.Set("allEquipItems", KeptRecords(user.allEquipItems, deck.EquippedItems, equipment_));
  List<Value> teamMates;
  for (const auto& [kind, counted] : leftOut) {
    // A kind stays in the map after its last card is taken out: five cards, all five in the deck,
    // leave a count of 0 and no entry.
    if (counted.cards <= 0) continue;
    List<int> sums;
    for (const int64_t sum : counted.sums) sums.Add(static_cast<int>(sum));
    teamMates.Add(Dict{{"Job", kind.first}, {"Element", kind.second}, {"Sums", sums}});
  }
  player.Set("LeftOutTeamMates", std::move(teamMates));
  return player;
}
