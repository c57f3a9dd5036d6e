// The world's card skills. Each has a single magic word, so one that fires shows that this word has acted.
#include "battle/model/enums.h"
#include "battle/rules/components/extra_component.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "dev/soak/vocabulary.h"
#include "dev/soak/world.h"

namespace Soak {
namespace {

using Forms = Map<std::string, std::string>;

// The skill table, in order: the empty skill; helpers, which only other skills fire; sequels, which wait for a moment
// that one word brings about; staples, which other skills ask about; the drawn skills; and witnesses, which are
// harmless and sure to fire when their one condition holds or their timing comes.
constexpr int kFirstHelper = 1;
// Rows 1 to 6. Each later start is derived from the one before it, so changing this count moves
// the sequels, staples, drawn skills and witnesses together.
constexpr int kHelperCount = 6;
constexpr int kFirstSequel = kFirstHelper + kHelperCount;
// One sequel for each entry, in rows 7 to 10. Each string serves both as the skill's timing and as
// a name for the author, so $OnMerged means row 9.
constexpr const char* kSequelTimings[] = {"AfterTimeTravel", "OnCurePoison", "OnMerged", "OnResurrect"};
constexpr int kFirstStaple = kFirstSequel + std::size(kSequelTimings);
// Rows 11 to 50: seven staples, then 33 drawn skills to make up the number. A further staple takes
// the place of a drawn skill and leaves the witnesses where they are, in rows 51 to 62.
constexpr int kCardSkillCount = 40;  // with the staples
constexpr int kWitnessCount = 12;
// Lies beyond the other rows, which end at 62, so AddCardSkills pads the table up to it. The
// counts above may grow only while their rows still end before this one.
constexpr int kOdinBlessSkill = 206;

// The base under each skill; later calls to Fill overwrite what they name. The magic words start
// as 'None', so a skill that sets one of them keeps to one kind of magic. The timing is 'None' as
// well, which is why a helper waits for another skill to fire it.
constexpr std::string_view kBlankSkill = R"(
    'CardMagic': 'None', 'UserMagic': 'None', 'MonMagic': 'None', 'DungeonMagic': 'None', 'CardTarget': 'None',
    'MonTarget': 'None', 'ActivateTiming': 'None', 'ActivateCondition': 'None', 'Param1Mod': 'None', 'Param2Mod': 'None',
    'Param1': [<1..3>], 'Param2': [<1..3>], 'MaxLv': 1, 'Name': 'Skill', 'Desc': 'Gives {0:0.#%} and {1:#,##0}.',
    'ActivateOrder': <0..3>, 'ReActivateInTurnWithoutCaster': $mostly)";

// One choice among three whole effects: a card, user or monster magic. It names no timing, so
// helpers keep the 'None' of kBlankSkill and sequels can set their own.
constexpr std::string_view kHarmlessEffect = R"(<
    'CardMagic': 'IncreaseAtk<|Persist|UntilUsed>', 'CardTarget': '<Me|All>', 'Param1': [0.2], 'Param2': [10]|
    'UserMagic': 'Shield', 'Param2': [50]|
    'MonMagic': 'Poison', 'MonTarget': 'All', 'Param2': [20]>)";

struct Staple {
  // The name under which the author knows the skill's row, used elsewhere as $cloneSkill and the
  // like.
  const char* name;
  // Written over kBlankSkill, so it lists just the differences.
  const char* fields;
};
// The position decides the row: DefineCardNames numbers the entries and AddCardSkills adds them in
// this same order, from row 11. So $cloneSkill is 11, $buffSkill is 12 and $ruleSkill is 14.
constexpr Staple kStaples[] = {
    {"cloneSkill",
     "'CardMagic': 'Clone', 'CardTarget': 'Me', 'ActivateTiming': 'AfterCardAttack', 'Param1': [1], 'Param2': [0.5]"},
    {"buffSkill", "'UserMagic': 'ShieldExtandable', 'ActivateTiming': 'BeforeAttackReady', 'Param1': [3]"},
    {"debuffSkill", R"('MonMagic': '<Poison|Poison|Stun|Freeze|AtkDecreaseRatio|DefDecreaseFixed>', 'MonTarget': 'All',
        'ActivateTiming': 'BeforeAttackReady', 'Param1': [3], 'Param2': [<0.5|1|30>])"},
    {"ruleSkill", R"('DungeonMagic': 'AddExtraComponentToDungeon', 'ActivateTiming': 'BeforeAttackReady', 'Param1': [2],
        'Param2': [0.2], 'ExtraComponent': {'Type': 'FullMoon', 'Params': {'IsRedMoon': $flag}})"},
    {"mythSkill", "'CardMagic': 'UseMythPlace'"},
    {"traitSkill", R"('CardMagic': '<Critical|Leech|ChangeAtbSuper|MassAttack|IncreaseAtkPersist>', 'CardTarget': 'All',
        'ActivateTiming': 'BeforeSkillCheck', 'Param1': [0.5])"},
    {"passiveSkill", R"('CardMagic': '<IncreaseStatAll|CriticalChance|NeverHandCard|DecreaseCost>', 'Param1': [0.5],
        'CardTarget': '<Me|$element|SameClassNotMe|CardType:$type>', 'ActivateTiming': 'BeforeBattleStart')"},
};

