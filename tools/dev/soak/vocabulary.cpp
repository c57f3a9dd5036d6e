/*
 * Lists, for each family, a title and the words that belong to it. The lists come from the rules'
 * own vocabularies, from the registered classes and from enumeration names, with lists kept by
 * hand for the rest. EntryOf builds the whole table on its first call, and TitleOf and WordsOf
 * read it by the number of the family. Lists taken from classes and enumerations grow with the
 * engine, while those written out here have to be extended by hand.
 */
#include "dev/soak/vocabulary.h"

#include "battle/engine/engine_support.h"
#include "battle/model/battle_model.h"
#include "battle/model/card_skill_eff.h"
#include "battle/rules/artifacts/artifact.h"
#include "battle/rules/cards/card_vocabulary.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_info.h"
#include "battle/rules/monsters/monster_vocabulary.h"
#include "dev/soak/scenario.h"

namespace Soak {
namespace {

using EngineSupport::Concat;
using Words = List<std::string>;

// These only stay on their card, where the other rules look for them.
constexpr std::string_view kMarkerMagics = R"(
    AddManaOnKill ArmorPierce AtkCompetive Carnivalism ChangeAtbSuper ChangeAtkRatioPersist ChangeAtkToTopAtkInHand
    ChangeJobAbsolute CopiedSkillToLeader CounterReady Critical CriticalDamage CriticalRatio CriticalUntilAtk DoubleHeal
    FixedDamage FixedDamageByTargetDef FixedDamageTargetFreeze FreeDiscard HeavyCard IgnoreLeech IncreaseAtkBuff
    IncreaseAtkCnt IncreaseAtkCntUntilAttackFinish IncreaseAtkCntUntilNextTurn IncreaseAtkCntWhileNextAppear
    IncreaseParamFixed IncreaseParamRatio IncreaseRcvCnt IncreaseRcvCntPersist KillerSense Leech MassAttack
    MaxHPChangeOnKill MultiAttack OverrideCreateCardID OverrideExtraParam RaiseAtkAsMuchAsMine RandomSubSkill
    RcvCompetive SecondLeader SkipAttack SpeedSwap SpiritBomb Splash SplashAll SplashAllUntilAtk SplashUntilAtk Stay
    StayInUsed ToDeckAfterAttack ToTopOfDeckAfterAttack UseMythPlace)";

// One buff word with each of the endings that change how a second cast acts.
constexpr std::string_view kRenewedBuffs = "ShieldExtandable IncreaseAttackAddBuffValue";

// The star is part of the word and passes through Listed unchanged, as only spaces and newlines
// part words.
constexpr std::string_view kDungeonMagics = R"(
    AddExtraComponentToDungeon AddExtraComponentToStage ClearExtraComponentInDungeon* RemoveExtraComponentInDungeon)";

// Used as it stands, with nothing added from the engine, so a new timing is missing from its
// family until it is written here.
constexpr std::string_view kTimings = R"(
    AfterAttackFinished AfterCardAttack AfterGoTrash AfterHit AfterLastHit AfterMonsterAttack AfterMonsterTurn
    AfterOtherCardAttack AfterTimeTravel AfterTurnPassed AfterUpdateCombinationFinished AllLeftCardAfterHit
    AllRightCardAfterHit BeforeAfterGoTrash BeforeApplyPersistStat BeforeAttackReady BeforeAttackReady2
    BeforeAttackStart BeforeCardAttack BeforeCardHeal BeforeDiscard BeforeGoTrash BeforeHeal BeforeHit BeforeMonsterTurn
    BeforeSkillCheck BeforeTargeting BeforeUserDie1 BeforeUserDie2 FirstBeforeShuffle GoTrashWithoutAttack
    GoTrashWithoutHeal LeftCardAfterHit NoKillHit OnApplied OnCardHeal OnCriticalHit OnCurePoison OnFirstShuffle
    OnGameStart OnGiveField OnHit OnKill OnMerged OnNoCriticalHit OnOtherCardApplied OnOtherCardTrashToField
    OnProceedTurn OnResurrect OnTrashToField OnUpdateCombination RightCardAfterHit UseSwapChance Wait WaitAfterCombi
    WaitBeforeCombi WithHit OnExtraComponentStarted:* OnExtraComponentEnded:*)";

// Some of these, such as OnApplied and Wait, are timings as well. Each family has a list of its
// own, so a word seen as one does not stand for the other.
constexpr std::string_view kUserEvents = R"(
    AfterMonsterAttack AfterTurnPassed BeforeAttackReady BeforeAttackStart CardToUsed DamagedOnHealth MonsterDieByCard
    OnApplied OnCardAttack OnEnterStage OnGameStart OnHitFromMonster OnMonsterDie OnMonsterPoisonDamaged OnShuffle
    OnStageClear OnStageEmpty TurnPassed UseSwapChance Wait WaitAfterCombi)";

