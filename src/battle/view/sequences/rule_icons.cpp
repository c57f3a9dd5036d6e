#include "battle/view/sequences/rule_icons.h"

#include "base/numbers.h"
#include "base/text.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "core/services/delayed_actions.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/widget.h"

namespace RuleIcons {
namespace {

// "none" in any case, or nothing, names no effect.
bool IsUsablePath(const std::string& path) { return !path.empty() && !Text::EqualsIgnoreCase(path, "none"); }

void SetShown(const Handle<Node>& node, bool shown) {
  if (node) node->SetActive(shown);
}

// The row closes a second after a rule came or went, and may be tapped again. A later call takes the reference over
// and leaves an earlier one to run out.
void CloseRowLater(GameView& view) {
  const Handle<GameView> self(&view);
  view.coroutineShowAllIcon = view.StartRoutine(ClientUtil::DelayAction(1.0f, [self] {
    if (!self) return;
    if (const Handle<ExtraComponentIconController> row = self->extraComponentIconController) {
      if (row->boxCollider) row->boxCollider->SetEnabled(true);
      row->AllIcons_OFF();
    }
    self->coroutineShowAllIcon = {};
  }));
}

}  // namespace

std::string ValueText(double value, const std::string& format) {
  if (format.empty()) return std::to_string(ToInt64(value));
  return Format(format, value);
}

std::string TextParam(const ExtraComponent& rule, const std::string& key) {
  const Value* value = rule.Params.Find(key);
  return value && value->IsText() ? value->As<std::string>() : std::string();
}

void Pulse(GameView& view, const Ref<ExtraComponent>& rule, const std::string& iconKey, const std::string& value) {
  const Handle<ExtraComponentIconController> row = view.extraComponentIconController;
  if (!row) return;
  // The row opens without taking its taps away: only a rule that strikes holds the row open while it plays.
  row->AllIcons_ON();
  row->AddIcon(rule->IDInBattle, TextParam(*rule, iconKey), rule->LifeTime, value, rule->isEternal,
               rule->GetBoolParam("IsDebuff"));
  CloseRowLater(view);
}

void Update(GameView& view, const Ref<ExtraComponent>& rule) {
  if (view.extraComponentIconController) {
    view.extraComponentIconController->UpdateIcon(rule->IDInBattle, rule->LifeTime, rule->isEternal);
  }
}

void Remove(GameView& view, const Ref<ExtraComponent>& rule, const std::string& iconKey) {
  if (!view.extraComponentIconController || !rule->Params.Contains(iconKey)) return;
  view.extraComponentIconController->DestroyIcon(rule->IDInBattle);
  CloseRowLater(view);
}

void FieldEffectOn(GameView& view, const Ref<ExtraComponent>& rule, const std::string& key, bool dim) {
  const std::string path = TextParam(*rule, key);
  if (!IsUsablePath(path)) return;
  if (view.fieldEffs.Contains(path) && view.fieldEffUsingCount.GetOr(path) > 0) {
    view.fieldEffUsingCount.Set(path, view.fieldEffUsingCount.GetOr(path) + 1);
    SetShown(view.fieldEffs.GetOr(path), true);
    return;
  }
  view.fieldEffUsingCount.Set(path, 1);
  // The object of an effect that went is not used again; a missing resource leaves no object, only the count.
  const Handle<Node> effect = view.monsterAttackPos ? view.AddEffect(view.monsterAttackPos, path, 1) : Handle<Node>();
  view.fieldEffs.Set(path, effect);
  if (dim && view.bgBlocker) Tween::Alpha(view.bgBlocker, 0.5f, 0.5f);
}

bool FieldEffectOff(GameView& view, const Ref<ExtraComponent>& rule, const std::string& key, bool dim) {
  const std::string path = TextParam(*rule, key);
  if (!IsUsablePath(path) || !view.fieldEffs.Contains(path)) return false;
  const int count = view.fieldEffUsingCount.GetOr(path) - 1;
  view.fieldEffUsingCount.Set(path, count);
  if (count >= 1) return false;
  SetShown(view.fieldEffs.GetOr(path), false);
  if (dim && view.bgBlocker) Tween::Alpha(view.bgBlocker, 0, 0.5f);
  return true;
}

}  // namespace RuleIcons