// What a word needs besides the usual. A key may list several words.
Forms ByWord(const Forms& byWords) {
  Forms forms;
  for (const auto& [words, form] : byWords) {
    // Each word gets its own entry with the same form. Words are parted by blanks or line ends, so
    // a key that runs over two string literals needs a blank at the join, or two words would fuse
    // into one that is never looked up.
    for (const std::string& word : Text::Tokens(words, " \n")) forms.Add(word, form);
  }
  return forms;
}

// Keys must be spelled as the vocabulary spells them, star included, because DrawMagic looks up
// the word before it removes the star. A form that names 'CardMagic' replaces the bare word:
// ShadowAppear* first becomes "ShadowAppear", then for example "ShadowAppear:Hero".
const Forms& CardMagicForms() {
  static const Forms forms = ByWord({
      {"Attack AttackAfterDestroy AttackAfterGoToDeck",
       "'ActivateTiming': '$outsideAttack', 'ExtraParams': {'UseMultiplier': $flag, 'IgnoreDie': $flag}"},
      {"MonTargetAttack MonTargetAttackUseDelay", "'ActivateTiming': '$outsideAttack', 'MonTarget': '$monsterTarget'"},
      {"BounceAttack", R"('ActivateTiming': '$outsideAttack', 'Param1': [80], 'MonTarget': '$monsterTarget',
          'ExtraParams': {'AttackParticle': 'BounceSpark', 'AttackParticleSpeed': 1})"},
      {"Explorsion", "'ActivateTiming': '$outsideAttack', 'Param1': [60]"},
      {"AdditionalDamageAfterAttack", "'ActivateTiming': 'AfterHit', 'Param1': [40]"},
      {"ShadowAppear*", "'CardMagic': 'ShadowAppear:$type'"},
      {"ShadowAttack*", "'CardMagic': 'ShadowAttack:$type', 'ActivateTiming': '$outsideAttack'"},
      {"CreateCard", R"('ActivateTiming': '$outsideAttack', 'CardTarget': 'Me', 'ExtraParams': {
          <'CreateCardID': $card|'CreateCardIDs': [$card, $card, $card], 'RandomPickCount': 2>, 'ToDeck': $flag,
          'SetAtk': '<Atk|AtkOrigin|Multi>*0.5', 'CopyAtb': $flag, 'CopyJob': $flag, 'Attack': $rarely,
          'OnlyAddToUsed': $rarely, 'WithoutActivateSkill': $mostly})"},
      {"Clone", R"('ActivateTiming': '$outsideAttack', 'CardTarget': 'Me', 'Param2': [0.5],
          'ExtraParams': {'NoSkill': true, 'Attack': $flag, 'ToDeck': $flag<|, 'GiveSkillID': $helper>})"},
      {"DivideCard DivideCardAttack",
       "'ActivateTiming': '$outsideAttack', 'CardTarget': 'Me', 'ExtraParams': {'DivideCardID': $card}"},
      {"MergeCard MergeCardSumStat", R"('ActivateTiming': '<Wait|OnProceedTurn>', 'CardTarget': 'Me', 'ExtraParams': {
          'MergeInfo': [{'TargetCardID': $card, 'MergedCardID': $card, 'GiveSkillID': $OnMerged},
                        {'TargetCardID': $card, 'MergedCardID': $card}]})"},
      {"Transform TransformCopyJob", R"('ExtraParams': {'TransformCardID': $card, 'BlockAddHidden': $rarely
          <|, 'RandomTransform': [{'Chance': 0.5, 'IDs': [$card, $card]}]>})"},
      {"Untransform", "'ExtraParams': {'UntransformCardID': $card}"},
      {"ChangeAtb ChangeAtbUntilUsed ChangeAtbPersist UpdateAtb",
       "'Param1': [<0..2>], 'ExtraParams': {'SetAtb': '<None|AbsoluteAtb>'}"},
      {"ChangeJob UpdateJob ChangeJobAbsolute", "'Param1': [<0..8>], 'ExtraParams': {'SetJob': '<None|AbsoluteJob>'}"},
      {"GoToTopOfDeck GoToBottomOfDeck GoToDeck GoToUsed Discard DestroyCard", "'ActivateTiming': '$outsideAttack'"},
      {"FindCardInDeck", "'ActivateTiming': 'AfterGoTrash', 'ActivateCondition': 'Always', 'CardTarget': 'InDeck'"},
      {"NextCardFromUsed RandomCardFromUsed MaxAtkCardFromDeck MaxAtkCardFromDeckExceptMyth",
       "'ActivateTiming': '<BeforeDiscard|BeforeGoTrash>', 'CardTarget': 'Me'"},
      {"HideCard* UnHideCard*", "'ExtraParams': {'ChangeTime': 0.1, 'Move': [0, 1, 0]}"},
      {"ChangeCardImage",
       "'ExtraParams': {'ChangeImageInfos': [{'ChangeCardIDs': [$card, $card, $card], 'ImageName': 'knight'}]}"},
      {"CopyCardSkill", R"('CardTarget': 'Me', 'ExtraParams': {'CopyTargetCard': '<Left|Right|SelectedLeaderNotMe>',
          'TargetSkill': '<Index|LeaderSkill>', 'Index': <0..1>})"},
      {"GiveSkill", "'ExtraParams': {'GiveSkillID': $helper}"},
      {"RemoveSkill", "'Param1': [$skill]"},
      {"RepeatSkill RepeatSkillCheckCondition", "'Param1': [$helper]"},
      {"ActivateSkillByChance", "'Param2': [0.5], 'ExtraParams': {'ActivateSkillID': $helper}"},
      // Every travel replays those before it, so one that stays with its card must be rare.
      {"TimeTravel", R"('CardTarget': 'Me', 'SubSkillIDs': [$AfterTimeTravel], 'ActivateCondition': 'Always', <
          'ActivateTiming': '<BeforeUserDie1|AfterCardAttack>', 'ExtraParams': {'RemoveSkillIDs': [$self]}|
          'ActivateTiming': 'BeforeDiscard'>)"},
      {"RemoveUserBuff", R"('ExtraParams': {'RemoveType': '<FromEnemy|SkillID>', 'TargetSkillID': $buffSkill,
          'SetSkillExtraValue': 'RemoveCount'})"},
      {"SummonMonster", "'ActivateTiming': '$outsideAttack', 'ExtraParams': {'SummonMonsterID': $monster}"},
      {"IncreaseAtk IncreaseRcv IncreaseAtkBuff IncreaseAtkUntilAttackFinish RecoverHP Leech Critical DoubleHeal",
       "'Param1': [0.<1..9>]"},
      {"IncreaseParamFixed IncreaseParamRatio", "'ExtraParams': {'IncreaseParamSkillIDs': [$helper, $buffSkill]}"},
      {"OverrideCreateCardID", "'ExtraParams': {'OverrideCreateCardID': $card}"},
      {"OverrideExtraParam", "'ExtraParams': {'TargetSkillID': $skill, 'ToDeck': true}"},
      {"RandomSubSkill", "'SubSkillIDs': [$buffSkill, $debuffSkill, $ruleSkill]"},
  });
  return forms;
}

