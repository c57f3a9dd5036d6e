/*
 * Turns a monster's present state into the texts, colours and icons of its view. UpdateExtraInfo
 * writes them in one pass: stats from GetAttackStr and GetDefenceStr, the name from ShownName,
 * skills and debuffs from ScoutingText, then the attack warning. The helpers in the unnamed
 * namespace read the monster and return strings, and the members put these into the widgets.
 */
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/widget_support.h"

namespace {

constexpr int kLongestListedDebuff = 100;  // turns; longer ones are part of what the monster is

using Debuffs = List<Ref<MonsterDebuff>>;

std::string StatText(int64_t value, const MonsterInfo& monster, DebuffType fixed, DebuffType ratio) {
  const bool lowered = monster.HasDebuff(fixed) > 0 || monster.HasDebuff(ratio) > 0;
  return lowered ? WithColorTag("FF5050", std::to_string(value)) : std::to_string(value);
}

// The group must not be empty, and its debuffs must share type and lifetime, so that the first can
// speak for all of them. ScoutingText ensures both through its grouping key.
std::string DebuffLines(const Debuffs& group) {
  const Ref<MonsterDebuff> first = group[0];
  // Lifetimes from 1 to 100 pass; 0 or 101 gives an empty string, which adds no line.
  if (first->hideInfo || first->lifeTime < 1 || first->lifeTime > kLongestListedDebuff) return {};
  const bool byElement = first->debuffType == DebuffType::ExtraDamageOnDamage;
  Map<std::string, double> sums;
  for (const Ref<MonsterDebuff> debuff : group) {
    // Extra damage is summed by element, other types under one empty key. Values 10 and 20 on one
    // element give one line with 30; a 5 on another element gets its own line.
    const std::string element = byElement ? EnumName(debuff->Params["AttackAtb"].To<CardAttribute>()) : "";
    sums.GetOrAdd(byElement ? ClientUtil::GetLocalStr(element) : "") += debuff->value;
  }
  std::string lines;
  for (const auto& [element, sum] : sums) {
    lines += ClientUtil::GetLocalStr("MonDebuff" + EnumName(first->debuffType), false, first->lifeTime, sum, element);
    lines += "\n";
  }
  return lines;
}

std::string ScoutingText(const Ref<MonsterInfo>& monster) {
  std::string text;
  for (const int id : monster->skill) {
    if (id == 0) continue;
    const Ref<MasterMonsterSkill> skill = MasterTable::Instance().MasterMonsterSkill[id];
    if (skill->ShowOnScoutInfo) text += WithColorTag(skill->Color, skill->GetName(monster)) + "\n";
  }
  for (const Ref<MonsterSkill> skill : monster->GetAllSkills()) {
    if (!skill->Name.empty()) text += WithColorTag("FF0000", skill->GetName(monster)) + "\n";
  }
  for (const Ref<MonsterItemInfo> item : monster->MonsterItems) {
    const Ref<MasterMonsterItem> row = item->GetMasterData();
    if (row && !row->Name.empty()) text += WithColorTag("FF0000", row->GetName()) + "\n";
  }
  // Lifetime is part of the key because a line prints one number of turns: debuffs of one type
  // with 2 and 3 turns left stay apart, while two with 3 turns are added up.
  Map<std::pair<DebuffType, int>, Debuffs> groups;
  for (const Ref<MonsterDebuff> debuff : monster->debuffs) {
    groups.GetOrAdd({debuff->debuffType, debuff->lifeTime}).Add(debuff);
  }
  std::string debuffs;
  for (const Debuffs group : groups.Values()) debuffs += DebuffLines(group);
  return text + WithColorTag("B956FF", debuffs);
}

}  // namespace

std::string MonsterViewer::GetAttackStr() const {
  return StatText(Monster()->attack, *Monster(), DebuffType::AtkDecreaseFixed, DebuffType::AtkDecreaseRatio);
}

std::string MonsterViewer::GetDefenceStr() const {
  return StatText(Monster()->defence, *Monster(), DebuffType::DefDecreaseFixed, DebuffType::DefDecreaseRatio);
}

// A seal goes by the name of what it holds.
std::string MonsterViewer::ShownName() const {
  const Ref<MonsterInfo> monster = Monster();
  // Without a board there is no battle state, so both seal searches are skipped and the monster's
  // own name is returned.
  const Ref<BattleSnapShot> state = gv ? gv->Master()->battleStatus : nullptr;
  const Ref<StageInfo> stage = state ? state->DungeonInfo->GetCurrentStage() : nullptr;
  if (stage && monster->HasSkill(SkillType::UnsealMonster)) {
    const Ref<MonsterInfo> held = stage->Monsters.Find(
        [&](const Ref<MonsterInfo>& other) { return other->treated && other->SealdBy == monster->ID; });
    if (held) return held->GetMasterMonster()->GetName();
  }
  const auto unsealsCard = [](const Ref<MasterMonsterSkill>& skill) { return skill->Type.starts_with("UnsealCard"); };
  if (state && monster->GetSkills().Any(unsealsCard)) {
    // A card sealed by this monster's summoner counts too: with ID 7 and SummonBy 3, cards sealed
    // by 7 or by 3 match, and the first one found gives the name.
    const Ref<CardInfoInBattle> held = state->seal.Find([&](const Ref<CardInfoInBattle>& card) {
      return card->SealedBy == monster->ID || card->SealedBy == monster->SummonBy;
    });
    if (held) return held->GetName();
  }
  return monster->GetMasterMonster()->GetName();
}

void MonsterViewer::UpdateExtraInfo() {
  const Ref<MonsterInfo> monster = Monster();
  basicInfo->SetText(ClientUtil::GetLocalStr("BasicMonsterStatDesc", false, GetAttackStr(), GetDefenceStr()));
  monsterName->SetText(ShownName());
  monsterName->color = GetTierColor(monster->GetMonsterTier());
  ExtraInfo->SetText(ScoutingText(monster));
  WriteIfBound(shieldLabel, GetDefenceStr());
  WriteIfBound(armorLabel, FormatValue(monster->GetArmor(), "0%"));
  ShowIfBound(armorIcon, monster->GetArmor() > 0);
  WriteIfBound(dodgeLabel, std::to_string(monster->dodgeCount));
  if (dodgeIcon) dodgeIcon->color = monster->dodgeCount < 1 ? ViewColor::kGrey : ViewColor::kWhite;
  IconGrid->Reposition();
  TurnInfo->SetActive(!monster->IsPacifist());
  // The wording follows originalAttack, so a monster whose attack falls to 0 in battle is still
  // described as an attacker.
  const char* turnKey = monster->originalAttack > 0 ? "MonsterAtkTurnDesc" : "MonsterActionTurnDesc";
  TurnInfo->SetText(ClientUtil::GetLocalStr(turnKey, false, currentTurnToAtk));
  UpdateAttackWarning();
  UpdateAtb();
}

void MonsterViewer::UpdateAttackWarning() {
  // Disabling debuffs are added to the countdown: 1 turn left with a Stun of 2 makes 3, which
  // gives no pulse. The pulse plays at exactly 1.
  int turns = currentTurnToAtk;
  for (const DebuffType type : {DebuffType::Stun, DebuffType::Freeze, DebuffType::Sleep}) {
    turns += Monster()->HasDebuff(type);
  }
  const Handle<BasicSprite> fill = attackTimeBar->bar->foreground;
  const Handle<ColorTweener> pulse = fill->Get<ColorTweener>();
  if (turns == 1) return pulse->PlayForward();
  pulse->SetEnabled(false);
  fill->color = {0, 0, 0, 0.5f};
}
