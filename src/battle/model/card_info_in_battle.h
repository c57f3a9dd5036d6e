#pragma once

#include <cstring>
#include <type_traits>

#include "base/cloning.h"

#include "battle/model/card_interface.h"
#include "battle/model/card_records.h"
#include "battle/model/skill_index.h"
#include "battle/model/skill_timing.h"

struct BattleSetting;
struct CardInfo;
struct IllustrationInfo;
struct MasterCard;
struct MasterCardSkin;
struct Skill;

// A list of skills in effect for a battle's card. It belongs to the battle's thread as the card does, and counts its
// references without a locked instruction: every walk of a card's skills holds the list. A clone, a copy or a read of
// the card makes its list alike (reflection's shared lists).
Ref<List<Ref<Skill>>> NewSkillsInEffect(List<Ref<Skill>> skills = {});

// One of the player's cards inside a battle. Its live stats are never stored: each query works them out from the card,
// its active skills and the whole battle. The field names are part of the report sent to the server at the end.
struct CardInfoInBattle : CCClonable, ICardInfo {
  using ClonedByCopy = CardInfoInBattle;  // a copy gathers its timings again from its slots

  enum class AttackType { Single, Mass, Splash, SplashAll };

  double CharImgScale = 1.0;
  int AtkCntOrigin = 1;
  int RcvCntOrigin = 1;
  double AtkOrigin = 0;   // for this battle
  double AtkCurrent = 0;  // at the start of this turn: AtkOrigin with the lasting changes
  double RcvOrigin = 0;
  double RcvCurrent = 0;
  CardAttribute attribute = CardAttribute::Fire;
  double BaseCriticalChance = 0;
  double BaseCriticalRatio = 2.0;
  double BaseLeech = 0;
  int CardInfoID = 0;  // the owned card it was made from
  int Level = 0;
  int Cost = 0;
  bool OkayToBeInHand = true;
  int ClonedBy = 0;  // the master skill that made this clone
  int ClonedIn = 0;  // and the turn
  int AdditionalSkillWhenCloned = 0;
  bool Destroyed = false;
  int Grade = 0;
  int Plus = 0;
  int Hlh = 0;        // the owned card's health
  int HthOrigin = 0;  // the card's share of the player's hit points
  int ID = 0;         // what the zones hold
  Job job = Job::Knight;
  bool IsTr = false;
  int copiedSkillID = -1;
  List<int> alreadyIncECIDs;  // the extra components that have raised this card's stats
  bool madeByMonster = false;
  int MadeBy = 0;    // a master monster id
  int SealedBy = 0;  // a monster's id in the battle
  std::string nameOverride;
  int AttackedCountInTurn = 0;
  int Tier = 0;
  int SubTier = 0;
  bool isGuildUserCard = false;
  bool ShowTRSkin = true;
  int SkinID = 0;
  int MasterCardID = 0;
  double SkillExtraValue = 0;
  // The skill slots. Saves, clones and the report read and write them by name; the battle changes them only through
  // the methods under "Skill slots", which keep the index of skills by timing current. Those put a new slot in the
  // place of one that changes and never write a slot where it lies, so a clone of the card holds a list of its own
  // with the very same slots.
  List<Ref<SkillMetaData>> SkillMetaDatas;  // [shared]
  // The skills in effect. GetAtk replaces the list, and a walk that has begun goes on over the old one: keep hold of
  // the reference while walking. A list made by NewSkillsInEffect counts that hold without a locked instruction.
  Ref<List<Ref<Skill>>> skills = NewSkillsInEffect();
  int CardBackID = -1;
  int Extra1 = 0;
  bool IsBanned = false;

  CardInfoInBattle() = default;

  // Writes. The battle writes the fields above through Set and Edit, or the card's own methods, which keep the card's
  // mark of writes: a card that holds the mark of a clone shown before reads as that clone does, and is shown by it
  // without its fields compared. A write that leaves a field as it was keeps the mark. A copy keeps the mark, a card
  // assigned over or written by name (SetField, a copy by name) takes a new one. Where the index of skills is checked
  // against a walk, a card compared by its mark is compared field for field as well, and a card written past the mark
  // stops the battle.
  template <class T, class V>
  void Set(T CardInfoInBattle::* field, V&& value) {
    T& held = this->*field;
    if constexpr (std::is_trivially_copyable_v<T>) {
      const T next = value;
      if (std::memcmp(&held, &next, sizeof(T)) != 0) {
        held = next;
        Written();
      }
    } else if (held != value) {
      held = std::forward<V>(value);
      Written();
    }
  }
  // For a change in place, a list's say: the card is taken as written.
  template <class T>
  T& Edit(T CardInfoInBattle::* field) {
    Written();
    return this->*field;
  }
  void Written() { written_.mark = NewFieldsMark(); }
  uint64_t FieldsMark() const override { return written_.mark; }
  void TakeFieldsMark(const Object& other) const override;
  void FieldsWrittenByName() override { Written(); }