// These go over the usual fields of DrawMagic, where Param2 is a fraction from 0.1 to 0.5. Words
// that count in points or turns need their own range, such as 10 to 200 for Shield. Resurrect also
// puts ChildSkill back to 0, the empty skill, whatever AddDrawnSkill has drawn.
const Forms& UserMagicForms() {
  static const Forms forms = ByWord({
      {"DeckTargetToTrash", "'CardTarget': 'InDeck:Atb_$element', 'ActivateTiming': '$outsideAttack'"},
      {"DeckToTrash AllDeckToTrash TrashToDeck FieldsToTrash RemoveAllClonedCards RemoveAllClonedCardsFromThisSkill",
       "'ActivateTiming': '$outsideAttack'"},
      {"UseSwapChance AddArtifact", "'ActivateTiming': '$outsideAttack', 'Param1': [$artifact]"},
      {"SetSwapChance", "'ExtraParams': {'SwapChance': <0..4>, 'MaxMana': <2..5>}"},
      {"RecoverHP SpendHP MaxHPChange RecoverMaxHP RecoverMaxHPWithHeal ChangeHPByCurrentHP", "'Param1': [<0.1|-0.1>]"},
      {"CurrentHPToShield", "'Param1': [0.1], 'Param2': [2], 'ExtraParams': {'ShieldLifeTime': 2}"},
      {"Resurrect", R"('Param1': [0.5], 'ActivateTiming': 'BeforeUserDie<1|2>', 'ActivateCondition': 'Always',
          'SubSkillIDs': [$OnResurrect], 'ChildSkill': 0)"},
      {"IncreaseBuffTurn*", "'UserMagic': 'IncreaseBuffTurn:$buffSkill'"},
      {"ExtraMultiplier* BaseMultiplier*", "'UserMagic': '<Extra|Base>Multiplier<Flush|Double|Fire>'"},
      {"IncreaseAttackAddBuffValue", "'Param2ModMax': 1"},
      {"ChangeFireTo ChangeWaterTo ChangeEarthTo Binding Trick FarSee DivineShield", "'Param2': [<1..2>]"},
      {"Shield StackShield InstantShield FixedShield FireFixedShield WaterFixedShield EarthFixedShield ExtraHealth "
       "Regeneration DelayedPain Bleeding FixedPoisoned",
       "'Param2': [<10..200>]"},
  });
  return forms;
}

