#pragma once

#include "battle/model/cc_clonable.h"
#include "battle/model/enums.h"
#include "battle/model/skill_index.h"

struct Artifact;
struct CardInfo;
struct CardInfoInBattle;
struct CardSkinInfo;
struct EquipmentInfo;
struct GameMaster;
struct GameMessage;
struct GeneralReward;
struct GuildBattleArtifact;
struct MasterGuildBattleArtifact;
struct PreApplySkill;
struct RuneInfo;
struct Skill;
struct UserBuff;

// The player's side of a battle.
struct BattleUser : CCClonable {
  int64_t currentHP = 0;
  int64_t maxHP = 0;
  int64_t initHP = 0;
  int64_t cuttedHP = 0;  // maximum hit points that have been cut away
  int maxMP = 0;
  int currentMP = 0;
  std::string Nickname;
  std::string objectId;
  int CurrentSwapChance = 0;
  int MaxSwapChance = 0;
  int StartSwapChance = 0;
  int HandCount = 0;
  int TotalCost = 0;  // the most the deck may cost
  int CurCost = 0;
  int ExtraBaseMasteryPoint = 0;
  int ExtraMasteryPoint = 0;
  double MaxHPRatio = 0;  // this and the next two are bonuses: 0.1 is a tenth more
  double AtkRatio = 0;
  double RcvRatio = 0;
  double TrickPoint = 0;
  double MaxMissChance = 0.2;
  bool UseRune = true;
  bool UseDefaultTrickPoint = false;
  int CardBackID = -1;
  int UISkinID = 4;
  List<double> BaseMultiplier;  // by combination type
  List<Ref<UserBuff>> userBuffList;
  List<Ref<RuneInfo>> RuneInfos;        // by slot; may hold empty references
  List<Ref<EquipmentInfo>> EquipInfos;  // likewise
  List<Ref<PreApplySkill>> userSkills;  // those that fire during the battle
  List<Ref<PreApplySkill>> equipAbilities;
  List<Ref<GeneralReward>> reservedRewards;
  List<Ref<GeneralReward>> coinRewards;
  // Every card, whatever its zone. Saves and clones read and write it by name; the battle changes it only through
  // AddCard and RemoveDestroyedCards, which keep the index of skills by timing current.
  List<Ref<CardInfoInBattle>> cardinfos;
  int UserLevel = 1;
  List<Ref<Artifact>> Artifacts;
  List<Ref<GuildBattleArtifact>> GBArtifacts;
  List<int> ArtifactHistory;
  bool UseArtifactBag = false;
  bool Dead = false;
  List<int> BannedCardList;
  double OverCostStatRatio = 1.0;
  List<Ref<CardSkinInfo>> CardSkinInfos;
  Dict TrSkillSlotStates;

