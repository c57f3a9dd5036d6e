/*
 * Passes the battle screen's requests on to the widgets it holds handles to, keeping no state
 * between calls. A missing widget turns a request into a no-op or a neutral answer such as false,
 * zero or an empty handle, so callers need not test for it first. Functions that take a bare
 * handle touch just that widget, while those that take the GameView find the widget there
 * themselves. Where a widget has to call back into the battle, it is given the screen itself or
 * its BattleBoard side.
 */
#include "battle/view/scene/view_links.h"

#include "battle/view/widgets/arena_cards_selector.h"
#include "battle/view/widgets/arena_starter.h"

#include "battle/engine/game_master.h"
#include "battle/model/card_info_in_battle.h"
#include "battle/view/widgets/artifact_panel.h"
#include "battle/view/widgets/battle_counters.h"
#include "battle/view/widgets/card_control_center.h"
#include "battle/view/widgets/card_place.h"
#include "battle/view/widgets/deck_card_list.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "battle/view/widgets/monster_viewer.h"
#include "battle/view/widgets/raid_damage_meter.h"
#include "data/client/raid_cache.h"

// The pop-up views and a few widgets, which the screen reaches here.
namespace ViewLinks {

namespace {

Handle<BattleBoard> BoardOf(GameView& view) { return Handle<GameView>(&view).As<BattleBoard>(); }

}  // namespace

void InitInput(GameView& view) {
  if (view.ccc) view.ccc->Init(BoardOf(view), view.master, view.isLocalPlayer);
}
void BlockInput(const Handle<CardControllCenter>& ccc, bool exceptFlipTop) {
  if (ccc) ccc->Block(exceptFlipTop);
}
void UnblockInput(const Handle<CardControllCenter>& ccc) {
  if (ccc) ccc->Unblock();
}
bool IsInputBlocked(const Handle<CardControllCenter>& ccc) { return ccc && ccc->IsBlock(); }
void OnFlipTop(const Handle<CardControllCenter>& ccc) {
  if (ccc) ccc->OnFlipTop();
}
// Zero also stands for a missing controller, so the result alone does not tell that from a turn
// whose time has run out.
float RemainTime(const Handle<CardControllCenter>& ccc) { return ccc ? ccc->remainTime : 0; }
void SetRemainTime(const Handle<CardControllCenter>& ccc, float seconds) {
  if (ccc) ccc->SetRemainTime(seconds);
}
// The result decides who plays the action: on false, GameView::SendUserAction plays it on the
// engine itself. True must therefore mean that the controller has it, or the action would be
// played twice.
bool SendUserAction(GameView& view, const Ref<UserAction>& action) {
  if (!view.ccc) return false;
  view.ccc->UserAction(action);
  return true;
}

void InitFieldPlaces(GameView& view) {
  for (const Handle<FieldCardPlace>& place : view.fieldPlaces) {
    if (place) place->Init(view.master, BoardOf(view));
  }
}
void CloseMythPlace(const Handle<MythCardPlace>& place, float delay) {
  if (place) place->ChangeState(false, delay);
}
void UpdateCardSkill(GameView& view, int cardID, const Ref<CardInfoInBattle>& card) {
  for (const Handle<CardPlace>& place : view.cardPlaces) {
    // The engine runs ahead of the screen: a place may no longer hold the card.
    if (!place || !place->cursorCard || !place->cursorCard->cib() || place->cursorCard->cib()->ID != cardID) continue;
    // A place is matched by its cursor card alone, and its real card is then updated along with
    // it. Each viewer gets a clone of its own, so a later change to one record reaches neither the
    // other viewer nor the caller's card.
    for (const Handle<CardViewer>& shown : {place->cursorCard, place->realCard}) {
      if (!shown) continue;
      shown->SetCib(Clone(card));
      shown->ApplyMasterSkill(card->GetSkills());
    }
  }
}

void CloseDeckList(const Handle<DeckCardList>& list) {
  if (list && list->IsOpen()) list->Close();
}
void HideDeckList(const Handle<DeckCardList>& list) {
  if (list) list->GetNode()->SetActive(false);
}
void ShowCardList(GameView& view, const std::string& title, const List<int>& cardIDs, const std::string& emptyText) {
  if (!view.deckCardList) return;
  view.deckCardList->Open(&view);
  view.deckCardList->ShowCardList(title, view.master->battleStatus, cardIDs, view.cardMap, emptyText);
}

void CloseArtifactPanel(const Handle<ArtifactInfoPanel>& panel) {
  if (panel && panel->IsOpen()) panel->Close();
}
bool ShowRaidDamageMeter(GameView& view, const std::string& raidID) {
  const auto& raids = RaidCache::Instance().raidDetailInfos;
  // The id is looked up only once it is known to be in the cache. False therefore means either no
  // meter or no detail for this raid.
  if (!view.DamageMeter || !raids.Contains(raidID)) return false;
  view.DamageMeter->Initialize(raids[raidID]);
  return true;
}
void CountRaidDamage(GameView& view, int64_t damage) {
  if (view.DamageMeter) view.DamageMeter->OnUserAttack(damage);
}

void LeaveArena(GameView& view) {
  if (view.arenaStarter) view.arenaStarter->OnNext();
  // The offer goes with the player; closing the screen's children may have closed it already.
  if (const Handle<ArenaCardsSelector> selector = view.arenaCardSelector) {
    if (selector->IsOpen()) selector->Close();
    view.arenaCardSelector = nullptr;
  }
}

// The pop-up is opened on the screen before OnOpen hands it the engine, the board and its box.
// When the copy has no such view it is left as it is, and the caller still has it to deal with.
Handle<InGamePopupView> OpenPopupView(GameView& view, const Handle<Node>& copy, const Ref<InGamePopupBox>& box) {
  const Handle<InGamePopupView> popup = copy->Get<InGamePopupView>();
  if (!popup) return nullptr;
  popup->Open(&view);
  popup->OnOpen(view.master, BoardOf(view), box);
  return popup;
}
// Both parameters are taken by value so that the routine holds them while it is suspended;
// references could outlive what the caller passed.
Routine PlayInPopup(Handle<InGamePopupView> popup, Ref<GameMessage> message) {
  if (popup) co_await popup->HandleMessage(message);
}
void HidePopupView(const Handle<InGamePopupView>& popup) {
  if (popup) popup->HideOpen();
}
void ClosePopupView(const Handle<InGamePopupView>& popup) {
  if (popup) popup->OnBoxClosed();
}

}  // namespace ViewLinks
