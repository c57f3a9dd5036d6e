#include "base/json.h"
#include "battle/model/battle_user.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/game_message.h"
#include "battle/rules/components/flow_components.h"
#include "battle/view/scene/board_support.h"
#include "battle/view/sequences/rule_icons.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/arena_cards_selector.h"
#include "battle/view/widgets/battle_counters.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/widgets/results/reward_bar.h"

namespace {

// A text parameter, or empty when the component has none.
std::string TextParam(const ExtraComponent& component, const std::string& key) {
  const Value* value = component.Params.Find(key);
  return value ? value->ToString() : std::string();
}

bool Names(const ExtraComponent& component, const std::string& key) {
  return !Util::IsNullOrEmptyOrNone(TextParam(component, key));
}

int64_t WholeParam2(const ExtraComponent& component) { return SaturateToInt64(component.Param2); }

// How the icon's value reads for the types that show nothing but an icon.
enum class IconValue { Percent, Signed, ByFormat };

IconValue IconValueOf(ComponentType type) {
  switch (type) {
    case ComponentType::IncreaseCriticalChance:
    case ComponentType::IncreaseCriticalRatio:
    case ComponentType::IncreaseAttackFireRatio:
    case ComponentType::IncreaseAttackWaterRatio:
    case ComponentType::IncreaseAttackEarthRatio:
    case ComponentType::IncreaseAttackRatio:
    case ComponentType::ExplosionBoost:
    case ComponentType::WideAreaDamageBoost:
    case ComponentType::PoisonBoost:
    case ComponentType::IncreaseShieldAmount:
    case ComponentType::IncreaseShieldLifetime:
    case ComponentType::GiveUserBuff: return IconValue::Percent;
    case ComponentType::IncreaseAttackFixed:
    case ComponentType::IncreaseAttackCnt:
    case ComponentType::IncreaseUseageSwapChance: return IconValue::Signed;
    default: return IconValue::ByFormat;
  }
}

// Adds an icon of the component with the sprite named by `iconKey`: the text, or else Param2 as a whole number.
void AddComponentIcon(const Handle<ExtraComponentIconController>& icons, const ExtraComponent& component,
                      const std::string& iconKey, const std::optional<std::string>& text) {
  icons->SetActive(true);
  const std::string sprite = TextParam(component, iconKey);
  const bool debuff = component.GetBoolParam("IsDebuff");
  if (text) {
    icons->AddIcon(component.IDInBattle, sprite, component.LifeTime, *text, component.isEternal, debuff);
  } else {
    icons->AddIcon(component.IDInBattle, sprite, component.LifeTime, WholeParam2(component), component.isEternal,
                   debuff);
  }
}

}  // namespace

