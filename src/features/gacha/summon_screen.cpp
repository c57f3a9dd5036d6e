/*
 * Hides the hub's home buttons while a summon screen is open and runs a summon through a result
 * view. The order is fixed: the view loads and is initialised, then the server call goes out, and
 * its reply fills the view before the subclass hears of it through `OnSummoned`.
 */
#include "features/gacha/summon_screen.h"

#include "data/master/gacha_shop_price.h"
#include "data/player/user_info.h"
#include "features/gacha/draw_answer.h"
#include "features/gacha/gacha_screens.h"
#include "ui/framework/screen.h"
#include "ui/widgets/optional_widgets.h"

void SummonScreen::Open(const PopupListener& listener) {
  ScenePopupController::Open(listener);
  SendToFather(EPopupMsg::ShowMyHomeUI, {false});
  SendToFather(EPopupMsg::SetLeftSideButtonSimpleMode, {true});
}

void SummonScreen::Close() {
  ScenePopupController::Close();
  SendToFather(EPopupMsg::ShowMyHomeUI, {true});
}

void SummonScreen::OnEnable() {
  ScenePopupController::OnEnable();
  // Enabling can come before a player is set; the timer is then not started here.
  if (!user) return;
  RestartRoutine(UpdateTimer(), "UpdateTimer");
}

void SummonScreen::Summon(const Ref<CardGachaShop>& shop, GachaType type, bool offerAgain, const std::string& function,
                          const Dict& params) {
  // A local copy, so the callbacks keep the player they began with even if `user` is set anew
  // before they run.
  const Ref<UserInfo> player = user;
  const auto fill = [this, player, shop, type, offerAgain, function, params](Handle<CardGachaGetView> view) {
    view->Init(player, shop, type);
    if (!offerAgain) ShowIfBound(view->gachaAgainBtn, false);
    player->CallCloudFunction(function, params, BindWeak([this, player, view](const CloudResult& result) {
                                // The view can be gone by the time the reply arrives; `OnSummoned`
                                // is then not called either.
                                if (!view) return;
                                if (!result.Succeeded()) {
                                  return DrawAnswer::CloseRefused(*this, view, view->closeGroup, result);
                                }
                                view->Apply(DrawAnswer::DrawnCards(player, result.reply), false, {},
                                            DrawAnswer::ListAt(result.reply, "Rewards"), std::nullopt);
                                OnSummoned(result.reply);
                              }));
  };
  ClientUtil::LoadScene<CardGachaGetView>("GachaGetView", BindWeak(fill), this);
}
