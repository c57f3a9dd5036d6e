#pragma once

#include "base/base.h"

struct BattleSeed;
struct BattleSetting;
struct CardInfo;
struct PreApplySkill;
struct UserInfo;

// Which bonuses count towards a deck's total. The defaults are those of an ordinary battle.
struct DeckStatOptions {
  List<Ref<CardInfo>> extraCards;
  bool useTeamBonus = true;
  bool useOverCostRatio = true;
  bool useAllGuildSkills = false;
  std::optional<List<int>> guildBattleArtifacts;
  bool useRunes = true;
};

// The stats of one deck, as the battle set-up would build them.
struct TotalUserStat : Object {
  int64_t hth = 0;
  int atk = 0;
  int rcv = 0;
  int cost = 0;
  int totalCost = 0;                        // The cost allowance.
  List<Ref<PreApplySkill>> preApplySkills;  // The bonuses for the player rather than for cards.

  void Apply(const Ref<BattleSetting>& deck, const Ref<UserInfo>& user, const DeckStatOptions& options = {});
  // Also stores the battle user that it built in the seed's snapshot.
  void Apply(const Ref<BattleSeed>& seed);
  void ApplyPreApplySkills(const List<Ref<PreApplySkill>>& skills);
};

// One deck preset.
struct BattleSetting : Object {
  static constexpr int kEmptySlot = -1;
  static constexpr int kDefaultUISkin = 4;  // whichever skin is the default at the time
  static constexpr int kRuneSlots = 3;

  List<int> Mastery;              // Points per slot: eight ordinary slots, then four base slots.
  List<std::string> RuneSetting;  // Rune ids by board position; "" or "None" is a free position.
  List<int> CardList;             // Card ids by deck slot, which is attribute * 9 + job.
  int MythCard = 0;
  int CardBackID = 0;
  int UISkinID = 0;
  std::string CardDeckName;
  // Slot t holds a piece of type t; slot 6 holds a second piece of type 5.
  List<std::string> EquippedItems = {"", "", "", "", "", "", ""};
  List<int> GuildSkills = {-1, -1, -1};
  Dict CardTrSkillIdxList;  // Card id to the chosen transcendence skill.
  Ref<TotalUserStat> totalUserStat;

  int GetCardTrSkillIdx(int cardID) const;
  void CalcTotalUserStat(const Ref<UserInfo>& user, const DeckStatOptions& options = {});
  void CalcTotalUserStat(const Ref<BattleSeed>& seed);
  static std::string GetDeckName(const std::string& name);
  std::string GetDeckName() const;
  bool IsEmptyStaffOrBook() const;

  // A preset with nothing in it: free card places, runes, equipment and guild skills, the default looks.
  static Ref<BattleSetting> NewEmpty(int masterySlots);
  // What the player put in the preset, as a short text that changes whenever any of it does.
  std::string Fingerprint() const;
};
