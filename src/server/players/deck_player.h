#pragma once

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "base/base.h"

struct BattleSetting;
struct UserInfo;

// What a battle's set-up may do to the cards that a seed of the deck alone leaves out.
struct DeckSeedRules {
  bool borrows = false;  // borrowed cards are capped by the levels of the player's best cards
  List<int> bannedCards;
};

// The player as a battle's seed carries them for an engine that reads no more of the collection than one deck: the
// stored fields; of the belongings, the deck's cards, runes and equipment, and the cards whose levels cap borrowed
// ones; and what the rest of the cards add to the team bonus (UserInfo::LeftOutTeamMates). The engine builds the very
// battle from it that it builds from the whole collection, at a cost that does not grow with the collection.
class DeckPlayer {
 public:
  // What is stored of a card as it was last saved, asked with its place in the collection, which saves the work of
  // finding it for a card unchanged since.
  using SavedDigest = std::function<std::optional<uint64_t>(const Object& card, int place)>;

  Dict Of(const UserInfo& user, const BattleSetting& deck, const DeckSeedRules& rules,
          const SavedDigest& savedDigest = nullptr);

  // Told by the player's saves (StoredPlayer), which keeps the totals of the cards left out current: the stored form
  // of a card changed in place, or a list of belongings was saved whole, its records come, gone or moved. The next
  // seed then looks at that card alone, or at the whole list once.
  void CardChanged(const Object& card);
  void Reshaped(std::string_view list);

 private:
  // A card's part in the team bonus, as the battle's set-up makes the card from its stored form.
  struct Share {
    uint64_t digest = 0;
    int trSkillIdx = 0;
    bool banned = false;
    bool counts = false;
    int job = 0;
    int element = 0;
    int masterCardId = 0;
    List<int> stats;
    bool made = false;
  };
  static Share Make(const Object& card, uint64_t digest, int trSkillIdx, bool banned);

  // The shares of one job and element, added up.
  struct Kind {
    int cards = 0;
    std::vector<int64_t> sums;
  };
  using Totals = std::map<std::pair<int, int>, Kind>;
  static void Count(Totals& totals, const Share& share, int sign);

  // The collection as the last seed met it, with each card's share as the deck of that seed took it
  // (`baseTrSkillIdx_` for a card whose transcendence skill it did not choose, none banned), and their totals.
  void TakeIn(const UserInfo& user, int trSkillIdx, const SavedDigest& savedDigest);
  bool Holds(const UserInfo& user) const;
  uint64_t DigestOf(const Object& card, int place, const SavedDigest& savedDigest) const;
  // The places of the cards of that id; any card's place when the ids are not each a card's own.
  std::vector<size_t> PlacesOf(const UserInfo& user, int id) const;

  bool current_ = false;
  int baseTrSkillIdx_ = 0;
  std::vector<const Object*> cards_;
  std::vector<Share> shares_;
  std::unordered_map<const Object*, size_t> places_;
  std::unordered_map<int, size_t> byId_;  // empty when two cards share an id
  bool uniqueIds_ = true;
  std::unordered_map<int, std::vector<size_t>> byMaster_;
  Totals totals_;
  std::vector<const Object*> changed_;
  // A share as another deck or mode takes the card, by its place.
  std::unordered_map<size_t, Share> otherShares_;

  // The runes' and equipment's places by id, made again after a save of the list whole.
  struct Found {
    std::vector<const Object*> records;
    std::unordered_map<std::string, std::vector<size_t>> places;
    bool current = false;
  };
  Found runes_, equipment_;
};
