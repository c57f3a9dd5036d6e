#include "battle/view/scene/view_links.h"

#include "base/not_yet.h"

// The input controller, the card places, the deck list and the pop-up views are being built; until then the screen
// reaches them here and says so.
namespace ViewLinks {

namespace {

void Pending(std::string_view what) { NotYet(Format("the battle's {0}", what), Asked::InBackground); }

}  // namespace

void InitInput(GameView&) { Pending("input controller"); }
void BlockInput(const Handle<CardControllCenter>&, bool) { Pending("input controller"); }
void UnblockInput(const Handle<CardControllCenter>&) { Pending("input controller"); }
bool IsInputBlocked(const Handle<CardControllCenter>&) {
  Pending("input controller");
  return false;
}
void OnFlipTop(const Handle<CardControllCenter>&) { Pending("input controller"); }
float RemainTime(const Handle<CardControllCenter>&) { return 0; }
void SetRemainTime(const Handle<CardControllCenter>&, float) { Pending("turn timer"); }

void InitFieldPlaces(GameView&) { Pending("card places"); }
void CloseMythPlace(const Handle<MythCardPlace>&, float) { Pending("myth card place"); }
void UpdateCardSkill(GameView&, int, const Ref<CardInfoInBattle>&) { Pending("card places"); }

void CloseDeckList(const Handle<DeckCardList>&) { Pending("deck card list"); }
void HideDeckList(const Handle<DeckCardList>&) { Pending("deck card list"); }
void ShowCardList(GameView&, const std::string&, const List<int>&, const std::string&) { Pending("deck card list"); }

void CloseArtifactPanel(const Handle<ArtifactInfoPanel>&) { Pending("artifact panel"); }
bool ShowRaidDamageMeter(GameView&, int) {
  Pending("raid damage meter");
  return false;
}
void CountRaidDamage(GameView&, int64_t) { Pending("raid damage meter"); }

void LeaveArenaStart(GameView&) { Pending("arena start panel"); }

Handle<InGamePopupView> OpenPopupView(GameView&, const Handle<Node>&, const Ref<InGamePopupBox>&) {
  Pending("in-battle pop-ups");
  return nullptr;
}
Routine PlayInPopup(Handle<InGamePopupView>, Ref<GameMessage>) {
  Pending("in-battle pop-ups");
  co_return;
}
void HidePopupView(const Handle<InGamePopupView>&) { Pending("in-battle pop-ups"); }
void ClosePopupView(const Handle<InGamePopupView>&) { Pending("in-battle pop-ups"); }

}  // namespace ViewLinks
