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
      board::SetShown(mineGasWeak, true);
      board::PlayParticles(mineGasWeak);
      gasDamageUi->SetDamage(master->GetGasDamage());
      return;
    case ComponentType::GasFilter:
      TurnLimitUi->SetCnt(c.LifeTime);
      gasDamageUi->SetActive(false);
      board::SetShown(mineGasWeak, false);
      board::SetShown(mineGasAborbed, true);
      return;
    case ComponentType::Scorer:
      ScoreUi->SetActive(true);
      ScoreUi->SetScore(master->battleStatus->Score);
      if (c.Params.Contains("Background") && ScoreUi->background) {
        ScoreUi->background->SetSprite(TextParam(c, "Background"));
      }
      return;
    case ComponentType::StageRewardBox: {
      const Ref<BattleUser> player = master->battleStatus->User;
      const int k = ToInt32(c.Param1);
      const int coins = player->coinRewards.Count();
      // A list shorter than the dungeon has no reward for its later stages: the slot shows none, as the rule's
      // message shows it.
      const auto asDict = [](const List<Ref<GeneralReward>>& rewards, int index) {
        if (!rewards.HasIndex(index) || !rewards[index]) return Dict();
        return ParseJson(ToJson(Value(rewards[index]))).As<Dict>();
      };
      arenaStageReward->SetActive(true);
      arenaStageReward->ApplyReserved(k + 1, asDict(player->reservedRewards, k));  // labelled from one
      if (k < coins) {
        PlaceRewardSlotsSideBySide();
      } else {
        const Handle<Node> stageSlot = arenaStageReward->GetNode();
        stageSlot->SetLocalPosition({0, stageSlot->LocalPosition().y, 0});
      }
      arenaCoinReward->SetActive(k < coins);
      if (k < coins) arenaCoinReward->ApplyReserved(k + 1, asDict(player->coinRewards, k));
      return;
    }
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
    case ComponentType::PvPInhibitor: {
      const int k = ToInt32(c.Param1);
      if (!inhibitorObjs.Contains(k)) CreateInhibitor(k);
      if (inhibitorObjs.Contains(k) && inhibitorObjs[k]) inhibitorObjs[k]->SetActive(!ended);
      return;
    }
    case ComponentType::PvPNexus:
      if (!nexusObj) CreateNexus();
      if (nexusObj) nexusObj->SetActive(!ended);
      if (nexusHP) nexusHP->SetText(ToText(SaturateToInt64(c.Param1)));
      return;
    case ComponentType::ClearStageCondition:
      if (const auto condition = component.As<ECClearStageCondition>()) {
        TurnLimitUi->SetCnt(condition->GetRemainValue(master->CurrentStage()));
        TurnLimitUi->SetCntDesc("EC_CNDT_" + condition->Condition);
      }
      return;
    case ComponentType::CardCandidate:
      // A battle taken up again finds its offer as it was left, with the cards the engine holds on offer. The board
      // keeps only the player's own card views, so an offer already open deals its cards again.
      if (ended || c.OfferedCards().Empty()) break;
      if (!arenaCardSelector || !arenaCardSelector->Holds(c.IDInBattle)) {
        const Ref<GameMessage> shown = New<GameMessage>(MessageType::ExtraComponent);
        shown->Set("ExtraComponent", component);
        StartRoutine(SequenceLinks::OfferCardCandidates(*this, shown));
      } else if (arenaCardSelector->currentId == c.IDInBattle) {
        arenaCardSelector->UpdateCandidateComponent(component);
        arenaCardSelector->StartRoutine(arenaCardSelector->Apply(component));
      }
      break;
    default: break;
  }
  switch (IconValueOf(type)) {
    case IconValue::Percent:
      if (c.Params.Contains("BuffIcon")) icon("BuffIcon", RuleIcons::ValueText(c.Param2, RuleIcons::kPercentValue));
      return;
    case IconValue::Signed:
      if (c.Params.Contains("BuffIcon")) icon("BuffIcon", RuleIcons::ValueText(c.Param2, RuleIcons::kSignedValue));
      return;
    case IconValue::ByFormat:
      if (c.Params.Contains("BuffIcon") && c.Params.Contains("IconValueFormat")) {
        icon("BuffIcon", Format(TextParam(c, "IconValueFormat"), c.Param2));
      }
      return;
  }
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
  const Handle<Node> node = Instantiate(nexusPrefab, pvpGround);
  nexusObj = node->Get<SpriteAnimation>();
  nexusObj->SetSort(-100 * inhibitorObjs.Count() - 100);
  node->SetLocalPosition(pvpObjPos[0]);
  nexusObj->PlayAnimation("stand");
  StandOnGround(nexusObj, pvpGroundRoot);
  if (!nexusEffPrefab) return;
  if (nexusEff) Destroy(nexusEff->GetNode());
  const Handle<Node> effect = Instantiate(nexusEffPrefab, node);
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
  const Handle<Node> node = Instantiate(inhibitorPrefab, pvpGround);
  const Handle<SpriteAnimation> inhibitor = node->Get<SpriteAnimation>();
  inhibitor->SetSort(-100 * index - 100);
  node->SetLocalPosition(pvpObjPos[index + 1]);
  inhibitor->PlayAnimation("stand");
  const float speed = RandomBetween(0.9f, 1.1f);
  inhibitor->ChangeAnimSpeed(0, 0, speed, speed);
  StandOnGround(inhibitor, pvpGroundRoot);
  inhibitorObjs.Set(index, inhibitor);
}
