#pragma once

#include "battle/view/scene/game_view.h"

// What the battle screen asks of the input controller, the card places, the deck list and the in-battle pop-up views.
// Each goes through here so that the screen's own files need not know those widgets' headers.
namespace ViewLinks {

// The input controller.
void InitInput(GameView& view);
void BlockInput(const Handle<CardControllCenter>& ccc, bool exceptFlipTop);
void UnblockInput(const Handle<CardControllCenter>& ccc);
bool IsInputBlocked(const Handle<CardControllCenter>& ccc);
void OnFlipTop(const Handle<CardControllCenter>& ccc);
float RemainTime(const Handle<CardControllCenter>& ccc);  // seconds left of a live match's turn
void SetRemainTime(const Handle<CardControllCenter>& ccc, float seconds);
// Hands the action to the input controller, which plays it on the engine; false when the board has none.
bool SendUserAction(GameView& view, const Ref<UserAction>& action);

// The card places.
void InitFieldPlaces(GameView& view);
void CloseMythPlace(const Handle<MythCardPlace>& place, float delay);
// The cursor and real cards of every place that holds the card take its new record and show its skills.
void UpdateCardSkill(GameView& view, int cardID, const Ref<CardInfoInBattle>& card);

// The deck list.
void CloseDeckList(const Handle<DeckCardList>& list);
void HideDeckList(const Handle<DeckCardList>& list);  // so that the scene stores it hidden
void ShowCardList(GameView& view, const std::string& title, const List<int>& cardIDs, const std::string& emptyText);

// The artifact panel and the raid damage meter.
void CloseArtifactPanel(const Handle<ArtifactInfoPanel>& panel);
bool ShowRaidDamageMeter(GameView& view, const std::string& raidID);  // whether the raid's detail is at hand
void CountRaidDamage(GameView& view, int64_t damage);

// The arena's start panel and card selector, when the player leaves.
void LeaveArena(GameView& view);

// In-battle pop-ups. OpenPopupView is empty when the copy carries no pop-up view.
Handle<InGamePopupView> OpenPopupView(GameView& view, const Handle<Node>& copy, const Ref<InGamePopupBox>& box);
Routine PlayInPopup(Handle<InGamePopupView> popup, Ref<GameMessage> message);
void HidePopupView(const Handle<InGamePopupView>& popup);
void ClosePopupView(const Handle<InGamePopupView>& popup);  // and destroys its object, at once or once it has left

}  // namespace ViewLinks
