// The rules that strike the monsters by themselves (every turn, once when their count runs out, or back at a monster
// that attacks): their field effect, their icon in the rule row, and the strike and hit particles of each strike. The
// hits themselves are the damage messages that follow.
#include "base/text.h"
#include "battle/model/game_message.h"
#include "battle/rules/components/extra_component.h"
#include "battle/view/scene/board_support.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/extra_component_icon.h"
#include "platform/widgets/controls.h"

namespace {

// Throws instead of returning an empty handle, so the callers below use the row without a test.
// Even a rule without an icon needs the row, because every Updated message goes to UpdateIcon.
Handle<ExtraComponentIconController> RowOf(const GameView& view) {
  if (!view.extraComponentIconController) throw NullError("the battle screen has no rule row");
  return view.extraComponentIconController;
}

void SetRowTappable(const GameView& view, bool tappable) {
  if (const Handle<Button> collider = RowOf(view)->boxCollider) collider->SetEnabled(tappable);
}

// A row without a collider counts as tappable, since there is nothing to switch back on.
bool IsRowTappable(const GameView& view) {
  const Handle<Button> collider = RowOf(view)->boxCollider;
  return !collider || collider->IsEnabled();
}

// A second after a rule has shown itself, the row folds again and takes taps.
Routine FoldRowLater(GameView& view) {
  co_await Seconds(1);
  SetRowTappable(view, true);
  RowOf(view)->AllIcons_OFF();
  view.coroutineShowAllIcon = RoutineHandle();
}

// The handle is kept so that StopFolding can cancel the fold within its second. A fold that is
// already running is not stopped here; OpenRow does that before it opens the row.
void StartFolding(GameView& view) { view.coroutineShowAllIcon = view.StartRoutine(FoldRowLater(view)); }

void StopFolding(GameView& view) {
  if (view.coroutineShowAllIcon.IsRunning()) view.coroutineShowAllIcon.Stop();
  view.coroutineShowAllIcon = RoutineHandle();
}

// The pending fold is cancelled first. Otherwise it could end while the row is being shown, fold
// it and let taps through.
void OpenRow(GameView& view) {
  StopFolding(view);
  SetRowTappable(view, false);
  RowOf(view)->AllIcons_ON();
}

// A moment for each icon of the row, as it spreads out.
Routine WaitForIcons(GameView& view) {
  // The count is read anew on each pass, so icons that come or go during the wait change its
  // length. Ten icons ask for about 0.1 seconds, an empty row for none.
  for (int i = 0; i < RowOf(view)->GetIconCount(); ++i) co_await Seconds(0.01f);
}

// Rules that name the same field effect share one node, and the count tells how many of them are
// using it. With two such rules the first adds the node and sets 1, and the second makes it 2.
// When one ends the count is 1 and the effect stays; when the other ends it is 0 and the node is
// hidden.
void FieldEffectOn(GameView& view, const Ref<ExtraComponent>& rule) {
  if (!rule->Params.Contains("FieldEffect")) return;
  const std::string effect = ToText(rule->Params["FieldEffect"]);
  if (view.fieldEffs.Contains(effect) && view.fieldEffUsingCount.GetOr(effect) > 0) {
    view.fieldEffUsingCount.GetOrAdd(effect) += 1;
    if (const Handle<Node> shown = view.fieldEffs[effect]) shown->SetActive(true);
    return;
  }
  view.fieldEffUsingCount.Set(effect, 1);
  view.fieldEffs.Set(effect, view.AddEffect(view.monsterAttackPos, effect, 1));
}

void FieldEffectOff(GameView& view, const Ref<ExtraComponent>& rule) {
  if (!rule->Params.Contains("FieldEffect")) return;
  const std::string effect = ToText(rule->Params["FieldEffect"]);
  if (!SequenceLinks::Names(effect) || !view.fieldEffs.Contains(effect)) return;
  // A reference into the map, so the decrement is stored there. At zero the node is only switched
  // off and its entry stays, which is why FieldEffectOn checks the count as well as the entry.
  int& count = view.fieldEffUsingCount.GetOrAdd(effect);
  count -= 1;
  if (count < 1) {
    if (const Handle<Node> shown = view.fieldEffs[effect]) shown->SetActive(false);
  }
}

bool HasIcon(const Ref<ExtraComponent>& rule) { return rule->Params.Contains("BuffIcon"); }

// Call this only for a rule that HasIcon accepts, since the picture is read from BuffIcon without
// a check. It also starts the fold, so the new icon is seen for a second before the row closes.
void AddRuleIcon(GameView& view, const Ref<ExtraComponent>& rule) {
  RowOf(view)->AddIcon(rule->IDInBattle, ToText(rule->Params["BuffIcon"]), rule->LifeTime, ToInt64(rule->Param2),
                       rule->isEternal, rule->GetBoolParam("IsDebuff"));
  StartFolding(view);
}

// The closing wait of 0.3 seconds applies to rules without an icon too, so every rule's end takes
// the same time.
Routine RuleEnds(GameView& view, Ref<ExtraComponent> rule) {
  FieldEffectOff(view, rule);
  if (HasIcon(rule)) {
    RowOf(view)->DestroyIcon(rule->IDInBattle);
    StartFolding(view);
  }
  co_await Seconds(0.3f);
}

std::string TextParam(const Ref<ExtraComponent>& rule, const std::string& key) {
  return rule->Params.Contains(key) ? ToText(rule->Params[key]) : std::string();
}

// The routine of both rules that strike every monster; `foldAfter` folds the row after the strike.
Routine AreaStrike(GameView& view, Ref<GameMessage> message, bool foldAfter) {
  const auto rule = message->Get<Ref<ExtraComponent>>("ExtraComponent");
  switch (rule->GetState()) {
    case UpdateState::Start:
      // The row spreads out before the field effect appears, and the icon joins it last.
      // AddRuleIcon then starts the fold that undoes OpenRow and gives the taps back.
      if (HasIcon(rule)) {
        OpenRow(view);
        co_await WaitForIcons(view);
        co_await Seconds(0.2f);
      }
      FieldEffectOn(view, rule);
      if (HasIcon(rule)) AddRuleIcon(view, rule);
      break;
    case UpdateState::Updated: {
      RowOf(view)->UpdateIcon(rule->IDInBattle, rule->LifeTime, rule->isEternal);
      // An update without targets is no strike: it only refreshes the turns left on the icon.
      if (!message->Has("Targets")) break;
      if (HasIcon(rule)) {
        OpenRow(view);
        co_await WaitForIcons(view);
        RowOf(view)->FocusIcon(rule->IDInBattle);
        co_await Seconds(0.2f);
      }
      const std::string attackEffect = TextParam(rule, "AttackEffect");
      if (SequenceLinks::Names(attackEffect)) view.AddEffect(view.monsterPos, attackEffect, 1);
      // Holds the hit particles back until the strike effect has had time to land. The value is
      // text in seconds, so "0.5" waits half a second; without the key the hits follow at once.
      if (rule->Params.Contains("AttackEffectDelay")) {
        co_await Seconds(static_cast<float>(Text::ParseDouble(TextParam(rule, "AttackEffectDelay"))));
      }
      const std::string hitEffect = TextParam(rule, "HitEffect");
      if (SequenceLinks::Names(hitEffect)) {
        for (const int id : message->Get<List<int>>("Targets")) {
          // A target may no longer be on the board when its hit is shown; it is skipped and the
          // others still get their particle.
          if (const Handle<MonsterViewer> monster = view.monsterMap.GetOr(id)) {
            view.AddEffect(monster->particlePivot, hitEffect, 1);
          }
        }
      }
      if (!foldAfter || !HasIcon(rule)) break;
      // Another rule may have started a fold during the waits above. It is stopped so that it
      // cannot close the row while this icon loses its focus.
      StopFolding(view);
      RowOf(view)->FocusOffIcon(rule->IDInBattle);
      co_await Seconds(0.2f);
      // If the row takes taps again, a fold has already run to its end and closed it, so there is
      // nothing left to undo.
      if (!IsRowTappable(view)) {
        SetRowTappable(view, true);
        RowOf(view)->AllIcons_OFF();
      }
      break;
    }
    case UpdateState::End: co_await RuleEnds(view, rule); break;
  }
}

Routine DamageAll(GameView& screen, Ref<GameMessage> message) { co_await AreaStrike(screen, message, true); }

Routine AllEnemyDamageOnTime(GameView& screen, Ref<GameMessage> message) {
  // Its icon stays lit and the row open until another rule folds it.
  co_await AreaStrike(screen, message, false);
}

// Unlike AreaStrike, this shows the field effect first and adds the icon without waiting for the
// row to spread. An update changes only the icon and plays no particles.
Routine CounterAtk(GameView& screen, Ref<GameMessage> message) {
  const auto rule = message->Get<Ref<ExtraComponent>>("ExtraComponent");
  switch (rule->GetState()) {
    case UpdateState::Start:
      FieldEffectOn(screen, rule);
      if (HasIcon(rule)) {
        // It neither stops a fold on its way nor touches the row's taps.
        RowOf(screen)->AllIcons_ON();
        AddRuleIcon(screen, rule);
      }
      co_await Seconds(0.3f);
      break;
    case UpdateState::Updated: RowOf(screen)->UpdateIcon(rule->IDInBattle, rule->LifeTime, rule->isEternal); break;
    case UpdateState::End: co_await RuleEnds(screen, rule); break;
  }
}

// These routines are free functions that take the screen as their first parameter, so each is
// wrapped in GameView::Play to fit a table that otherwise holds member routines.
const RoutineRows rules{
    {ComponentType::DamageAll, &GameView::Play<&DamageAll>},
    {ComponentType::AllEnemyDamageOnTime, &GameView::Play<&AllEnemyDamageOnTime>},
    {ComponentType::CounterAtk, &GameView::Play<&CounterAtk>},
};

}  // namespace