// A word without an entry keeps the parameters of kBlankSkill, whole numbers from 1 to 3. The
// entries are for words that need something else, such as a ratio from 0.3 to 0.9 for Stun or
// larger numbers for Damage.
const Forms& MonsterMagicForms() {
  static const Forms forms = ByWord({
      {"Damage SplashDamage FixedDamage Extra1Gift DamageIncreaseByDebuffTypeCnt",
       "'Param1': [<20..300>], 'ActivateTiming': '$outsideAttack'"},
      {"FixedDamageByDef", "'ActivateTiming': '$outsideAttack'"},
      {"FixedDamageByMaxHP FixedDamageByCurrentHP",
       "'Param1': [0.2], 'Param2': [500], 'ActivateTiming': '$outsideAttack'"},
      {"CurePoison", "'SubSkillIDs': [$OnCurePoison, $debuffSkill]"},
      {"SealMonster", "'ExtraParams': {'SealMonsterID': <0|$monster>}, 'ActivateTiming': '$outsideAttack'"},
      {"AtkDecreaseRatio DefDecreaseRatio RcvDecreaseRatio Stun Freeze", "'Param2': [0.<3..9>]"},
      {"ChangeAtb", "'Param2': [<0..2>]"},
  });
  return forms;
}

// The removal form names either a type or the row of $ruleSkill, the staple that adds a rule to
// the dungeon, so there can be something for it to remove.
const Forms& DungeonMagicForms() {
  static const Forms forms = ByWord({
      {"AddExtraComponentToDungeon AddExtraComponentToStage",
       "'ExtraComponent': $component, 'Param2': [<0.2|1|2>], 'ActivateTiming': '$outsideAttack'"},
      {"ClearExtraComponentInDungeon*", "'DungeonMagic': 'ClearExtraComponentInDungeon:<Full|Increase|Poison>'"},
      {"RemoveExtraComponentInDungeon",
       "'ExtraParams': {<'RemoveSkillType': '<Full|Increase>'|'RemoveSkillIDs': [$ruleSkill]>, 'BlockOnEndedSkill': "
       "$flag}"},
  });
  return forms;
}

