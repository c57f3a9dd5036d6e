/*
 * Fills two kinds of row for the raid screen: a boss with its picture, card frame and event
 * countdown, and a level with its number and colours. A boss row keeps the screen it was given and
 * hands its own node back on a click, so that the screen can centre it.
 */
#include "features/modes/raid/summon_raid_boss.h"

#include "data/master/enchant_event.h"
#include "data/master/master_monster.h"
#include "data/master/master_raid.h"
#include "data/master/record_helpers.h"
#include "features/modes/raid/raid_bar.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"

// ---- A boss.

void RaidBossElt::Apply(const Ref<MasterMonster>& monster, const Handle<SummonRaidBoss>& screen,
                        const Ref<EnchantEvent>& event) {
  owner = screen;
  monsterInfo = monster;
  UpdateMonsterImage(false);
  if (eventTimer) eventTimer->GetNode()->SetActive(bool(event));
  if (atb) atb->SetSprite("CardInner_" + monster->Element);
  // The routine is started only for a boss tied to an event; without one the timer stays hidden
  // and the row never removes itself.
  if (event) StartRoutine(UpdateEventTimer(event), "UpdateEventTimer");
}

void RaidBossElt::UpdateMonsterImage(bool dark) {
  ShowBossFigure(*monsterInfo, dark, img, shadow);
  if (frame) frame->SetSprite(dark ? "circle2" : "circle");
}

Routine RaidBossElt::UpdateEventTimer(Ref<EnchantEvent> event) {
  while (true) {
    const DateTime now = Util::GetServerTime();
    const TimeSpan left = event->GetRealEndDate(now).ToServerTime() - now;
    // Once no time is left the whole row is hidden, not just its timer, and the routine ends.
    if (left.ticks <= 0) {
      GetNode()->SetActive(false);
      co_return;
    }
    if (eventTimer) eventTimer->SetText(ClientUtil::GetRemainTimeStr(left));
    co_await RealSeconds(1);
  }
}

void RaidBossElt::OnClick() {
  if (owner) owner->SetCenter(GetNode());
}

void RaidBossElt::SetSelected(bool shown) {
  if (selected) selected->SetActive(shown);
}

// ---- A level.

void RaidLevelElt::Apply(const Ref<MasterRaid>& row) {
  level = row->Level;
  label->SetText(ToText(level));
  GetNode()->SetName(ToText(level));
  // A level that costs at least one dark piece takes the dark sprite and colour; with a cost of 0
  // it takes the normal pair.
  const bool dark = row->ReqDarkPiece > 0;
  label->gradientBottom = dark ? trColor : nornalColor;
  if (bg) {
    bg->SetSprite(dark ? "black_gra08" : "black_gra05");
    bg->color = dark ? trColor : nornalColor;
  }
}
