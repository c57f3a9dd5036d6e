/*
 * Shows example cards for each field combination together with the multiplier the player would get
 * now. The window hands the engine to its boxes and keeps two counters, one for job categories and
 * one for elements; each step passes the new choice to the boxes concerned, which redraw
 * themselves. In a box, the combination type selects the sprites, the icon and the multiplier, so
 * it has to be current before any of these are refreshed.
 */
#include "battle/view/help/combination_help.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "platform/render/texture.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/screen.h"

namespace {

constexpr float kConditionScale = 1.2f;

std::string NameOf(CardCombinationType type) { return std::string(EnumName(type)); }

}  // namespace

void CombinationHelpInnerBox::OnFirstFrame() {
  // Relies on the order of the enum: whatever comes after Straight is treated as an elemental
  // combination.
  if (combi > CardCombinationType::Straight) {
    OnAtb(CardCombinationType::Fire);
  } else {
    OnClass(JobCategory::Sword);
  }
}

void CombinationHelpInnerBox::SetMaster(const Ref<GameMaster>& engine) {
  master = engine;
  ShowMultiplier();
}

void CombinationHelpInnerBox::OnClass(JobCategory category) {
  const int k = static_cast<int>(category);
  // Each category owns three consecutive job icons: category 0 starts at 1, category 1 at 4 and
  // category 2 at 7. A Straight of category 1 therefore shows JobIcon4, JobIcon5 and JobIcon6,
  // while a Triple shows JobIcon4 three times.
  const int first = 3 * k + 1;
  const auto set = [&](int index, const std::string& sprite) {
    if (index < conditions.Count() && conditions[index]) conditions[index]->SetSprite(sprite);
  };
  switch (combi) {
    case CardCombinationType::Double:
      for (int index = 0; index < 2; ++index) set(index, Format("JobIcon{0}", first));
      break;
    case CardCombinationType::Flush:
      for (int index = 0; index < 3; ++index) set(index, Format("ClassIcon_{0}", k));
      break;
    case CardCombinationType::Triple:
      for (int index = 0; index < 3; ++index) set(index, Format("JobIcon{0}", first));
      break;
    case CardCombinationType::Straight:
      for (int index = 0; index < 3; ++index) set(index, Format("JobIcon{0}", first + index));
      break;
    default: break;
  }
  for (const Handle<Sprite>& sprite : conditions) {
    if (!sprite) continue;
    sprite->MakePixelPerfect();
    // The scale is set, not multiplied, so stepping through the categories again and again does
    // not make the icons grow.
    sprite->GetNode()->SetLocalScale(kConditionScale);
  }
  ShowMultiplier();
  ShowIcon(combi);
}

void CombinationHelpInnerBox::OnAtb(CardCombinationType type) {
  // Stored first because ShowMultiplier reads the member, not the argument.
  combi = type;
  for (int index = 0; index < 3 && index < conditions.Count(); ++index) {
    static const char* const kAll[] = {"CardInner_Fire", "CardInner_Water", "CardInner_Earth"};
    if (!conditions[index]) continue;
    conditions[index]->SetSprite(type == CardCombinationType::AllElement ? std::string(kAll[index])
                                                                         : "CardInner_" + NameOf(type));
  }
  ShowIcon(type);
  ShowMultiplier();
  if (conditionDesc) conditionDesc->SetText(ClientUtil::GetLocalStr(NameOf(type) + "Desc"));
  if (comboName) comboName->SetText(ClientUtil::GetLocalStr("Combination" + NameOf(type)));
}

void CombinationHelpInnerBox::ShowIcon(CardCombinationType type) {
  if (resultTexture) resultTexture->SetTexture(Texture::Load("MasterSkillIcon/" + NameOf(type) + "Icon"));
}

// What the combination gives this player now: its base value with the player's buffs of it.
void CombinationHelpInnerBox::ShowMultiplier() {
  // A box can draw itself before it has an engine; SetMaster calls this again once there is one.
  if (!resultMul || !master) return;
  const Ref<BattleUser> player = master->battleStatus->User;
  const int index = static_cast<int>(combi);
  // A combination without a base entry counts as 1, and the base alone is shown when the engine
  // returns no combination.
  const double base = player->BaseMultiplier.GetOr(index, 1);
  const Ref<CardCombinationInfo> info =
      GameMaster::GetCardCombination(combi, base, player, Job::None, JobCategory::None);
  resultMul->SetText(Format("X {0}", info ? info->ValueToMul : base));
}

void HelpWindow::SetMaster(const Ref<GameMaster>& engine) {
  for (const Handle<CombinationHelpInnerBox>& box : {elemental, doubleJob, flush, straight, triple}) {
    if (box) box->SetMaster(engine);
  }
}

void HelpWindow::NextClass() {
  // Runs 0, 1, 2 and back to 0. The counter moves before the boxes are told, so the first step
  // shows category 1.
  currentClass = currentClass >= 2 ? 0 : currentClass + 1;
  for (const Handle<CombinationHelpInnerBox>& box : {doubleJob, flush, triple, straight}) {
    if (box) box->OnClass(static_cast<JobCategory>(currentClass));
  }
}

void HelpWindow::NextAtb() {
  currentElement = currentElement >= 3 ? 0 : currentElement + 1;
  // The offset turns counter values 0 to 3 into combination types 4 to 7, so the order of the enum
  // and the range of this counter must change together.
  if (elemental) elemental->OnAtb(static_cast<CardCombinationType>(4 + currentElement));
}