  // A card that stands in the setting's deck takes its element and job from its slot.
  explicit CardInfoInBattle(const Ref<CardInfo>& cii, const Ref<BattleSetting>& setting = {});

  // Turning into another card; the id stays.
  void Apply(const Ref<CardInfo>& card);
  void Apply(const Ref<MasterCard>& masterCard);
  void SetJob(Job value) { Set(&CardInfoInBattle::job, value); }

  // Scaling at set-up.
  void ApplyAtkRatio(double ratio);
  void ApplyRcvRatio(double ratio);
  void ApplyComfortRatio(double comfortRatio);

  // Identity.
  static JobCategory GetJobCategory(Job job);  // not the owned card's table: here the category jobs are wild
  JobCategory GetJobCategory() const { return GetJobCategory(GetJob()); }
  int cardIndex() const;  // [property]
  Ref<MasterCard> GetMasterCard() const;
  Ref<MasterCardSkin> GetMasterCardSkin(bool checkCardID) const;
  Ref<IllustrationInfo> GetIllustrationInfo(bool checkCardID) const;
  std::string GetCardImageString() const;
  std::string GetName() const;
  bool IsFriendCard() const;
  bool IsCloneCard() const;  // only a clone that destroys itself counts

  // Skill slots.
  Ref<SkillMetaData> GiveSKill(int skillID, int skillLevel, int index = -1, int btSkillLevel = 0);
  void RemoveAllSkills();
  void RemoveSkill(int masterSkillID);
  void RemoveSkillByIndex(int index);
  void RemoveSkills(const List<int>& masterSkillIDs);
  void RemoveSkillsRemovedWhenUsed();
  // For a rule that changes a slot in place: which skill it holds, say.
  void SlotsChanged();
  // The mark of the slots' last change (SkillIndex::Changed): an index of skills built at a later mark still holds
  // for this card.
  uint64_t SlotsChangedAt() const { return slotsChangedAt_.mark; }
  List<Ref<MasterSkill>> GetSkills() const;
  List<Ref<MasterSkill>> GetSkillsRecursive() const;  // the learnt ones, each followed by its sub-skills
  int GetSkillLevel(int masterSkillID, bool copied) const;
  int GetBTSkillLevel(int masterSkillID, bool copied) const;
  // Whether a slot may fire at the timing: one of that timing, or one with sub-skills, whose draws are made at every
  // timing. Nearly every card waits for another timing, and the engine skips their slots. The timings are gathered
  // again after each change of the slots; master data stays as it is for the whole battle.
  bool MayFireAt(SkillTiming timing) const {
    // Some forty cards are asked a move, nearly all by a number they keep: those answer here.
    const Timings& timings = timings_.timings;
    if (!timings_.gathered || timing.Key() == 0 || timings.keys[0] == Timings::kNotInPlace) {
      return MayFireAtAsked(timing);
    }
    const bool may = timings.any || std::ranges::find(timings.keys, timing.Key()) != timings.keys.end();
    if (SkillIndex::ChecksAgainstWalk()) CheckMayFireAt(timing, may);
    return may;
  }
  bool MayFireAtByWalk(std::string_view timing) const;  // the same, asked of the slots themselves
  // What MayFireAt answers from, for a walk that asks of every timing at once: yes to every timing, or else yes to
  // these (each once).
  bool MayFireAtEveryTiming() const { return GatheredSlots().any; }
  const std::vector<std::string>& TimingsOfSlots() const { return GatheredSlots().each; }
  // False when no slot holds the skill that takes the myth's place (UseMythPlace), as nearly every card dealt: gathered
  // with the timings. True says only "may": the slots are asked.
  bool MayTakeMythPlace() const;