namespace {

// The mine's gas seeps while it lasts; its filter stops the damage, and the gas shows as absorbed.
void ShowMineGas(GameView& view, const ExtraComponent& c) {
  if (c.GetCompoType() == ComponentType::Gas) {
    board::SetShown(view.mineGasWeak, true);
    board::PlayParticles(view.mineGasWeak);
    view.gasDamageUi->SetDamage(view.master->GetGasDamage());
    return;
  }
  view.TurnLimitUi->SetCnt(c.LifeTime);
  view.gasDamageUi->SetActive(false);
  board::SetShown(view.mineGasWeak, false);
  board::SetShown(view.mineGasAborbed, true);
}

void ShowScore(GameView& view, const ExtraComponent& c) {
  view.ScoreUi->SetActive(true);
  view.ScoreUi->SetScore(view.master->battleStatus->Score);
  if (c.Params.Contains("Background") && view.ScoreUi->background) {
    view.ScoreUi->background->SetSprite(TextParam(c, "Background"));
  }
}

// The stage's reserved reward, and the coins beside it while the list of coins reaches this stage.
void ShowStageRewards(GameView& view, const ExtraComponent& c) {
  const Ref<BattleUser> player = view.master->battleStatus->User;
  const int k = ToInt32(c.Param1);
  const int coins = player->coinRewards.Count();
  // A list shorter than the dungeon has no reward for its later stages: the slot shows none, as the rule's
  // message shows it.
  const auto asDict = [](const List<Ref<GeneralReward>>& rewards, int index) {
    if (!rewards.HasIndex(index) || !rewards[index]) return Dict();
    return ParseJson(ToJson(Value(rewards[index]))).As<Dict>();
  };
  view.arenaStageReward->SetActive(true);
  view.arenaStageReward->ApplyReserved(k + 1, asDict(player->reservedRewards, k));  // labelled from one
  if (k < coins) {
    view.PlaceRewardSlotsSideBySide();
  } else {
    const Handle<Node> stageSlot = view.arenaStageReward->GetNode();
    stageSlot->SetLocalPosition({0, stageSlot->LocalPosition().y, 0});
  }
  view.arenaCoinReward->SetActive(k < coins);
  if (k < coins) view.arenaCoinReward->ApplyReserved(k + 1, asDict(player->coinRewards, k));
}

// A battle taken up again finds its offer as it was left, with the cards the engine holds on offer. The board keeps
// only the player's own card views, so an offer already open deals its cards again.
void ResumeCardOffer(GameView& view, const Ref<ExtraComponent>& component) {
  const Handle<ArenaCardsSelector> selector = view.arenaCardSelector;
  if (!selector || !selector->Holds(component->IDInBattle)) {
    const Ref<GameMessage> shown = New<GameMessage>(MessageType::ExtraComponent);
    shown->Set("ExtraComponent", component);
    view.StartRoutine(SequenceLinks::OfferCardCandidates(view, shown));
  } else if (selector->currentId == component->IDInBattle) {
    selector->UpdateCandidateComponent(component);
    selector->StartRoutine(selector->Apply(component));
  }
}

// The live match's inhibitor or nexus, made the first time and shown while the rule lasts.
void ShowPvPObject(GameView& view, const ExtraComponent& c, bool ended) {
  if (c.GetCompoType() == ComponentType::PvPInhibitor) {
    const int k = ToInt32(c.Param1);
    if (!view.inhibitorObjs.Contains(k)) view.CreateInhibitor(k);
    if (view.inhibitorObjs.Contains(k) && view.inhibitorObjs[k]) view.inhibitorObjs[k]->SetActive(!ended);
    return;
  }
  if (!view.nexusObj) view.CreateNexus();
  if (view.nexusObj) view.nexusObj->SetActive(!ended);
  if (view.nexusHP) view.nexusHP->SetText(ToText(SaturateToInt64(c.Param1)));
}

// The icon of a rule that shows nothing else, its value written the way its type reads.
void AddValueIcon(const Handle<ExtraComponentIconController>& icons, const ExtraComponent& c) {
  if (!c.Params.Contains("BuffIcon")) return;
  switch (IconValueOf(c.GetCompoType())) {
    case IconValue::Percent:
      AddComponentIcon(icons, c, "BuffIcon", RuleIcons::ValueText(c.Param2, RuleIcons::kPercentValue));
      return;
    case IconValue::Signed:
      AddComponentIcon(icons, c, "BuffIcon", RuleIcons::ValueText(c.Param2, RuleIcons::kSignedValue));
      return;
    case IconValue::ByFormat:
      if (c.Params.Contains("IconValueFormat")) {
        AddComponentIcon(icons, c, "BuffIcon", Format(TextParam(c, "IconValueFormat"), c.Param2));
      }
      return;
  }
}

}  // namespace

void GameView::UpdateExtraComponent(Ref<ExtraComponent> component) {
  if (!component) return;
  const ExtraComponent& c = *component;
  const ComponentType type = c.GetCompoType();
  const bool ended = c.GetState() == UpdateState::End;
  const auto icon = [&](const std::string& key, std::optional<std::string> text = {}) {
    AddComponentIcon(extraComponentIconController, c, key, text);
  };

  switch (type) {
    case ComponentType::RetreatAll:
    case ComponentType::TurnLimitCounter:
    case ComponentType::TurnLimitCounterNoDead:
    case ComponentType::TurnLimitCounterNoDeadLose: TurnLimitUi->SetCnt(c.LifeTime); return;
    case ComponentType::Gas:
    case ComponentType::GasFilter: ShowMineGas(*this, c); return;
    case ComponentType::Scorer: ShowScore(*this, c); return;
    case ComponentType::StageRewardBox: ShowStageRewards(*this, c); return;
    case ComponentType::PoisonLand:
    case ComponentType::PoisonGas: {
      const bool land = type == ComponentType::PoisonLand;
      ++(land ? poisonLandUseCount : poisonGasUseCount);
      board::SetShown(land ? poisonLand : poisonGas, true);
      if (c.Params.Contains("BuffIcon")) icon("BuffIcon");
      return;
    }
    case ComponentType::AllEnemyDamageOnTime:
    case ComponentType::ActivateMonDebuff:
    case ComponentType::DamageAll:
      RuleIcons::FieldEffectOn(*this, component, "FieldEffect", false);
      if (Names(c, "BuffIcon")) icon("BuffIcon");
      return;
    case ComponentType::FullMoon: {
      // A red moon has keys of its own.
      const std::string suffix = master->battleStatus->isRedMoonDay ? "2" : "";
      RuleIcons::FieldEffectOn(*this, component, "FieldEffect" + suffix, true);
      if (Names(c, "BuffIcon" + suffix))
        icon("BuffIcon" + suffix, RuleIcons::ValueText(c.Param2, RuleIcons::kPercentValue));
      return;
    }
    case ComponentType::PvPInhibitor:
    case ComponentType::PvPNexus: ShowPvPObject(*this, c, ended); return;
    case ComponentType::ClearStageCondition:
      if (const auto condition = component.As<ECClearStageCondition>()) {
        TurnLimitUi->SetCnt(condition->GetRemainValue(master->CurrentStage()));
        TurnLimitUi->SetCntDesc("EC_CNDT_" + condition->Condition);
      }
      return;
    case ComponentType::CardCandidate:
      if (!ended && !c.OfferedCards().Empty()) ResumeCardOffer(*this, component);
      break;
    default: break;
  }
  AddValueIcon(extraComponentIconController, c);
}

