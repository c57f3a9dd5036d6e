#pragma once

#include "platform/widgets/input.h"
#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class AudioClip;
class Label;
class Picture;
class RuneInfoViewer;
class Tweener;
class UIListItemDragRune;
struct BattleSetting;
struct MasterRune;
struct RuneInfo;
struct UserInfo;

// What a screen does with the runes dragged out of its inventory.
enum class RuneManageType { Sell = 0, Compose = 1, None = 2, Mount = 3, MythEnchant = 4 };

// A screen that holds rune rows: it hears their taps.
class IRuneRowOwner {
 public:
  virtual void OnInvenItemClicked(const Handle<UIListItemDragRune>& row) = 0;

 protected:
  ~IRuneRowOwner() = default;
};

// Runes' object ids as the server's calls take them.
Value RuneIdsValue(const List<std::string>& ids);
// The names of runes, for a question about them.
std::string RuneNames(const List<Ref<MasterRune>>& masters);
// The master ids of the player's rune collection.
List<int> CollectedRuneIds(const UserInfo& user);
// Runes of a master that is not collected yet and that the player would have fewer than three of without those given:
// spending them puts the collection further away.
List<Ref<MasterRune>> NotCollectedRunes(const UserInfo& user, const List<Ref<RuneInfo>>& spent);
// A reward box for each entry of a sale's "Rewards", one over another; the entries leave the reply.
void ShowSaleRewards(Dict& reply, const Handle<ScenePopupController>& father);

// A rune of an inventory. A tap opens its information; its stone can be dragged out onto a slot or a drop area, upward,
// while a sideways or downward drag scrolls the list.
class UIListItemDragRune : public UIListItem<Ref<RuneInfo>, LocalizedListItemBase>,
                           public PointerListener,
                           public IDraggedRune {
 public:
  Handle<Node> runePos;  // where the stone rests
  Handle<Picture> stone;
  Handle<Picture> rune;
  Handle<Label> runeName;  // [optional]
  Handle<Node> runeInfo;
  Handle<Node> usingMark;
  Handle<Node> unusingMark;
  Handle<Node> preUsingMark;
  Handle<Node> lockIcon;
  Handle<Node> newBlinker;  // [optional]
  Handle<Node> dragTarget;
  Handle<Node> draggingMark;
  Handle<Node> checkedObj;        // [optional]
  Handle<Node> cantDrag;          // [optional]
  Handle<Node> collectable;       // [optional]
  Handle<Node> collectedMark;     // [optional]
  Handle<Node> collectedRuneObj;  // [optional]
  Handle<Node> dragPanel;         // [optional] the screen's layer above the lists, set by the screen
  Handle<Node> notEnoughLv;
  Handle<Node> bookmark;           // [optional]
  Handle<RuneInfoViewer> tooltip;  // [optional] the screen's light details of a held rune, set by the screen
  Handle<Tweener> draggableTween;  // [optional] a hint that plays while the rune can be dragged
  Ref<AudioClip> soundPress;
  bool drag_Lock_or_Using = true;
  RuneManageType manageType = RuneManageType::None;
  double pressedTime = 0;
  Ref<UserInfo> user;
  bool collected = false;
  bool dragLock = false;
  bool highlight = false;
  std::function<void()> onPress;    // [no-reflect]
  std::function<void()> onRelease;  // [no-reflect]

  using UIListItem::Apply;
  void Apply(const Ref<RuneInfo>& item) override;
  bool Activate() override;
  void SetCallback(std::function<void()> press, std::function<void()> release);
  void SetListener(const Handle<ScenePopupController>& screen) { listener = screen; }
  void LockDrag(bool locked) { dragLock = locked; }
  bool IsDraggable() const;
  void UpdateDraggable();
  void UpdateUsingMark(const List<std::string>& edited, const List<std::string>& saved);
  void UpdateUsingMark(const List<Ref<BattleSetting>>& decks);
  void UpdateUserInfo(const Ref<UserInfo>& player, const List<int>& collectedIds);
  void UpdateCount();
  void UpdateChecked(bool checked);
  void DisableItem();
  void EnableItem();
  void DisableUnTouchableItem(int tier);
  void SetHighlight(bool on);
  double GetPressTime() const;
  void ShowTooltip();
  bool IsExpRune() const;
  bool IsArtificialRune() const;
  bool IsSellableRune() const;
  void OnLocalize() override;  // only the name: the marks stay as the screen set them

  void OnPress(bool down) override;
  void OnClick() override;
  bool TakesDrag(Vec2 direction) override;
  void OnDragStart() override;
  void OnDrag(Vec2 delta) override;

  Ref<RuneInfo> DraggedRune() override { return data; }
  Handle<Node> DragTarget() override { return dragTarget; }

 protected:
  void OnDestroy() override;

 private:
  void SetTextures();
  void ReturnHome();
  void HideTooltip();
  void Hover(IRuneDrop* target, const Handle<Node>& node);
  std::string WhyNotDraggable() const;  // the key of the toast, or empty

  bool setted_ = false;
  bool taken_ = false;  // this row took the drag; the list may have taken it instead
  bool dragging_ = false;
  bool disabled_ = false;
  Handle<Node> hoverObj_;
  Vec3 fingerPos_;  // where the stone would be without a target drawing it in
};

// A rune shown without being dragged: its stone and picture, name, price and level.
class UIListItemRune : public UIListItem<Ref<RuneInfo>, LocalizedListItemBase> {
 public:
  Handle<Picture> stone;
  Handle<Picture> rune;
  Handle<Label> runeName;   // [optional]
  Handle<Label> sellPrice;  // [optional]
  Handle<Label> reqLevel;   // [optional]
  Handle<Node> runeInfo;

  using UIListItem::Apply;
  void Apply(const Ref<RuneInfo>& item) override;
  void OnTap();
};

// A rune that the composition can give, with its chance.
class UIListItemRuneChanceItem : public UIListItem<int, LocalizedListItemBase> {
 public:
  Handle<Picture> stone;
  Handle<Picture> rune;
  Handle<Label> runeName;
  Handle<Label> chance;
  Handle<Node> searched;   // [optional]
  Handle<Label> count;     // [optional]
  Handle<Node> collected;  // [optional]
  std::string forSearchRuneName;

  using UIListItem::Apply;
  void Apply(const int& masterId) override;
  void OnPressed();  // the rune's details, for as long as it is held
  void OnReleased();
};

// Puts a held rune's details halfway towards the screen's middle, over the rune, or under it when over would reach
// above `limitY` (a world height; none when absent).
void PlaceRuneTooltip(const Handle<RuneInfoViewer>& panel, const Handle<UIListItemRuneChanceItem>& row,
                      std::optional<float> limitY = {});

// The common base of the rune screens' cards of a whole combination; it adds nothing of its own, and no card of a
// combination is made yet.
class RuneMenuComponent : public Component {};