  // Active skills.
  void ResetBaseStat();  // ends them all
  // A skill takes effect on the card. Every skill in effect is added so (BattleUser::GiveSkillInEffect), or comes with
  // the card's making, copy or load, or with a whole list put in place of the card's (SetSkillsInEffect).
  void AddSkillInEffect(const Ref<Skill>& skill);
  void SetSkillsInEffect(Ref<List<Ref<Skill>>> list);
  // True when the card holds no skill in effect, as most cards do. Once the list was found empty, the card answers
  // from a mark of its own, which lies with its timings, until a skill is added or the card is copied or assigned
  // over: the list itself, a record of its own and cold on a room's thread, is not read again. Where the index of
  // skills is checked against a walk, every answer from the mark is checked against the list, and a skill put on past
  // the card stops the battle.
  bool HoldsNoSkills() const { return timings_.noSkills && !SkillIndex::ChecksAgainstWalk() ? true : ReadsNoSkills(); }
  bool HasSkill(std::string_view cardMagic, int casterMasterID = -1) const;
  bool HasSkill(int masterSkillID) const;  // active or in a slot
  List<double> GetSkillParam1(const Ref<BattleSnapShot>& battleStatus, std::string_view cardMagic) const;
  List<double> GetSkillParam2(const Ref<BattleSnapShot>& battleStatus, std::string_view cardMagic) const;
  List<Ref<Skill>> GetIncreaseParamSkills(std::string_view cardMagicPrefix, int targetSkillID) const;
  bool noAttack() const;  // [property]
  bool noHeal() const;    // [property]
  bool IsArmorPierce() const;
  AttackType GetAttackType() const;

  // Live stats. `processed` holds the skills already being applied, which ends chains of cards that ask each other.
  // Asking for the attack also sorts `skills` by activation order, and replays count on that.
  double GetAtk(const Ref<BattleSnapShot>& battleStatus, List<int> processed = {});
  double GetRcv(const Ref<BattleSnapShot>& battleStatus, List<int> processed = {});
  // What asking for both leaves in the battle, for one who does not read them: the skills sorted. Only a card whose
  // skills ask other cards, or whose numbers the formulas read, works them out.
  void ReadStatsUnread(const Ref<BattleSnapShot>& battleStatus);
  // Without `skillsInEffect` the card's list is left unread, for a player whose cards hold none
  // (BattleUser::MayHoldSkillsInEffect).
  void ApplyAtkPersist(const Ref<BattleSnapShot>& battleStatus, bool skillsInEffect = true);
  void ApplyRcvPersist(const Ref<BattleSnapShot>& battleStatus, bool skillsInEffect = true);
  // The current attack and recovery put back to their origins, then raised by the lasting changes (ApplyAtkPersist,
  // ApplyRcvPersist).
  void ResetCurrentStats(const Ref<BattleSnapShot>& battleStatus, bool skillsInEffect = true);
  double GetAtkWithoutTempMagic(const Ref<BattleSnapShot>& battleStatus) const;
  double GetRcvWithoutTempMagic(const Ref<BattleSnapShot>& battleStatus) const;
  double GetIncreaseStatFromEC(const Ref<BattleSnapShot>& battleStatus, const std::string& statType,
                               double originValue);
  int GetAtkCnt(const Ref<BattleSnapShot>& battleStatus);
  int GetRcvCnt(const Ref<BattleSnapShot>& battleStatus);
  double GetCriticalChance(const Ref<BattleSnapShot>& battleStatus);
  double GetCriticalRatio(const Ref<BattleSnapShot>& battleStatus);
  double GetLeech(const Ref<BattleSnapShot>& battleStatus);
  double GetDoubleHealChance(const Ref<BattleSnapShot>& battleStatus) const;
  int64_t GetFixedDamage(const Ref<BattleSnapShot>& battleStatus) const;

