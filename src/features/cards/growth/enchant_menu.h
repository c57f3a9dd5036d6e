#pragma once

#include "features/cards/growth/exp_item_choice.h"
#include "platform/scene/node.h"

class Button;
class CardMenu;
class CardBTMenu;
class CardUpgradeResult;
class Gauge;
class Label;
class LayoutContainer;
class MenuCardViewer;
class ScenePopupController;
class Sprite;
class Tweener;
struct CardExpItemInfo;
struct CloudResult;
struct ShortagePrompt;
struct CardInfo;
struct UserInfo;

class ExpFeedPage;

// One kind of experience item that a page feeds a card: how many are held and how many are chosen. Holding a button
// adds or takes away faster and faster.
class CardExpItem : public Component {
 public:
  Handle<Sprite> icon;
  Handle<Sprite> frame;  // [optional]
  Handle<Label> count;
  Handle<Button> button;
  Handle<Node> usingRoot;    // [optional]
  Handle<ExpFeedPage> page;  // [optional] the owner, told of every change
  Ref<UserInfo> user;
  Ref<CardExpItemInfo> info;
  int maxCount = 0;
  int useCount = 0;
  bool interactable = true;

  void Init(const Ref<UserInfo>& player, const Ref<CardExpItemInfo>& kind);
  void UpdateUserInfo();
  void UpdateUI();
  void Add() { Add(1); }
  void Add(int n);
  void Remove() { Remove(1); }
  void Remove(int n);
  void OnPressAdd();
  void OnReleaseAdd();
  void OnPressRemove();
  void OnReleaseRemove();
  void SetUseCount(int n);
  const Ref<CardExpItemInfo>& GetInfo() const { return info; }
  int GetUseCount() const { return useCount; }
  int GetMaxCount() const { return maxCount; }
  int GetExp() const;
  void SetInteractable(bool value);

 private:
  Routine Repeat(bool adding);
  void Changed();
};

// What the enchant page and the breakthrough level-up page share: the item boxes, the choice against the most the card
// can take, the price, the preview and the feed. Each page says what its card can take and how the preview reads.
class ExpFeedPage : public Component {
 public:
  Handle<LayoutContainer> grid;
  Handle<CardExpItem> itemTemplate;
  Handle<Button> autoSelectBtn;
  Handle<Button> removeAllBtn;
  Handle<Button> buyBtn;
  Handle<Button> enchantBtn;
  Handle<Gauge> expBar;
  Handle<Gauge> expFeedBar;
  Handle<Sprite> expBarForeground;  // [optional]
  Handle<Label> expText;
  Handle<Label> expectLevel;
  Handle<Label> maxLevel;
  Handle<Label> enchantCost;
  Handle<Label> returnExp;
  Handle<Node> extraUI;
  Handle<CardUpgradeResult> enchantPreview;
  List<Handle<CardExpItem>> createdItems;  // [optional]
  Ref<UserInfo> user;
  Ref<CardInfo> ci;
  Ref<CardInfo> newCi;
  Handle<MenuCardViewer> cardViewer;  // [optional]
  int maxExp = 0;
  int lastFeedID = -1;

  void UpdateUserInfo();
  virtual void ExpItemChanged();
  int GetTotalExp() const;
  void RemoveAll();
  void ResetExpUseCount();
  ExpItemChoice GetItemSelctInfoList() const;  // the boxes as working rows
  void AutoSelect();
  virtual void Enchant() = 0;
  void OnOpen();
  virtual void OnClose();
  void OpenChargingStation();
  virtual Handle<ScenePopupController> Screen() const = 0;  // the screen it belongs to
  // Whether the charging station stands over the screen: on the page's layer and the "Top" sorting layer, ten orders
  // and depths above the screen's highest.
  virtual bool StationOverScreen() const { return false; }

 protected:
  void OnCreate() override;
  // Shows the page afresh for `card`, no box chosen: `mostExp` is what the card can take up to `topLevel`.
  void Prepare(const Ref<CardInfo>& card, const Ref<UserInfo>& player, const Handle<MenuCardViewer>& viewer,
               int mostExp, int topLevel);
  // The price ratio of the page's gold.
  virtual double PriceRatio() const = 0;
  // The level the choice would reach, and what the preview shows.
  virtual int ExpectedLevel(int total) const = 0;
  virtual void ShowPreview(int expected) = 0;
  virtual void ShowExpectedOnCard(int expected, bool none, const std::string& coloured) = 0;
  virtual int ShownLevel() const = 0;  // of the card in the viewer, against which the expected one blinks
  // What the toast of a refused feed reads: the refusal's message as it came, unless the page words it.
  virtual std::string RefusalWords(const CloudResult& result) const;
  void Blink(bool on);
  float StartFeed(int levels);
  void ApplyChoice(const ExpItemChoice& choice);
  Handle<Label> BlinkingLabel() const;
  virtual Handle<Label> LevelLabel() const = 0;
  // The feed of the chosen items through `feed`, once their gold is paid (`prompt` tells of a shortage): `menu`, the
  // screen of the page, keeps the card as it was, waits for the answer and shows it as an "Enchant".
  using FeedCall = void (*)(const Ref<UserInfo>& user, const Ref<CardInfo>& card, const List<int>& useCounts,
                            std::function<void(const CloudResult& result, const Ref<CardInfo>& updated)> done);
  template <class Menu>
  void FeedChosen(const Handle<Menu>& menu, FeedCall feed, const ShortagePrompt& prompt);

  Handle<Tweener> levelTweener;
  bool previewOnCard = false;  // the card's level label shows the coloured preview
};

// The card menu's enchant page: experience items raise the card's level up to its grade's limit.
class EnchantMenu : public ExpFeedPage {
 public:
  Handle<CardMenu> cardMenu;

  void Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& player);
  void Enchant() override;
  void OnClose() override;
  Routine FeedExp(Ref<CardInfo> oldCardInfo, Ref<CardInfo> newCardInfo, std::function<void()> onLevelUp);
  Handle<ScenePopupController> Screen() const override;

 protected:
  double PriceRatio() const override;
  int ExpectedLevel(int total) const override;
  void ShowPreview(int expected) override;
  void ShowExpectedOnCard(int expected, bool none, const std::string& coloured) override;
  int ShownLevel() const override;
  Handle<Label> LevelLabel() const override;
  std::string RefusalWords(const CloudResult& result) const override;  // in the shared wording
};
