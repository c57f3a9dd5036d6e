#pragma once

#include "data/master/gacha_shop_price.h"
#include "data/master/general_reward.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class AudioClip;
class ItemBox;
class Label;
class Picture;
class PositionTweener;
class ProgressBar;
class Sprite;
class TooltipBtn;
struct UserInfo;

// One drawn piece of equipment.
class UIListItemGachaEquip : public UIListItem<Dict> {
 public:
  Handle<Node> iconRoot;
  Handle<Picture> tex;
  Handle<Label> equipName;
  Handle<PositionTweener> tweenFloating;  // [optional] the icon's idle floating
  Handle<TooltipBtn> tooltip;             // [optional]
  List<Handle<Node>> tierEff;             // [optional] by tier

  using UIListItem::Apply;
  void Apply(const Dict& entry) override;
};

// One drawn rune.
class UIListItemGachaRune : public UIListItem<Dict> {
 public:
  Handle<ItemBox> itemBox;
  List<Handle<Node>> tierEff;  // [optional] by tier

  using UIListItem::Apply;
  void Apply(const Dict& entry) override;
};

// The reveal of a draw of equipment or runes: a box that opens, the items flying out into their places, the event
// tokens of the draw, then the offer to draw again and the guarantee's gauge. The scenes "EquipGachaGetView" and
// "RuneGachaGetView".
class ItemGachaGetView : public ScenePopupController {
 public:
  Handle<Node> boxRoot;
  Handle<Node> closeGroup;
  Handle<UIList> equipList;  // [optional] equipment draws
  Handle<UIList> runeList;   // [optional] rune draws
  Handle<Label> gachaPrice;
  Handle<Label> freeGachaCount;
  Handle<Sprite> gachaPriceIcon;
  Handle<Sprite> freeGachaIcon;  // [optional]
  Handle<Node> gachaAgainGroup;
  Handle<Node> freeGachaAgainGroup;
  Handle<Node> effTemplate;  // [optional]
  // The places for one, two and ten items (runes: three or more); child i is item i's place.
  Handle<Node> posOne;
  Handle<Node> posTwo;
  Handle<Node> posTen;
  float afterDelay = 0.5f;
  Handle<Node> legendGuaranteeGroup;
  Handle<Label> legendGuaranteeLabel;
  Handle<ProgressBar> legendGuaranteeGauge;
  Handle<TooltipBtn> guaranteeTooltip;  // [optional]
  bool runes = false;                   // a rune draw, else equipment

  Ref<UserInfo> user;
  Ref<GachaShopPrice> info;
  GachaType gachaType = GachaType::Single;
  std::optional<List<Dict>> rewards;
  List<Ref<GeneralReward>> price;

  void Init(const Ref<UserInfo>& player, const Ref<GachaShopPrice>& gacha, GachaType type);
  void SetRewards(const List<Value>& entries);
  void OnGachaAgain();
  void OnGachaFree();
  void ReqClose() override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  bool IsFinished() const;

 protected:
  void OnCreate() override;

 private:
  Routine ShowTime();
  bool IsInvenMax();
  const char* ItemKey() const { return runes ? "Rune" : "Equipment"; }
  const Handle<UIList>& ItemList() const { return runes ? runeList : equipList; }
};

class RuneGachaGetView : public ItemGachaGetView {};   // the scene "RuneGachaGetView"
class EquipGachaGetView : public ItemGachaGetView {};  // the scene "EquipGachaGetView"
