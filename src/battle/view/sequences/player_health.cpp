// The player's hit points on screen: heals, direct changes, a new maximum, damage and the death it may bring, and a
// card's dodge of a monster's blow.
#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "battle/view/scene/board_support.h"
#include "battle/view/scene/routine_rows.h"
#include "battle/view/sequences/sequence_links.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "data/master/master_skill.h"
#include "data/master/master_table.h"
#include "ui/framework/popup_msg.h"

namespace {

// Shows changes to the player's hit points using figures the messages already carry; apart from
// scaling the reported heal, it draws results and does not work them out. The three kinds of
// damage meet in TakeDamage, which waits for the gauge and then plays the death if there is one.
// Heals and direct changes go to the gauge through userInfo, and a new maximum goes to it
// directly. The dodge stands apart: it animates a card and leaves the hit points alone.
const RoutineRows rows{
    {MessageType::Heal, &GameView::Heal},
    {MessageType::ChangeHP, &GameView::ChangeHP},
    {MessageType::MaxHPChange, &GameView::MaxHPChange},
    {MessageType::UserForceDamaged, &GameView::UserForceDamaged},
    {MessageType::UserEventDamaged, &GameView::UserEventDamaged},
    {MessageType::UserCutLife, &GameView::UserCutLife},
    {MessageType::DodgeActivated, &GameView::DodgeActivated},
};

constexpr float kToastHeight = 250;

// The ID is used as an index into the master table. A negative ID, one past the end or an empty
// slot throws, so the caller never gets an empty skill.
Ref<MasterSkill> SkillOf(int id) {
  const auto& skills = MasterTable::Instance().MasterSkill;
  if (id < 0 || id >= skills.Count() || !skills[id]) throw KeyError(Format("no skill {0}", id));
  return skills[id];
}

// The blow on the player that the three kinds of damage share; the death, when `mayDie` holds and nothing is left.
Routine TakeDamage(GameView& view, Ref<GameMessage> message, int kind, bool cutLife) {
  const int64_t realDamage = message->GetInt64("RealDamage");
  const int64_t damage = message->GetInt64("Damage");
  const int64_t newHP = message->GetInt64("NewHP");
  const int64_t newMax = message->GetInt64("NewMaxHP");
  const int64_t newShield = message->GetInt64("NewShield");
  // Only a reduction is marked here: damage of 100 with 70 real gives 2, and anything equal or
  // higher gives 0.
  const int relation = realDamage < damage ? 2 : 0;
  view.StartRoutine(view.AddNumEffect(view.myInfoPos, damage, realDamage, relation, false, kind, Vec3{0, 0, 0}));
  // The number floats on its own, but the gauge is awaited, so a death never starts before the bar
  // has finished its change.
  co_await view.userInfo->OnDamaged(newHP, newMax, newShield);
  // Cutting life kills only a player who still had hit points: from 5 to 0 is a death, from 0 to 0
  // is not. The other kinds go by the new value alone.
  const bool dies = cutLife ? newHP <= 0 && message->GetInt64("OldHP") > 0 : newHP <= 0;
  if (!dies) co_return;
  co_await Seconds(0.05f);
  view.UserDead();
  co_await Seconds(0.2f);
}

}  // namespace