// The whole word for one that ends in "*".
const Forms& Arguments(Family family) {
  // Holds templates to be appended, not finished text. InHand* can become
  // "InHand:Atb_Fire,NotMe,Random_Param2", and Random_* can become "Random_3", since only the star
  // is dropped. Empty choices add nothing: in <||Hand|Myth> two of the four are empty.
  static const Map<Family, Forms> forms = {
      {Family::CardTarget,
       ByWord({{"InBattle* InUsed* InHand* InField* InDeck* InAllCard* AppliedCard*",
                "<||Hand|Myth>:<Job_$job|Class_$class|Atb_$element|CardType_$type|MasterID_$card|HasSkill_$skill|"
                "NotHasSkill_Stay|ClonedBy_$cloneSkill|Tier_<0..3>|None><||,NotMe|,PreNotMe|,ExceptSameCard>,"
                "<Random|OnTop>_Param2"},
               {"CardType*", "<|NotMe>:$type"},
               {"OnFieldID* OnDeckID*", ":$card"},
               {"DeckCard*", ":$element,$class"},
               {"HandIndex*", ":0,<1..4>"},
               {"OnFieldClass*", ":$class,$class"}})},
      {Family::MonsterTarget, {{"Random_*", "<1..4>"}}},
      {Family::Timing, ByWord({{"OnExtraComponentStarted:* OnExtraComponentEnded:*", "FullMoon"}})},
      {Family::Condition,
       ByWord({{"NoMagic* Magic*", ":<IncreaseAtk|IncreaseAtkPersist|Critical|Leech>"},
               {"CardTypeCount*", "<Field|Hand|FieldHand|TargetCards>:$type"},
               {"AttackCardType* PassedTurnLeaderType*", ":$type"},
               {"UsedCardCnt* ReactiveInTurnCount* AttackedCount* AttackCnt*", "_$sign"},
               {"ExistExtraComponent*", ":<FullMoon|Scorer>"},
               {"SKILL_COUNT*", "_$sign:IncreaseAtkPersist"},
               {"DebuffedMonCnt*", "_$sign:Poison"},
               {"LEADER_CARDTYPE_INGAME_COUNT* LEADER_CARDTYPE_PASSEDTURN_COUNT*", ":$type_$sign"}})},
      {Family::Modifier,
       ByWord({{"TARGET_TYPE_CARDS_ATTACK_COUNT* FIELD_CARD_COUNT_TYPE* LEADER_CARDTYPE_PASSEDTURN_COUNT* "
                "LEADER_CARDTYPE_INGAME_COUNT*",
                ":$type"},
               {"CARD_COUNT*",
                "_<HAND|DECK|FIELD_USED><|_NotMe|_NotSameCard>_<JOB:$job|CLASS:$class|MASTER_CARD_ID:$card|ATB:$"
                "element|TYPE:$type>"},
               {"DEBUFFED_MONSTER_COUNT*", ":Poison"},
               {"EXTRACOMPONENT_IN_DUNGEON_COUNT*", "<|:Full>"},
               {"CASTER_SKILL_COUNT*", ":IncreaseAtkPersist"},
               {"AtkFromFieldCardMID*", ":$card"},
               {"HAND_CARD_COUNT_JOB_CAT*", ":$class"},
               {"HAND_CARD_COUNT_JOB*", ":$job"},
               {"AtkFromFieldCardClonedBy*", ":$cloneSkill"}})},
  };
  // The callers ask for just the five families listed above. Add an entry here before passing
  // another one.
  return forms[family];
}

// Numbers for each condition word, parted by commas; DrawCondition splits them and parses them as
// doubles. A word that is not listed gets a single number from 0 to 2.
const Forms& ConditionParams() {
  static const Forms forms = ByWord({
      {"TargetCard ExistCardInHand ExistCardInDeck ExistCardInUsed ExistCardsInHand ExistCardsInField "
       "ExistCardsInFieldHand ExistCardsInBattle",
       "$card"},
      {"AnyCardInHand AnyCardInField AnyCardInFieldHand", "$card, $card, $card"},
      {"UserHPRatioLess UserHPRatioLessEq UserHPRatioGreater UserHPRatioGreaterEq", "0.<3..9>"},
      {"CriticalChanceGreater", "0.1"},
      {"UserHPEq", "<0|1000>"},
      {"HasBuff SkillActivated", "$buffSkill"},
      {"ExistCardInFieldClonedBy AppliedCardClonedBy", "$cloneSkill"},
      {"TargetIDContained", "$monster, $monster, $monster"},
      {"MultipleTurn NoMultipleTurn AttackedCountIsDivisibleBy", "<1..3>"},
      {"DeckCount UsedCount", "<3|6|15|18>"},
  });
  return forms;
}

