// The pop-up that offers to go on after a defeat.

#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/dungeon_info.h"
#include "battle/model/last_status.h"
#include "battle/model/user_action.h"
#include "battle/view/widgets/in_game_popup_view.h"
#include "battle/view/widgets/widget_support.h"
#include "core/backend_protocol.h"
#include "core/local_text.h"
#include "data/client/game_server_client.h"
#include "data/client/outside/ad_manager.h"
#include "data/master/enchant_event.h"
#include "data/master/rules_host.h"
#include "data/player/user_info.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/layouts.h"
#include "ui/framework/app_services.h"
#include "ui/framework/boxes/show_box.h"
#include "ui/framework/load_scene.h"
#include "ui/widgets/boxes/ad_boxes.h"

namespace {

// Serves both as the ErrNo value that OnResurrection compares and as the key of the text it then
// shows, so a change affects both.
constexpr const char* kNotDoubleMember = "NOT_DOUBLE_MEMBERSHIP";

}  // namespace

// Init does not need the box. It is kept for OnResurrection, which puts its ID into the action.
void DefeatPopup::OnOpen(const Ref<GameMaster>& master_, const Handle<BattleBoard>& view,
                         const Ref<InGamePopupBox>& box) {
  Init(view->User(), master_, view);
  info = box;
}

// Passes -1 where the gold price passes the battle's hard level.
int DefeatPopup::CashPrice() const { return user->GetContinuePrice("Cash", gameMod, modID, -1); }

// Stores gameMod and modID before the first price is asked for, since CashPrice reads them and so
// does each later request.
void DefeatPopup::Init(const Ref<UserInfo>& user_, const Ref<GameMaster>& master_, const Handle<BattleBoard>& gv_) {
  user = user_;
  master = master_;
  gv = gv_;
  // Everything is hidden first and a part shown again below. The stop button stays hidden here,
  // and UpdateAdBtn decides on the ad-skip button.
  ShowObjs(false, {cashBtn, adSkipBtn, homeBtn, stopBtn, retryBtn});
  doubleMembership->SetActive(false);

  const Ref<BattleSnapShot> state = master->battleStatus;
  gameMod = state->Mod;
  modID = state->GetIntModID();
  cashPrice->SetText(Format("{0}", CashPrice()));
  goldPrice->SetText(Format("{0}", user->GetContinuePrice("Gold", gameMod, modID, state->HardLevel)));

  ShowObjs(true, {cashBtn, homeBtn, retryBtn});
  // Once the free continue is used, the ad buttons no longer react, though UpdateAdBtn still shows
  // one of them.
  const bool freeLeft = user->FreeContinueTime == 0;
  adSkipBtn->SetInteractable(freeLeft);
  adBtn->SetInteractable(freeLeft);

  // UpdateAdBtn returns at once while this is false, so it has to be set before the first call.
  updateByDoubleMember = true;
  UpdateAdBtn(user->IsDoubleMember());
  homeBtnGrid->Reposition();
  RefreshEvent();
  // Repeats the refresh so that an event or a membership that starts or ends while the pop-up is
  // open shows up. The gold price is not part of it.
  Every(1, 1, [this] { RefreshEvent(); }).Named("UpdateEvent");
}

void DefeatPopup::RefreshEvent() {
  cashPrice->SetText(Format("{0}", CashPrice()));
  const bool fixed = RulesHost::Get().GetCurrEvent().Any(
      [](const Ref<EnchantEvent>& event) { return event->Action == "FixContinuePrice"; });
  fixCashPrice->SetActive(fixed);
  UpdateAdBtn(user->IsDoubleMember());
}

// Shows either the ad-skip button or the ad button, never both. The membership hint goes with the
// ad button, and only while FreeContinueTime is 0: a non-member who has used it sees the ad button
// without the hint.
void DefeatPopup::UpdateAdBtn(bool isDoubleMember) {
  if (!updateByDoubleMember) return;
  const std::string icon = user->GetMembershipBonusIcon("button_icon_13");
  membershipIcon1->SetSprite(icon);
  membershipIcon2->SetSprite(icon);
  adSkipBtn->SetActive(isDoubleMember);
  adBtn->SetActive(!adSkipBtn->IsActive());
  doubleMembership->SetActive(!adSkipBtn->IsActive() && user->FreeContinueTime == 0);
  buttonGrid->Reposition();
}

// Every way to go on ends here, told apart by the flags: cash is (true, false, false), an ad
// (false, true, false), a member's skip (false, true, true), and gold has all three false. The
// answer arrives in OnResurrection.
void DefeatPopup::Continue(bool isCash, bool isAd, bool isFree) {
  GameServerClient::Instance().BattleContinue(gameMod, modID, isCash, isAd, isFree, master->battleStatus->userActions,
                                              Bind(&DefeatPopup::OnResurrection));
}

void DefeatPopup::Resurrection() {
  if (cashLock->IsActive()) return;
  // The price is asked for again rather than read from the label. A false from OnUsing ends the
  // attempt before any request goes out.
  if (!user->OnUsing("Cash", CashPrice(),
                     {.listener = this, .sortingOrder = INT32_MIN, .depth = INT32_MIN, .layer = INT32_MIN})) {
    return;
  }
  Continue(true, false, false);
}

