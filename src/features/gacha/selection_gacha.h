#pragma once

#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "features/gacha/card_reveal.h"
#include "features/gacha/gacha_card.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
struct SelectionGachaInfo;
class TooltipBtn;
struct UserInfo;

// The running selection gachas, the soonest to end first. The scene "SelectionGachaListMenu".
class SelectionGachaListMenu : public ScenePopupController {
 public:
  Handle<UIList> gachaList;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player);
  void UserInfoUpdated();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
};

// One selection gacha: roll ten cards, roll again as often as wished, and take the offer for good. The scene
// "SelectionGachaMenu".
class SelectionGachaMenu : public ScenePopupController {
 public:
  Handle<Node> summonPage;
  Handle<Node> resummonPage;
  List<Handle<Label>> legendCount;
  List<Handle<TooltipBtn>> tooltip;
  Ref<UserInfo> user;
  Ref<CardGachaShop> info;
  Handle<CardGachaGetView> gachaGetView;  // [optional] the view of the offer
  Ref<SelectionGachaInfo> gachaInfo;
  int gachaIdx = -1;
  bool skipAsk = false;
  float lastShowNextGachaReadyCard = std::numeric_limits<float>::lowest();

  void Init(const Ref<UserInfo>& player, const Ref<CardGachaShop>& shop, int index);
  void UpdateUserInfo();
  void ShowPrevResult();
  void Gacha();
  void Confirm();
  void ShowNextGachaReadyCard();
  void ShowGachaItemList();
  static List<Ref<GachaCardInfo>> GetGachaCardList(const Ref<UserInfo>& player, int index);
  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 private:
  void Draw();
  void OpenDraw();
  void Confirmed(const List<Value>& added);
};