Routine GameView::Heal(Ref<GameMessage> message) {
  const int cardID = message->CardID;
  const int before = message->Param1;
  const int healed = message->Param2;
  const bool crit = message->Crit;
  const double ratio = message->GetDouble("Ratio");
  const bool byAttack = message->GetBool("ByAttack");
  // A missing flag is an error and not a false, because it decides below whether the number is
  // awaited. The throw comes before anything is shown.
  if (!message->Has("ByAttack")) throw KeyError("a heal says not whether it comes with an attack");

  // Below 1 no number appears, but the gauge routine still runs with the healed amount.
  if (before >= 1) {
    if (const Handle<CardViewer> card = cardMap.GetOr(cardID)) {
      // A ratio of 1.5 gives 1, 0.8 gives 2 and exactly 1 gives 0. The number over the hit point
      // bar, used when the card isn't on the board, takes 0 whatever the ratio.
      const int relation = ratio > 1 ? 1 : ratio < 1 ? 2 : 0;
      const RoutineHandle number =
          StartRoutine(AddNumEffect(card->GetNode(), before, healed, relation, false, kHealNumber, Vec3{0, 0, 0}));
      // A heal on its own shows its number to the end before the gauge rises; one that comes with
      // an attack goes straight on.
      if (!byAttack) co_await number;
      // The card is tested again since it may have gone while the number was awaited.
      if (crit && card) AddEffect(card->GetNode(), Handle<Node>(), "ParticleEffect/CriticalHealEff", 1);
    } else {
      const RoutineHandle number =
          StartRoutine(AddNumEffect(userInfo->hpBar->GetNode(), before, healed, 0, false, kHealNumber, Vec3{0, 0, 0}));
      if (!byAttack) co_await number;
    }
  }
  userInfo->StartRoutine(userInfo->OnRecover(healed));
  co_await Seconds(0.05f);
  if (healed > 0) {
    // With a ratio of 0.5, a heal of 200 is reported as 100 in both events. A heal of zero reports
    // nothing.
    const int h = ToInt32(master->battleStatus->ComfortRatio * healed);
    OnEvent("Heal", h, 1, ToText(h));
    OnEvent("AccHeal", h, h, "");
  }
}

Routine GameView::ChangeHP(Ref<GameMessage> message) {
  const int64_t diff = message->GetInt64("Diff");
  // A rise passes on the difference, while a fall passes the new totals. A difference of zero
  // takes the second path.
  if (diff > 0) {
    co_await userInfo->OnRecover(diff);
  } else {
    co_await userInfo->OnDamaged(message->GetInt64("NewHP"), message->GetInt64("NewMaxHP"),
                                 message->GetInt64("NewShield"));
  }
  // The closing rest is left out when child messages exist, so they follow without a gap.
  if (message->children.Empty()) co_await Seconds(0.5f);
}

Routine GameView::MaxHPChange(Ref<GameMessage> message) {
  co_await userInfo->UpdateGaugeRoutine(message->GetInt64("NewMax"), message->GetInt64("NewCurr"), 30);
}

Routine GameView::UserForceDamaged(Ref<GameMessage> message) {
  co_await TakeDamage(*this, message, message->GetInt("Atb", -1), false);
}

Routine GameView::UserEventDamaged(Ref<GameMessage> message) {
  // Only its presence counts: the engine may write it false.
  const bool immediately = message->Has("Immediately");
  if (!immediately) co_await Seconds(0.05f);
  // The forced damage is awaited, death included, so the second pause comes after everything has
  // played.
  co_await UserForceDamaged(message);
  if (!immediately) co_await Seconds(0.05f);
}

Routine GameView::UserCutLife(Ref<GameMessage> message) { co_await TakeDamage(*this, message, -1, true); }

Routine GameView::DodgeActivated(Ref<GameMessage> message) {
  if (message->CardID == kNoTarget) co_return;
  const Handle<CardViewer> card = SequenceLinks::CardOf(*this, message->CardID);
  // The ID is turned to text and then parsed, so it may be stored as a number or as a string. An
  // unknown skill throws before the card is touched.
  const Ref<MasterSkill> skill = SkillOf(Text::ParseInt(ToText(message->Get("MasterSkillID"))));
  card->SetSortingLayer("Card", card->panelDepth());
  card->PlayAnimation(skill->Motion, false);
  AddEffect(card->GetNode(), skill->ExtraParticle, 1);
  SendToFather(EPopupMsg::RequireToastMsg, {Value(skill->GetName()), Value(kToastHeight)});
  co_await Seconds(0.15f);
}