// What the kinds of battle rule read. Each finds its own among these parameters.
constexpr std::string_view kComponentSettings = R"(
    'Param1': <1..2>, 'Param2': <0.2|1|2>, 'LifeTime': <2..12>, 'IntParams': [$card, $card, $card, $card, $card],
    'ActTiming': '<AfterMonsterTurn|AfterMonsterTurn|BeforeMonsterTurn>', 'WhenExist': '<|AddLifeTime|OverrideEC>',
    'isEternal': $rarely, 'Params': {
      'CardID': <1..27>, 'AttackAtb': '$element', 'IncreaseStat': '<Atk|Rcv|AtkRcv>', 'IncreaseType': '<Ratio|Fixed>',
      'EventTiming': '<OnMonsterDie|AfterMonsterAttack|TurnPassed>', 'CreateCardID': $card, 'SetStat': 'AtkRcv',
      'CreateParticle': 'smoke', 'CreateCardGoTo': '<ToDeck|ToUsed>', 'CardGoToAfterEnd': '<ToDeck|ToUsed>',
      'AtkEff': '<|slash>', 'HidePivot': 'Left', 'UnhidePivot': 'Right', 'DebuffType': '$debuff', 'BuffType': '$buff',
      'Param2Mod': '<None|COMBO_POINT|REMAINING_HP_RATIO|TOTAL_POISON>', 'ActiveTimingList': 'OnApplied,AfterGoTrash',
      'Condition': 'KillMonsterCnt', 'Value': <1..2>, 'RewardType': 'Gold', 'RewardValue': 10, 'ToastKey': 'Rule'})";

std::string Unstarred(const std::string& word) { return word.ends_with('*') ? word.substr(0, word.size() - 1) : word; }

// The result is still a template: the caller has to put it through the author before it is a word
// that the rules can read. The lookup uses the word with its star.
std::string WithArgument(Family family, const std::string& word) {
  return Unstarred(word) + Arguments(family).GetOr(word);
}

// Turns a family into one name, so that a template such as '$timing' picks a word of that family
// with its argument already attached.
void DefineWords(Author& author, std::string_view name, Family family) {
  author.Define(name, WordsOf(family).Select([family](const auto& word) { return WithArgument(family, word); }));
}

// Joins up to the given number of terms into one condition, with one list of parameters per term
// in the same order. For example, "!HasBuff&DeckCount" may go with [12] and [6], 12 being the row
// of $buffSkill. Call it after the skill's magic is set, since it reads UserMagic.
void DrawCondition(Author& author, MasterSkill& skill, int terms) {
  std::string condition;
  for (; terms > 0; --terms) {
    const std::string word = author.Pick(WordsOf(Family::Condition));
    // It reads the skill's own user magic as the name of a buff.
    if (word == "OnlyOneBuff" && !TryParseEnum<BuffType>(skill.UserMagic)) continue;
    if (!condition.empty()) condition += author.Percent(50) ? "&" : "|";
    // Three of the four choices are empty, so about one term in four is negated.
    condition += author.Write("<|||!>" + WithArgument(Family::Condition, word));
    const std::string params = author.Write(ConditionParams().GetOr(word, "<0..2>"));
    // Added even when the word needs no number, which keeps the lists in step with the terms.
    skill.ConditionParams.Add(Text::Split(params, ',').Select(Text::ParseDouble));
  }
  // A skipped word still uses up its term, so nothing may have been drawn. The skill then keeps
  // the condition it had instead of an empty one.
  if (!condition.empty()) skill.ActivateCondition = condition;
}