  // ICardInfo.
  int GetID() const override { return ID; }
  int GetMasterCardID() const override { return MasterCardID; }
  void SetMasterCardID(int masterCardID) override { Set(&CardInfoInBattle::MasterCardID, masterCardID); }
  bool GetIsTr() const override { return IsTr; }
  int GetTier() const override;  // the master card's, which may differ from `Tier`
  int GetSubTier() const override;
  CardAttribute GetAtb() const override { return attribute; }
  CardAttribute GetAtb(const Ref<BattleSnapShot>& battleStatus) const override;
  Job GetJob() const override;
  JobCategory GetClass() const override { return GetJobCategory(); }
  List<Ref<MasterSkill>> MasterSkills() const override { return GetSkills(); }
  int GetSkillLevel(int index) const override;
  int GetBTSkillLevel(int index) const override;
  void GiveSkill(const ExtraSkill& skill) override;
  int GetCost() const override { return Cost; }
  void SetCost(int cost) override { Set(&CardInfoInBattle::Cost, cost); }
  int GetOriginalCost() const override;
  double GetATK() const override { return AtkOrigin; }
  void SetATK(double value) override { Set(&CardInfoInBattle::AtkOrigin, value); }
  double GetRCV() const override { return RcvOrigin; }
  void SetRCV(double value) override { Set(&CardInfoInBattle::RcvOrigin, value); }
  int GetHTH() const override { return HthOrigin; }
  void SetHTH(int value) override { Set(&CardInfoInBattle::HthOrigin, value); }
  double BaseATK() const override { return AtkOrigin; }
  double BaseRCV() const override { return RcvOrigin; }
  int BaseHTH() const override { return Hlh; }
  double GetCriticalRatio() const override { return BaseCriticalRatio; }
  void SetCriticalRatio(double value) override { Set(&CardInfoInBattle::BaseCriticalRatio, value); }
  double GetCriticalChance() const override { return BaseCriticalChance; }
  void SetCriticalChance(double value) override { Set(&CardInfoInBattle::BaseCriticalChance, value); }
  double GetBaseLeech() const override { return BaseLeech; }
  void SetBaseLeech(double value) override { Set(&CardInfoInBattle::BaseLeech, value); }
  void SetOkayToBeInHand(bool value) override { Set(&CardInfoInBattle::OkayToBeInHand, value); }
  double GetCharImgScale() const override { return CharImgScale; }
  void SetCharImgScale(double value) override { Set(&CardInfoInBattle::CharImgScale, value); }
  int SnowManWeight() const override { return Extra1; }

 private:
  // The card magics whose skills count towards the critical chance: the same for every card, so a clone needs no copy.
  static constexpr std::array<std::string_view, 2> criticalMagicList = {"CriticalUntilAtk", "Critical"};

  struct Timings {
    std::vector<std::string> each;  // of the slots, each once
    bool any = false;
    bool mythPlace = false;  // a slot of the myth's place, or one without its row
    // The numbers of `each` (SkillIndex::KeyOf) where every one has a number and they fit, in the room the card
    // had left here: a question by number then reads neither the list nor its texts. Nearly every card has a timing
    // or two. No number is 0, so the places left over read 0; kNotInPlace first says the texts are to be asked.
    static constexpr uint16_t kNotInPlace = 0xFFFF;
    std::array<uint16_t, 3> keys{kNotInPlace, 0, 0};
  };
  const Timings& GatheredSlots() const;
  bool MayFireAtAsked(SkillTiming timing) const;                 // MayFireAt's whole way
  void CheckMayFireAt(std::string_view timing, bool may) const;  // against a walk of the slots
  // Gathered from the slots when first asked for. A copy, or a card assigned over, gathers them again.
  struct GatheredTimings {
    Timings timings;
    bool gathered = false;
    // Not of the timings, but in the room they leave on the same line: the list of skills in effect was found empty
    // and no skill was given since (HoldsNoSkills). A copy, or a card assigned over, reads its list again.
    bool noSkills = false;

    GatheredTimings() = default;
    GatheredTimings(const GatheredTimings&) {}
    GatheredTimings& operator=(const GatheredTimings&) {
      *this = GatheredTimings();
      return *this;
    }
    GatheredTimings& operator=(GatheredTimings&&) = default;
  };

  Timings GatherTimings() const;

  // The lasting changes raise the current stats in place, through steps that the card's mark need not see: a card
  // whose stats end where they began keeps its mark.
  struct StatsBefore {
    explicit StatsBefore(const CardInfoInBattle& card) : attack(card.AtkCurrent), recovery(card.RcvCurrent) {}
    double attack;
    double recovery;
  };
  void WrittenIfMoved(const StatsBefore& before);
  void RaiseAtkLastingly(const Ref<BattleSnapShot>& battleStatus, bool skillsInEffect);
  void RaiseRcvLastingly(const Ref<BattleSnapShot>& battleStatus, bool skillsInEffect);
  bool ReadsNoSkills() const;  // HoldsNoSkills from the list, or checked against it

  // A copy is a card of its own, which no index has seen; a card assigned over has new slots, so it takes a new mark.
  struct ChangeMark {
    uint64_t mark = 0;

    ChangeMark() = default;
    ChangeMark(const ChangeMark&) = default;
    ChangeMark& operator=(const ChangeMark&);
  };

  // Of the card's fields (Set): a copy keeps it, a card assigned over takes a new one.
  struct WriteMark {
    uint64_t mark = NewFieldsMark();

    WriteMark() = default;
    WriteMark(const WriteMark&) = default;
    WriteMark& operator=(const WriteMark&) {
      mark = NewFieldsMark();
      return *this;
    }
  };

  mutable GatheredTimings timings_;
  ChangeMark slotsChangedAt_;
  mutable WriteMark written_;
};
