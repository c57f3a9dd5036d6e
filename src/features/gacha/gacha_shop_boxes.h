#pragma once

#include "data/master/gacha_shop_price.h"
#include "features/shop/shop_pages.h"
#include "platform/scene/signal.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/widgets/localized_component.h"

class Button;
class ComboBox;
class GachaMenu;
class Label;
class PricedButton;
class Sprite;
class TooltipBtn;
struct UserInfo;

// The price buttons of one gacha row: the first entry of the price the player would pay, marked when a replaceable
// currency takes part or the price is not the row's own currency.
void ShowGachaPrices(const Ref<UserInfo>& user, const Ref<GachaShopPrice>& info, const Handle<PricedButton>& single,
                     const Handle<PricedButton>& multi);

// A shop box draws on the gacha's own page, opened over the screen that holds the box: the page asks for the price (or
// the advert of a free draw), plays the reveal and offers the next draw. `type` none is the page's free draw.
void DrawOnGachaPage(const Component& box, const Ref<UserInfo>& user, const Ref<GachaShopPrice>& priced,
                     const Ref<GachaShopPrice>& free, std::optional<GachaType> type);

// A rune gacha for the shop: a drop-down of the player-level ranges, one rune gacha row each, the prices of the
// selected range, its odds, and the runes it can give.
class ShopRuneGachaBox : public Component {
 public:
  Handle<GachaMenu> gachaMenu;  // [optional] the listener of the rune book
  Handle<ComboBox> levelSelector;
  Handle<Node> levelTemplate;
  Handle<Label> labelSingle;
  Handle<Label> labelMulti;
  Handle<PricedButton> btnSingle;  // [optional]
  Handle<PricedButton> btnMulti;   // [optional]
  Handle<TooltipBtn> tooltip;
  Ref<UserInfo> user;
  List<Ref<RuneGacha>> shopInfos;  // highest MinLevel first
  List<Handle<Node>> createdItems;

  void Init(const Ref<UserInfo>& player);
  Ref<RuneGacha> GetSelectedInfo() const;
  void UpdateUI();
  void OnSelectRuneGacha(int index);
  void ShowGachableRuneList();
  // The selected range is drawn on its own page.
  void OnGachaSingle();
  void OnGachaMulti();

  static std::string RuneOddsText(const RuneGacha& row);
  // The ranges a player chooses among: every rune gacha of the table.
  static List<Ref<RuneGacha>> OfferedRanges();

 protected:
  void OnCreate() override;
};

// An equipment gacha for the shop, the row `id` of the equipment gachas. Its name is written again when the language
// changes.
class ShopEquipGachaBoxBase : public LocalizedComponent {
 public:
  int shopID = -1;        // the equipment gacha's ID, -1 for none ("id" names nodes in a layout)
  Handle<GachaMenu> mom;  // [optional]
  Handle<Label> title;    // [optional]
  Ref<UserInfo> user;
  Ref<EquipGacha> info;

  virtual void Init(const Ref<UserInfo>& player);
  virtual void UpdateBtns() {}
  void OnLocalize() override;
};

// The prices of one equipment gacha and its odds.
class ShopEquipGachaBox : public ShopEquipGachaBoxBase {
 public:
  Handle<Label> labelSingle;
  Handle<Label> labelMulti;
  Handle<PricedButton> btnSingle;  // [optional]
  Handle<PricedButton> btnMulti;   // [optional]
  Handle<TooltipBtn> tooltip;

  void Init(const Ref<UserInfo>& player) override;
  void UpdateBtns() override;
  void OnGachaSingle();
  void OnGachaMulti();

  static std::string EquipOddsText(const EquipGacha& row);
};

// The day's free equipment draws: the count left, or the time to the next day once they are spent.
class ShopEquipGachaBoxFree : public ShopEquipGachaBoxBase {
 public:
  int pricedID = 1;  // the priced equipment gacha on whose page these free draws are made
  Handle<Node> adIcon;
  Handle<Node> doubleMemberIcon;
  Handle<Node> cooltimeRoot;
  Handle<Node> notiIcon;
  Handle<Sprite> membershipIcon;
  Handle<Label> cooltime;
  Handle<Label> remainCount;
  Handle<Button> button;

  void Init(const Ref<UserInfo>& player) override;
  void OnGachaSingle();
  void Refresh();  // one pass of the once-a-second display

 protected:
  void OnEnable() override;

 private:
  Routine UpdateCooltime();
  TimeSpan CooltimeLeft() const;  // until the free draws renew
};

// The shop's page of summons: the equipment gacha with its free draws of the day and the rune gachas by level range.
class ShopPage_Gacha : public ShopPageBase {
 public:
  Handle<ShopEquipGachaBox> equipBox;          // [optional]
  Handle<ShopEquipGachaBoxFree> freeEquipBox;  // [optional]
  Handle<ShopRuneGachaBox> runeBox;            // [optional]

  void Init(const Ref<UserInfo>& player, const Handle<ScenePopupController>& screen) override;
  void UpdateUserInfo(const Ref<UserInfo>& player) override;
  void UpdatePrice() override;
};

// One level range of the rune gachas.
class UIListItemSelectRuneGacha : public UIListItem<Ref<RuneGacha>> {
 public:
  Handle<Label> title;
  Handle<Node> checkObj;  // [optional] shown on the selected row

  using UIListItem::Apply;
  void Apply(const Ref<RuneGacha>& row) override;
};

// The level ranges of the rune gachas, one row each, the selected one marked.
class RuneGachaSelector : public Component {
 public:
  Handle<UIList> list;
  Signal<Ref<RuneGacha>> onSelect;
  int selectedIndex = 0;

  void Apply(const List<Ref<RuneGacha>>& rows, int selected);
  void Select(const Handle<UIListItemSelectRuneGacha>& row);
  Ref<RuneGacha> Selected() const;
};
