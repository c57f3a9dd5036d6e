#include "features/gacha/summon_screen.h"

#include "battle/model/card_info.h"
#include "data/client/game_server_client.h"
#include "data/master/gacha_shop_price.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/gacha/gacha_screens.h"
#include "ui/framework/screen.h"
#include "ui/widgets/optional_widgets.h"

namespace {

List<Value> ListAt(const Dict& reply, const char* key) {
  return reply.GetOr(key).IsList() ? reply.GetOr(key).AsList() : List<Value>{};
}

List<Ref<GachaCardInfo>> DrawnCards(const Ref<UserInfo>& player, const Dict& reply) {
  List<Ref<GachaCardInfo>> cards;
  for (const Ref<CardInfo>& card : GameServerClient::ConvertObjListToClassList<CardInfo>(ListAt(reply, "Cards"))) {
    card->UpdateBasicInfo(0, false);
    const auto one = New<GachaCardInfo>();
    one->ci = card;
    one->user = player;
    cards.Add(one);
  }
  return cards;
}

}  // namespace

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
  if (!user) return;
  StopRoutine("UpdateTimer");
  StartRoutine(UpdateTimer(), "UpdateTimer");
}

void SummonScreen::Summon(const Ref<CardGachaShop>& shop, GachaType type, bool offerAgain, const std::string& function,
                          const Dict& params) {
  const Ref<UserInfo> player = user;
  const auto fill = [this, player, shop, type, offerAgain, function, params](Handle<CardGachaGetView> view) {
    view->Init(player, shop, type);
    if (!offerAgain) ShowIfBound(view->gachaAgainBtn, false);
    player->CallCloudFunction(function, params, BindWeak([this, player, view](const CloudResult& result) {
                                if (!view) return;
                                if (!result.Succeeded()) {
                                  ShowIfBound(view->closeGroup, true);
                                  view->Close();
                                  SendToFather(EPopupMsg::RequireToastMsg, {RefusalText(result)});
                                  SendToFather(EPopupMsg::EmersiveOff);
                                  return;
                                }
                                view->Apply(DrawnCards(player, result.reply), false, {},
                                            ListAt(result.reply, "Rewards"), std::nullopt);
                                OnSummoned(result.reply);
                              }));
  };
  ClientUtil::LoadScene<CardGachaGetView>("GachaGetView", BindWeak(fill), this);
}
