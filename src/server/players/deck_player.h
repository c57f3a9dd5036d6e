#pragma once

#include <functional>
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

 private:
  // A card's part in the team bonus, as the battle's set-up makes the card from its stored form.
  struct Share {
    uint64_t digest = 0;
    int trSkillIdx = 0;
    bool banned = false;
    bool counts = false;
    int job = 0;
    int element = 0;
    List<int> stats;
    bool made = false;
  };
  static Share Make(const Object& card, uint64_t digest, int trSkillIdx, bool banned);

  // By the place of each card in the collection as the last seed met it; the shares of cards that left the
  // collection are forgotten.
  std::vector<const Object*> cards_;
  std::vector<Share> shares_;
};