// Draws the one magic word of a skill. Out of 100 rolls, 10 give a plain increase with a modifier,
// 45 a card magic, 20 a user magic, 17 a monster magic and 8 a dungeon magic.
void DrawMagic(Author& author, MasterSkill& skill) {
  // The order matters: first the bare word, then the usual fields of its kind, then the form of
  // that word, so that the more special text wins. The field passed in must belong to this skill,
  // because a form may overwrite it through Fill.
  const auto draw = [&](Family family, std::string& field, const Forms& forms, std::string_view usual) {
    const std::string word = author.Pick(WordsOf(family));
    field = Unstarred(word);
    author.Fill(skill, usual);
    author.Fill(skill, forms.GetOr(word));
  };
  const int roll = author.Between(0, 99);
  if (roll < 10) {
    // Only here may a parameter be multiplied by any quantity: elsewhere it may be a count or an id.
    author.Fill(skill, R"('CardMagic': 'Increase<Atk|Rcv>', 'CardTarget': '<Me|$cardTarget>', 'Param1': [0.1],
        'Param2': [0.1], 'Param2Mod': '$modifier', 'Param2ModMax': <0|5>, 'FixedStat': $flag)");
  } else if (roll < 55) {
    draw(Family::CardMagic, skill.CardMagic, CardMagicForms(), "'CardTarget': '<Me|$cardTarget>'");
  } else if (roll < 75) {
    draw(Family::UserMagic, skill.UserMagic, UserMagicForms(), R"('Param2': [0.<1..5>], 'Param1IsLifeTime': false,
        'ExtraParams': {'ExtraParam': '<None|1|Hero|InHand>', 'OverrideBuff': $rarely})");
  } else if (roll < 92) {
    // Sets no parameters here, so those of kBlankSkill hold unless the word's form replaces them.
    draw(Family::MonsterMagic, skill.MonMagic, MonsterMagicForms(),
         "'MonTarget': '$monsterTarget', 'ExtraParams': {'AttackAtb': '$element'}");
  } else {
    draw(Family::DungeonMagic, skill.DungeonMagic, DungeonMagicForms(), "'Param1IsLifeTime': $flag");
  }
}

void AddDrawnSkill(Author& author, List<Ref<MasterSkill>>& table) {
  // Must come before AddRow, while the count is still the number of the row about to be added. The
  // TimeTravel form uses $self to name its own skill for removal.
  author.Define("self", {std::to_string(table.Count())});
  MasterSkill& skill = *author.AddRow(table, kBlankSkill);
  // Comes before DrawMagic, so that the form of a word can replace the timing or the child skill
  // drawn here. ChildSkill is 0, the empty skill, four times in five.
  author.Fill(skill, R"('ActivateTiming': '<$timing|$timing|BeforeAttackReady|Wait>', 'LeaderSkill': $rarely,
      'ReactivateInTurn': $rarely, 'ReactivateOnActivated': $rarely, 'NoAttack': $rarely, 'NoHeal': $rarely,
      'ChildSkill': <0|0|0|0|$helper>)");
  DrawMagic(author, skill);
  // Some forms, such as those of TimeTravel and Resurrect, set 'Always' themselves, and a drawn
  // condition must not replace it.
  if (skill.ActivateCondition == "None") {
    // Half get a drawn condition. Of the rest, shuffle timings take 'Always' and other timings do
    // so one time in ten, which is about 5 in 100 of the skills with those timings. What is left
    // keeps 'None'.
    if (author.Percent(50)) {
      DrawCondition(author, skill, author.Between(1, 3));
    } else if (Text::Contains(skill.ActivateTiming, "Shuffle") || author.Percent(10)) {
      skill.ActivateCondition = "Always";  // also away from the field
    }
  }
  // Each list has its own chance of 15 in 100 and gets at most one step, so a few skills have
  // both.
  for (List<Value>* steps : {&skill.PreEffs, &skill.PostEffs}) {
    if (!author.Percent(15)) continue;
    steps->Add(ParseJson(author.Write(author.WriteObject(author.Pick(WordsOf(Family::CardEffect)), {}))));
  }
}

// Makes a skill of one of two kinds: a quarter test a timing with no further condition, the others
// test one condition at a timing from a short list.
void AddWitness(Author& author, List<Ref<MasterSkill>>& table) {
  MasterSkill& skill = *author.AddRow(table, kBlankSkill);
  // Raising by 0 leaves the card's value alone, so a witness can fire without changing the battle.
  // Its order of 9 is above the 0 to 3 that kBlankSkill draws.
  author.Fill(skill, "'CardMagic': 'IncreaseRcv', 'CardTarget': 'Me', 'Param1': [0], 'ActivateOrder': 9");
  if (author.Percent(25)) return author.Fill(skill, "'ActivateTiming': '$timing', 'ActivateCondition': 'Always'");
  author.Fill(skill,
              "'ActivateTiming': '<WaitAfterCombi|BeforeAttackStart|AfterHit|AfterTurnPassed|OnOtherCardApplied>'");
  // Asks for a single term, so a witness that fires points to that one condition. With more terms
  // it would not tell which of them held.
  DrawCondition(author, skill, 1);
}

}  // namespace