  // The first card of that id in `cardinfos`, or none. A hit costs a hash and a look at one card: the index remembers
  // where each card was, and is built again whenever the card found there is not the one asked for. A miss walks the
  // list, since a card may have joined since the index was built.
  const Ref<CardInfoInBattle>& FindCard(int cardID) const;
  // The card of that id in `clone`, a clone of this player made before: where this player's index places it, when
  // the clone holds a card of that id there, else as FindCard finds it in the clone.
  const Ref<CardInfoInBattle>& FindCardIn(const BattleUser& clone, int cardID) const;
  void AddCard(const Ref<CardInfoInBattle>& card);
  // Every card is destroyed so: the cards are walked for the destroyed only after one was, or after a copy or a load.
  // Where the index of skills is checked against a walk, a walk passed by is checked too, and a card destroyed past
  // the model stops the battle.
  void DestroyCard(CardInfoInBattle& card);
  void RemoveDestroyedCards();
  // A skill takes effect on one of the player's cards. Every skill in effect is given so, or comes with a card that
  // joins: the walks over every card's skills in effect pass the cards by while none holds any.
  void GiveSkillInEffect(CardInfoInBattle& card, const Ref<Skill>& skill);
  // False only once a walk over every card found no skill in effect and none was given since: a copy, a load or a
  // card that joins with one says true until the next such walk. Where the index of skills is checked against a walk,
  // a false answer is checked too, and a skill that took effect past the model stops the battle.
  bool MayHoldSkillsInEffect() const;
  // Said by a walk that found no card holding a skill in effect.
  void HoldsNoSkillsInEffect() { skillsInEffect_ = false; }
  // A card's attack or recovery, its origin or its current, was written outside the reset of every card's stats. Every
  // such write says so, and so do a card that joins and a skill that takes effect (GiveSkillInEffect); a copy or a
  // load starts so. Until the next reset of every card, the resets pass the cards by no more.
  void CardStatsChanged() { statsAtRest_ = false; }
  // True once a reset of every card left each card's current attack and recovery at its origin, with no skill in
  // effect and no lasting raise among the buffs, and no write said otherwise since: a reset again would write what
  // they hold. Where the index of skills is checked against a walk, a reset passed by is checked too, and a stat
  // written past the model stops the battle.
  bool StatsAtRest() const { return statsAtRest_; }
  void StatsReset(bool atRest) { statsAtRest_ = atRest; }
  // A card's hit counts into its attacks of this turn. Every hit is counted so: the turn's end then puts back only the
  // counts of the cards that hit, where it would walk every card, until a card joins or a copy or a load comes.
  void CountAttack(CardInfoInBattle& card);
  // Puts every card's count of attacks this turn back to none.
  void ResetAttackCounts();
  // Said by a walk that put every card's count back.
  void AttackCountsReset() {
    attackersKnown_ = true;
    attackers_.clear();
  }
  // The ids of the cards with a slot that may fire at the timing, in the order of `cardinfos`: most timings find none.
  // They stay where they are until a card or a slot changes (SkillIndex::Epoch).
  const std::vector<int>& CardsDueAt(SkillTiming timing) const { return skillIndex_.DueAt(*this, timing); }
  const SkillIndex& DueIndex() const { return skillIndex_; }
  bool IsDueAt(int cardID, SkillTiming timing) const;
  // Asks ahead for the lines of the player's record, the list of its cards and their indexes, which a move reads
  // (WarmLines). The cards themselves are asked for by their zones (WarmCards): a move reads those of the field and the
  // hand, and hardly the others, which would only take room in the caches.
  void Warm() const;
  // Asks ahead for the cards of these ids where the index last saw them; the cards' own lists (slots, timings, skills
  // in effect) are left to the move, since reaching them would wait for the cards.
  void WarmCards(const List<int>& ids) const;

  // Unless forced, an immortal player who is still alive keeps one hit point.
  void Damage(int64_t damage, bool force = false);
  Ref<GameMessage> Heal(GameMaster& master, int64_t heal, bool fromSystem);
  int64_t GetShieldValue() const;

  bool HasBuff(BuffType type) const;
  double SumOfBuffs(BuffType type) const;

  // Only an artifact of exactly that class counts.
  bool HasArtifact(const std::type_info& type) const;
  template <class T>
  bool HasArtifact() const {
    return HasArtifact(typeid(T));
  }

  // Levels by index: 0 to 7 the combination types, then attack, recovery, health and trick. Old data has the first 8.
  void ApplyMasteryLevel(const List<int>& levels);
  static double MasteryValue(std::string_view typeName, int level);  // throws for a missing row
  void ApplyPreApplySkills(const List<Ref<PreApplySkill>>& skills, bool ignoreUserSkills);
  // Applies the card abilities of runes, equipment and the guild to a card that joins after the deck was built.
  void ApplyEquipAbilities(const Ref<CardInfo>& card);
  void AddGBArtifact(const Ref<MasterGuildBattleArtifact>& row);

 private:
  struct IndexEntry {
    int cardID = 0;
    int place = -1;  // in `cardinfos`; -1 for a free entry
  };

  void IndexCards() const;
  const IndexEntry* IndexedPlace(int cardID) const;
  [[gnu::noinline]] const Ref<CardInfoInBattle>& FindCardByWalk(int cardID) const;

  // Open addressing over the ids of `cardinfos` as they were when last indexed: the first place of each id, in a table
  // of a power of two at least twice as long as the list.
  mutable std::vector<IndexEntry> cardIndex_;
  mutable SkillIndex skillIndex_;
  bool skillsInEffect_ = true;
  bool cardsDestroyed_ = true;
  bool statsAtRest_ = false;
  // While known, the cards whose count of attacks this turn may not be none are those of these ids.
  bool attackersKnown_ = false;
  std::vector<int> attackers_;
};