void GameView::ResetExtraComponents() {
  for (const Handle<Node>& node : {mineGas, mineGasAborbed, mineGasWeak, poisonLand, poisonGas}) {
    board::SetShown(node, false);
  }
  poisonLandUseCount = 0;
  poisonGasUseCount = 0;
  if (TurnLimitUi) TurnLimitUi->SetActive(false);
  if (gasDamageUi) gasDamageUi->SetActive(false);
  if (extraComponentIconController) extraComponentIconController->ClearIcons();
  // The effects stay in the list, hidden, and count no users.
  for (const auto& [name, effect] : fieldEffs) {
    fieldEffUsingCount.Set(name, 0);
    board::SetShown(effect, false);
  }
}

void GameView::_clearFieldSlotEffects() {
  for (const auto& [slot, effect] : FieldSlotEffects) {
    board::SetShown(effect, false);
    if (fieldSlotEffUsingCount.Contains(slot)) fieldSlotEffUsingCount.Set(slot, 0);
  }
  FieldSlotEffects.Clear();
}

namespace {

// Stands a match object upright on the tilted ground, its children on the layer "temp".
void StandOnGround(const Handle<SpriteAnimation>& figure, const Handle<Node>& groundRoot) {
  const int temp = Layers::Find("temp");
  for (const Handle<Node> child : figure->GetNode()->Children()) {
    ClientUtil::SetLayerRecursive(child, temp, true);
  }
  const Vec3 own = figure->GetNode()->LocalEuler();
  const float groundX = groundRoot ? groundRoot->LocalEuler().x : 0;
  figure->GetNode()->SetLocalEuler({-groundX, own.y, own.z});
}

}  // namespace

void GameView::CreateNexus() {
  if (nexusObj) {
    Log::Error("CreateNexus Error (Already Created)");
    return;
  }
  const Handle<Node> node = Instantiate(nexusTemplate, pvpGround);
  nexusObj = node->Get<SpriteAnimation>();
  nexusObj->SetSort(-100 * inhibitorObjs.Count() - 100);
  node->SetLocalPosition(pvpObjPos[0]);
  nexusObj->PlayAnimation("stand");
  StandOnGround(nexusObj, pvpGroundRoot);
  if (!nexusEffTemplate) return;
  if (nexusEff) Destroy(nexusEff->GetNode());
  const Handle<Node> effect = Instantiate(nexusEffTemplate, node);
  ClientUtil::InitTransform(effect);
  nexusEff = effect->Get<ParticleSystem>();
  board::PlayParticles(effect);
}

void GameView::CreateInhibitor(int index) {
  if (inhibitorObjs.Contains(index)) {
    Log::Error("CreateInhibitor Error (Already Created)");
    return;
  }
  // The scene has a place for so many inhibitors; one that the data adds beyond them is not shown.
  if (index < 0 || index + 1 >= pvpObjPos.Count()) {
    Log::Error("The battle scene has no place for inhibitor {0}", index);
    return;
  }
  const Handle<Node> node = Instantiate(inhibitorTemplate, pvpGround);
  const Handle<SpriteAnimation> inhibitor = node->Get<SpriteAnimation>();
  inhibitor->SetSort(-100 * index - 100);
  node->SetLocalPosition(pvpObjPos[index + 1]);
  inhibitor->PlayAnimation("stand");
  const float speed = RandomBetween(0.9f, 1.1f);
  inhibitor->ChangeAnimSpeed(0, 0, speed, speed);
  StandOnGround(inhibitor, pvpGroundRoot);
  inhibitorObjs.Set(index, inhibitor);
}