// The engine's verbs, then the answers to its pop-up boxes.
constexpr std::string_view kVerbs = R"(
    Attack SwapCard SwapCardInField SwapCardInHand SetFirstTarget Discard SuperSwap SuperDiscard ThreeDiscardTrick
    FlipTop DropMythCardInHand DropMythCardInField ExtraCardMulligan PickExtraCard GameStart GameResume Resurrect
    PassMyTurn OnMyTurn AddHand CheatUseCard ActBattleEnd
    Stop Select NextMonsterSelect NextMonsterMulligan Mulligan AdMulligan Selected Unselected Confirm)";

// Named for the view or for old data. No rule ever sends, raises or forms them.
constexpr std::string_view kUnformedCombinations = "Classic DefaultCombi";
// Taken out of the names of MessageType. A new message type is therefore expected unless it is
// added here, so one that gets sent by some rule has to leave this list.
constexpr std::string_view kUnsentMessages =
    "CorridorStart BigCardSelectorConfirmed DamageBlocked CheatClearDungeon CheatClearStage PvPMonLifeOver";
// Taken out of the names of MonsterEvent in the same way, including the None that other families
// leave out in their own rows.
constexpr std::string_view kUnraisedEvents = "None DieBothSide AddItem";

// Newlines part words as well as spaces, which lets the raw strings above run over several
// indented lines.
Words Listed(std::string_view text) { return Text::Tokens(text, " \n"); }

// The words must be spelled as the enumeration spells them: the table below leaves out "NONE" for
// buffs and debuffs, "None" for skill types and "Null" for components.
Words Except(Words words, std::string_view leftOut) {
  for (const std::string& word : Listed(leftOut)) words.Remove(word);
  return words;
}

template <class Base>
Words ClassesOf() {
  // Goes through all registered classes and keeps those that can be created and descend from Base.
  // A class without a `create` function is passed over, since no data could make one. Base itself
  // can be among the results, which is why the row for artifact extensions takes its own base out
  // again.
  return AllClasses()
      .Where([](const ClassInfo* type) { return type->create && type->IsA(ClassOf<Base>()); })
      .Select([](const ClassInfo* type) { return std::string(type->name); });
}

// Gives two entries for each mode, such as "Raid won" and "Raid lost". They contain a space, so
// they are put together as a list and cannot go through Listed, which would split them.
Words Outcomes() {
  Words outcomes;
  for (const std::string& mode : Scenario::Modes()) outcomes.AddRange({mode + " won", mode + " lost"});
  return outcomes;
}

struct Entry {
  std::string title;
  Words words;
};

// In the order of the enumeration.
const Entry& EntryOf(Family family) {
  // A row belongs to a family by its position alone. A row put in at the wrong place compiles, but
  // gives the families after it the titles and words of their neighbours, so a new family needs
  // its row at the same place as its name in the enumeration. The table is built on the first
  // call, when the vocabularies and the list of modes are asked for.
  static const List<Entry> entries = {
      {"card magic", Concat(CardVocabulary::CardMagics(), Listed(kMarkerMagics))},
      {"user magic", Concat(CardVocabulary::UserMagics(), Except(NamesOf<BuffType>(), "NONE"),
                            CardVocabulary::BuffMagics(), Listed(kRenewedBuffs))},
      {"monster magic", Concat(MonsterVocabulary::MonsterMagicWords(), Except(NamesOf<DebuffType>(), "NONE"))},
      {"dungeon magic", Listed(kDungeonMagics)},
      {"card targets", CardVocabulary::CardTargets()},
      {"monster targets", CardVocabulary::MonsterTargets()},
      {"timings", Listed(kTimings)},
      {"conditions", Except(CardVocabulary::Conditions(), kUnformedCombinations)},
      {"modifiers", CardVocabulary::Modifiers()},
      {"card skill effects", ClassesOf<CardSkillEff>()},
      {"monster skill types", Except(NamesOf<SkillType>(), "None")},
      {"monster events", Except(NamesOf<MonsterEvent>(), kUnraisedEvents)},
      {"monster extra conditions", MonsterVocabulary::ExtraConditionWords()},
      {"monster conditions", ClassesOf<MonsterSkillCondition>()},
      {"monster extensions", ClassesOf<MonsterSkillExtension>()},
      {"monster effects", ClassesOf<MonsterEff>()},
      {"user events", Listed(kUserEvents)},
      {"components", Except(NamesOf<ComponentType>(), "Null")},
      {"artifacts", ClassesOf<Artifact>()},
      {"artifact extensions", Except(ClassesOf<ArtifactExtension>(), "ArtifactExtension")},
      {"message types", Except(NamesOf<MessageType>(), kUnsentMessages)},
      {"verbs", Listed(kVerbs)},
      {"outcomes", Outcomes()},
  };
  // Works only while the enumeration counts up from 0 without gaps.
  return entries[static_cast<int>(family)];
}

}  // namespace

std::string TitleOf(Family family) { return EntryOf(family).title; }

// The reference leads into the static table, so it stays valid after the call and the caller need
// not copy the list.
const Words& WordsOf(Family family) { return EntryOf(family).words; }

}  // namespace Soak
