/*
 * Spawns a guide page by its type, fills the page's combinations, and skins it. Init notes the
 * opening time after the spawn, and ReqClose ignores requests until the guard time has passed.
 * Close itself does not wait, so a missing page can close at once and still reports through
 * onClose.
 */
#include "ui/widgets/guide_popup.h"

#include "battle/engine/game_master.h"
#include "battle/model/battle_model.h"
#include "platform/scene/resources.h"
#include "ui/framework/screen.h"
#include "ui/framework/skins/ui_skin.h"

namespace {

constexpr double kGuardSeconds = 0.33;  // the tap that opened it must not close it
constexpr int kPageSkinID = 4;

}  // namespace

void GuidePopup::Init(const std::string& type, const Ref<UserInfo>& user, const Ref<GameMaster>& battle) {
  const Handle<Node> page = Resources::Spawn("Guide/" + type, guideRoot);
  if (!page) return Close();  // a type without a page shows nothing
  openTime = FrameClock::RealNow();
  for (const Handle<GuideItemBase>& item : page->GetAllInChildren<GuideItemBase>(Search::WithInactive)) {
    item->Init(user, battle);
  }
  skinItems = page->GetAllInChildren<UISkinBase>();
  const auto skins = UISkinBase::GetSkinChangeData(kPageSkinID);
  for (const Handle<UISkinBase>& item : skinItems) item->Apply(skins);
}

// A request 0.2 seconds after opening is dropped, not postponed; one after 0.4 seconds closes the
// popup.
void GuidePopup::ReqClose() {
  if (FrameClock::RealNow() - openTime >= kGuardSeconds) ScenePopupController::ReqClose();
}

void GuidePopup::Close() {
  if (onClose) onClose();
  ScenePopupController::Close();
}

void GuideItemBase::Init(const Ref<UserInfo>&, const Ref<GameMaster>& battle) {
  combiName->SetTextKey("Combination" + EnumName(combi));
  // A page opened away from a battle has no side to read the multiplier from.
  if (!battle) return;
  const Ref<BattleUser> player = battle->User();
  // The combination's enum number is the index into BaseMultiplier, so the two orders must agree.
  const Ref<CardCombinationInfo> combination = GameMaster::GetCardCombination(
      combi, player->BaseMultiplier[static_cast<int>(combi)], player, Job::None, JobCategory::None);
  multiplier->SetText(Format("X {0}", combination->ValueToMul));
}

void GuideAtbCombination::Init(const Ref<UserInfo>& user, const Ref<GameMaster>& battle) {
  GuideItemBase::Init(user, battle);
  // AllElement shows one card of each element, while Fire, for example, shows three Fire cards.
  // The page must bind at least three sprites in atbs.
  const List<std::string> elements = combi == CardCombinationType::AllElement
                                         ? List<std::string>{"Fire", "Water", "Earth"}
                                         : List<std::string>::Filled(3, EnumName(combi));
  for (int index = 0; index < elements.Count(); ++index) atbs[index]->SetSprite("CardInner_" + elements[index]);
}
