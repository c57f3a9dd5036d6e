/*
 * Fills the note of an event that adds a hero to summons and keeps it current. Init finds the hero
 * through the event's parameters and writes the title, a routine counts down the time once a
 * second, and UserInfoUpdated sets visibility and the tooltip. The tooltip reuses the title's
 * text, so Init has to run first.
 */
#include "features/gacha/gacha_event.h"

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/enchant_event.h"
#include "data/master/master_card.h"
#include "data/master/record_helpers.h"
#include "data/player/owned_items.h"
#include "data/player/user_info.h"
#include "platform/widgets/label.h"
#include "ui/framework/rewards/tooltip.h"

using ClientUtil::GetLocalStr;

void GachaEventBase::Init(const Ref<UserInfo>& player, const Ref<EnchantEvent>& event) {
  user = player;
  eventInfo = event;
}

void GachaEventAddCard::Init(const Ref<UserInfo>& player, const Ref<EnchantEvent>& event) {
  GachaEventBase::Init(player, event);
  const int cardID = event->Param.GetOr("MasterCardID").To<int>();
  // An ID without a row leaves masterCard null; the texts then use an empty name and a piece count
  // of 0.
  masterCard = Tables().MasterCard.Find([cardID](const Ref<MasterCard>& card) { return card && card->ID == cardID; });
  title->SetText(FormatLocal("Form_Event", masterCard ? GetLocalStr(masterCard->Name) : ""));
  // If the node is inactive now, OnEnable starts the timer once it is shown.
  if (IsActiveInScene()) RestartTimer();
}

void GachaEventAddCard::OnEnable() {
  // The node can be enabled before Init has supplied an event.
  if (eventInfo) RestartTimer();
}

void GachaEventAddCard::RestartTimer() { RestartRoutine(UpdateUIByTime(), "UpdateUIByTime"); }

void GachaEventAddCard::UserInfoUpdated() {
  if (!eventInfo) return;
  int count = 0;
  if (masterCard && user) {
    if (const Ref<UserCardPiece> held = user->CardPieces.Find(
            [&](const Ref<UserCardPiece>& piece) { return piece && piece->MasterCardID == masterCard->ID; })) {
      count = held->Count;
    }
  }
  SetActive(eventInfo->IsOpen(Util::GetServerTime(), user));
  tooltip->desc =
      FormatLocal("Add_Gacha_Event_Tooltip", title->GetText(), masterCard ? GetLocalStr(masterCard->Name) : "", count,
                  masterCard ? masterCard->PieceCount : 0);
}

Routine GachaEventAddCard::UpdateUIByTime() {
  // The end is read once per start, so a changed event needs a new Init to be counted correctly.
  const DateTime end = eventInfo->GetRealEndDate(Util::GetServerTime()).ToServerTime();
  while (end > Util::GetServerTime()) {
    timer->SetText(ClientUtil::GetRemainTimeStr(end - Util::GetServerTime(), false, false));
    co_await RealSeconds(1);
  }
}
