// The words of skills and abilities. To the rules an unknown word is one that does nothing, so a slip would go unseen.

#include "battle/model/enums.h"
#include "battle/rules/cards/card_vocabulary.h"
#include "battle/rules/components/extra_component.h"
#include "battle/rules/monsters/monster_debuff.h"
#include "battle/rules/monsters/monster_vocabulary.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_monster_skill.h"
#include "dev/data_check/row_check.h"

namespace {

using Words = List<std::string>;

// The rules ask for these where they need them, and have no table of them.
const Words kTimings = Text::Split(
    "AfterAttackFinished AfterCardAttack AfterGoTrash AfterHit AfterLastHit AfterMonsterAttack AfterMonsterTurn "
    "AfterOtherCardAttack AfterTimeTravel AfterTurnPassed AfterUpdateCombinationFinished AllLeftCardAfterHit "
    "AllRightCardAfterHit BeforeAfterGoTrash BeforeApplyPersistStat BeforeAttackReady BeforeAttackReady2 "
    "BeforeAttackStart BeforeBattleStart BeforeCardAttack BeforeCardHeal BeforeDiscard BeforeGoTrash BeforeHeal "
    "BeforeHit BeforeMonsterTurn BeforeSkillCheck BeforeTargeting BeforeUserDie1 BeforeUserDie2 FirstBeforeShuffle "
    "GoTrashWithoutAttack GoTrashWithoutHeal LeftCardAfterHit NoKillHit OnApplied OnCardHeal OnCriticalHit "
    "OnCurePoison OnFirstShuffle OnGameStart OnGiveField OnHit OnKill OnMerged OnNoCriticalHit OnOtherCardApplied "
    "OnOtherCardTrashToField OnProceedTurn OnResurrect OnTrashToField OnUpdateCombination RightCardAfterHit "
    "UseSwapChance Wait WaitAfterCombi WaitBeforeCombi WithHit",
    ' ');
const Words kCardTraits = Text::Split(
    "AddManaOnKill ArmorPierce BloodRainSpherePersist Carnivalism ChangeAtbSuper ChangeAtkRatioPersist CounterReady "
    "CopiedSkillToLeader Critical CriticalDamage CriticalRatio CriticalUntilAtk DoubleHeal FixedDamage* FreeDiscard "
    "HeavyCard IgnoreLeech IncreaseAtkCnt* IncreaseCndt* IncreaseParam* IncreaseRcvCnt* KillerSense Leech MassAttack "
    "MaxHPChangeOnKill MultiAttack OverrideCreateCardID OverrideExtraParam RandomSubSkill RcvCompetive SecondLeader "
    "SkipAttack SpeedSwap SpiritBomb Splash SplashAll SplashAllUntilAtk SplashUntilAtk Stay StayInUsed "
    "ToDeckAfterAttack ToTopOfDeckAfterAttack UseMythPlace WildAtb WildCard WildJob",
    ' ');

template <class E>
Words NamesOf() {
  return EnumValues<E>().Select([](E value) { return EnumName(value); });
}

Words Union(std::initializer_list<Words> lists) {
  Words all;
  for (const Words& list : lists) all.AddRange(list);
  return all;
}

void RequireKnown(const RowCheck& check, std::string_view path, const std::string& word, const Words& known) {
  const auto matches = [&](std::string_view entry) {
    return entry.ends_with('*') ? word.starts_with(entry.substr(0, entry.size() - 1)) : word == entry;
  };
  if (!known.Any(matches)) check.Report(Format("{0}: the rules do not know the word \"{1}\"", path, word));
}

// An absent word is a fault: the rules take only "None" for none.
void RequireWord(const RowCheck& check, std::string_view field, const Words& known) {
  if (check.Text(field) != "None") RequireKnown(check, field, check.Text(field), known);
}

Words BuffWords() { return Union({CardVocabulary::BuffMagics(), NamesOf<BuffType>()}); }

void CheckPreBattleSkill(const RowCheck& check) {
  RequireWord(check, "CardMagic", CardVocabulary::PreBattleCardMagics());
  RequireWord(check, "UserMagic", Union({CardVocabulary::PreBattleUserMagics(), BuffWords()}));
}

void CheckBattleSkill(const RowCheck& check) {
  RequireWord(check, "CardMagic", Union({CardVocabulary::CardMagics(), kCardTraits}));
  RequireWord(check, "CardTarget", CardVocabulary::CardTargets());
  RequireWord(check, "MonMagic", Union({MonsterVocabulary::MonsterMagicWords(), NamesOf<DebuffType>()}));
  RequireWord(check, "MonTarget", CardVocabulary::MonsterTargets());
  const std::string userMagic =
      Text::Replace(Text::Replace(check.Text("UserMagic"), "Extandable", ""), "AddBuffValue", "");
  RequireKnown(check, "UserMagic", userMagic, Union({{"None"}, CardVocabulary::UserMagics(), BuffWords()}));
  for (const char* field : {"Param1Mod", "Param2Mod"}) RequireWord(check, field, CardVocabulary::Modifiers());

  const std::string terms = Text::Replace(Text::Replace(check.Text("ActivateCondition"), "|", "&"), "!", "");
  for (const std::string& term : Text::Split(terms, '&')) {
    RequireKnown(check, "ActivateCondition", term, CardVocabulary::Conditions());
  }
}

void CheckCardSkill(const RowCheck& check) {
  RequireWord(check, "ActivateTiming", kTimings);
  RequireWord(check, "DungeonMagic",
              {"AddExtraComponentToDungeon", "AddExtraComponentToStage", "ClearExtraComponentInDungeon*",
               "RemoveExtraComponentInDungeon"});
  if (check.Text("ActivateTiming") == "BeforeBattleStart") {
    CheckPreBattleSkill(check);
  } else {
    CheckBattleSkill(check);
  }
}

void CheckMonsterSkill(const RowCheck& check) {
  RequireWord(check, "Type", NamesOf<SkillType>());
  RequireWord(check, "Condition", NamesOf<MonsterEvent>());
  if (check.row.Contains("ExtraCondition"))
    RequireWord(check, "ExtraCondition", MonsterVocabulary::ExtraConditionWords());
}

void CheckAbilities(const RowCheck& check, std::string_view field) {
  for (const Value& ability : check.At(field)) {
    const bool onPlayer = ability["Target"].ToString() == "User";
    const Words known = onPlayer
                            ? Union({CardVocabulary::PreBattleUserMagics(), CardVocabulary::UserMagics(), BuffWords()})
                            : CardVocabulary::PreBattleCardMagics();
    RequireKnown(check, field, ability["Magic"].ToString(), Union({known, {"Dummy", "HardCode"}}));
  }
}

using C = const RowCheck&;

const Map<std::string, void (*)(C)> kChecksByTable = {
    {"MasterSkill", CheckCardSkill},
    {"MasterMonsterSkill", CheckMonsterSkill},
    {"MasterCard",
     [](C check) {
       RequireWord(check, "Element", NamesOf<CardAttribute>());
       RequireWord(check, "Job", NamesOf<Job>());
     }},
    {"MasterMonster", [](C check) { RequireWord(check, "Element", {"Fire", "Water", "Earth", "Random"}); }},
    {"MasterMastery", [](C check) { RequireWord(check, "Type", NamesOf<MasteryType>()); }},
    {"MasterOutpostBuff",
     [](C check) { RequireKnown(check, "Buff.Type", check.row["Buff"]["Type"].ToString(), NamesOf<ComponentType>()); }},
    {"MasterRune", [](C check) { CheckAbilities(check, "Ability"); }},
    {"MasterRuneCombination", [](C check) { CheckAbilities(check, "Ability"); }},
    {"MasterEquipment", [](C check) { CheckAbilities(check, "Abilities"); }},
};

}  // namespace

void CheckWords(const RowCheck& check) {
  if (const auto examine = kChecksByTable.GetOr(check.table)) examine(check);
}