void DefeatPopup::OnGold() {
  const int price = user->GetContinuePrice("Gold", gameMod, modID, master->battleStatus->HardLevel);
  if (!user->OnUsing("Gold", price,
                     {.listener = this, .sortingOrder = INT32_MIN, .depth = INT32_MIN, .layer = INT32_MIN})) {
    return;
  }
  Continue(false, false, false);
}

// Nothing is requested when this returns: the first callback sends the continue, the second tells
// the player that there are no more ads.
void DefeatPopup::OnAdv() {
  if (adLock->IsActive()) return;
  AdManager::Instance().ShowAd("Resurrection", Bind([this] { Continue(false, true, false); }), Bind([this] {
                                 ClientUtil::ShowPopupBox(ClientUtil::GetLocalStr("NO_MORE_ADS"), this);
                               }));
}

void DefeatPopup::OnFreeContinue() {
  freeContinueBox->Open(this);
  freeContinueBox->Apply(Bind(&DefeatPopup::OnAdv), Bind(&DefeatPopup::OnGold),
                         Bind(&DefeatPopup::OnResurrectionDoubleMember));
}

// Membership is checked again here because it may have ended since the buttons were drawn. In that
// case the ad button comes back and the membership offer opens instead of a request.
void DefeatPopup::OnResurrectionDoubleMember() {
  if (adSkipLock->IsActive() || user->FreeContinueTime > 0) return;
  if (!user->IsDoubleMember()) {
    UpdateAdBtn(false);
    ShowDoubleMemberMsg();
    return;
  }
  Continue(false, true, true);
  Send(EPopupMsg::ShowAdRemovedToast, {Value("Resurrection")});
}

void DefeatPopup::ShowDoubleMemberMsg() {
  const auto fill = [player = user](Handle<ISuggestMemberShipPopup> offer) { offer->Init(player); };
  ClientUtil::LoadScene<ISuggestMemberShipPopup>("DoubleMemberSuggest", fill, this);
}

// On success the board gets a Resurrect action with the HP ratio from the answer and the ID of
// this box, and the pop-up closes. On failure it stays open, so the player can choose another way.
void DefeatPopup::OnResurrection(bool success, Dict& data) {
  if (success) {
    const auto act = New<UserAction>("Resurrect", data.GetOr("HPRatio").To<int>(), info->ID);
    gv->SendUserAction(act);
    Close();
    return;
  }
  if (const Value* error = data.Find("ErrNo"); error && error->To<std::string>() == kNotDoubleMember) {
    UpdateAdBtn(false);
    AppServices::Get().Toast(ClientUtil::GetLocalStr(kNotDoubleMember), 110, 1.5f);
  }
}

// The loading screen covers the time until the answer. The follow-up runs whether the call
// succeeded or not, and the loading screen goes after it. With currentStage 3, Quit is false and
// both stage fields are 3; with -1, Quit is true.
void DefeatPopup::SendBattleEnd(Callback act) {
  Send(EPopupMsg::ShowBattleLoading, {Value(true)});
  const Ref<BattleSnapShot> state = master->battleStatus;
  const int stage = state->DungeonInfo->currentStage;
  Dict param;
  param.Set("Win", false);
  param.Set("Quit", stage == -1);
  param.Set("ClearedStage", stage);
  param.Set("CurrentStage", stage);
  param.Set("Turn", state->turn);
  param.Set("UserActions", ToJson(state->userActions));
  param.Set("MasterTableStamp", MasterTable::Instance().TimeStamp.value_or(""));
  param.Set("GMVersion", GameMaster::GMVersion);
  param.Set("PlayTime", master->playTime);
  param.Set("ClientLastStatus", ToJson(Util::GetLastStatus(state)));
  const auto answered = [this, act](bool, Dict&) {
    if (act) act();
    Send(EPopupMsg::ShowBattleLoading, {Value(false)});
  };
  GameServerClient::Instance().CallCloudFunc(gameMod + "End", Bind(answered), param,
                                             BackendProtocol::BattleEndCallId(state->BattleSeedID));
}

void DefeatPopup::GoHome() {
  // The saved progress is cleared only inside the callback, so it stays in place until the call
  // has been answered.
  SendBattleEnd(Bind([this] {
    AppServices::Get().ClearBattleProgress();
    OnMessage(nullptr, EPopupMsg::GoToWorldMap, {});  // the way to the map names no sender
  }));
}

void DefeatPopup::Retry() {
  SendBattleEnd(Bind([this] {
    AppServices::Get().ClearBattleProgress();
    Send(EPopupMsg::Retry);
  }));
}

void DefeatPopup::OnStop() { gv->Defeated(); }

void DefeatPopup::Close() {
  // The box of choices may still be open over this pop-up, so it is closed first.
  freeContinueBox->Close();
  InGamePopupView::Close();
}

void DefeatPopup::ShowObjs(bool show, const List<Handle<Button>>& list) {
  for (const Handle<Button>& button : list) button->SetActive(show);
}

void DefeatPopup::ShowObjs(bool show, const List<Handle<Node>>& list) {
  for (const Handle<Node>& node : list) node->SetActive(show);
}