// Gives out row numbers before the rows exist; AddCardSkills must then add the rows in the same
// order. Both work from the same constants and arrays, so change those rather than a number in one
// of the two.
void DefineCardNames(Author& author) {
  author.DefineRange("helper", kFirstHelper, kHelperCount);
  // Starts at the staples, so $skill covers rows 11 to 50 and never gives a helper, a sequel or a
  // witness.
  author.DefineRange("skill", kFirstStaple, kCardSkillCount);
  author.DefineRange("witness", kFirstStaple + kCardSkillCount, kWitnessCount);
  // A name of its own, so that MakeAuthor can turn it into -1 for a world without skills while
  // $skill goes on naming rows.
  author.Define("cardSkill", {"$skill"});
  // One counter runs through both loops: the sequels take 7 to 10 and the staples go on from 11,
  // which is kFirstStaple.
  int id = kFirstSequel;
  for (const char* timing : kSequelTimings) author.Define(timing, {std::to_string(id++)});
  for (const Staple& staple : kStaples) author.Define(staple.name, {std::to_string(id++)});

  DefineWords(author, "cardTarget", Family::CardTarget);
  DefineWords(author, "monsterTarget", Family::MonsterTarget);
  // $outsideAttack below falls back on this name in two of its ten entries, so a word that strikes
  // or moves cards can still reach the other timings now and then.
  DefineWords(author, "timing", Family::Timing);
  DefineWords(author, "modifier", Family::Modifier);
  // A word that strikes or moves cards may set itself off again at the other timings, so those are rare.
  author.Define("outsideAttack",
                {"BeforeAttackReady", "BeforeAttackStart", "AfterAttackFinished", "OnProceedTurn", "BeforeMonsterTurn",
                 "AfterMonsterTurn", "AfterTurnPassed", "BeforeDiscard", "$timing", "$timing"});

  // The engines of a live match build their own structures.
  author.Define("componentType",
                WordsOf(Family::Component).Where([](const auto& type) { return !type.starts_with("PvP"); }));
  // The settings are the same whatever type is drawn, which lets a new type from the vocabulary
  // get parameters without an entry of its own.
  author.Define("component", {"{'Type': '$componentType', " + std::string(kComponentSettings) + "}"});
  author.Define("offer",
                {"{'Type': 'CardCandidate', 'Param1': 1, 'Param2': 1, 'IntParams': [$card, $card, $card, $card]}"});
  // Gives an empty list, one offer of cards, one component or two components.
  author.Define("rules", {"[<|$offer|$component|$component, $component>]"});
}

// Builds the table in the order that DefineCardNames has numbered. A row added or left out in the
// middle would shift those after it, and names such as $buffSkill would then point at the wrong
// skill.
void AddCardSkills(Author& author) {
  List<Ref<MasterSkill>>& table = MasterTable::Instance().MasterSkill;
  const auto add = [&](std::string_view fields) { author.Fill(*author.AddRow(table, kBlankSkill), fields); };
  // Row 0, the empty skill. ChildSkill uses 0 for it, and the padding below repeats it.
  add("'MaxLv': 0");
  for (int i = 0; i < kHelperCount; ++i) add(kHarmlessEffect);
  for (const std::string timing : kSequelTimings) {
    // Written after kBlankSkill, so 'Always' replaces its 'None', and the timing is what decides
    // when the sequel fires.
    add("'ActivateTiming': '" + timing + "', 'ActivateCondition': 'Always', " + std::string(kHarmlessEffect));
  }
  for (const Staple& staple : kStaples) add(staple.fields);
  while (table.Count() < kFirstStaple + kCardSkillCount) AddDrawnSkill(author, table);
  // These follow the drawn skills directly and fill rows 51 to 62, the range of $witness. The gap
  // up to row 205 is then padded with the empty skill.
  for (int i = 0; i < kWitnessCount; ++i) AddWitness(author, table);
  while (table.Count() < kOdinBlessSkill) table.Add(table.First());
  // Lands on row 206 because the padding has just brought the count to exactly that number.
  add(kHarmlessEffect);
}

}  // namespace Soak
