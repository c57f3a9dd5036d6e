#pragma once

#include "features/runes/rune_rows.h"
#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class Label;
class RuneComposeArea;
class RuneInfoViewer;
class RuneManageMenu;
class RuneSellArea;
class ScrollView;
struct RuneInfo;
struct UserInfo;

// A place of a rune that a scene numbers; nothing reads the number.
class RuneDrop : public Component {
 public:
  int position = 0;
};

// Where runes are dropped on the management screen. It holds the runes chosen in it.
class RuneDropArea : public Component, public IRuneDrop {
 public:
  enum class EState { Ready = 0, Use = 1, Block = 2 };

  Handle<Node> hover;
  Handle<Node> readyState;
  Handle<Node> useState;
  Handle<Node> blocker;  // [optional]
  EState curState = EState::Ready;
  List<Ref<RuneInfo>> targetRuneInfos;
  Ref<UserInfo> user;
  Handle<RuneManageMenu> runeManageMenu;  // [optional] set by the screen

  virtual void Apply(const Ref<UserInfo>& player) { user = player; }
  bool OnRuneDrop(IDraggedRune& row) override;
  void OnRuneHover(IDraggedRune& row) override;
  void OnRuneLeave(IDraggedRune& row) override;
  bool IsMagnet() override { return false; }
  virtual bool TakeRune(const Ref<RuneInfo>& rune) = 0;  // a drop, or a tap once the area is in use
  virtual void RemoveItemByID(const std::string& objectId) = 0;
  virtual void RemoveAllItem() = 0;
  virtual void ChangeState(EState state);
  virtual bool IsBusy() const { return false; }
  const List<Ref<RuneInfo>>& GetRuneInfos() const { return targetRuneInfos; }
  EState GetState() const { return curState; }

 protected:
  void OnCreate() override;
  // After the server took them: the runes leave the player and the screens, and the area is emptied.
  void Spent(const List<std::string>& ids);
};

// The composition or the sale of runes, beside the inventory.
class RuneManageMenu : public ScenePopupController, public IRuneRowOwner {
 public:
  using ManageType = RuneManageType;

  Ref<UserInfo> user;
  ManageType manageType = ManageType::Compose;
  Handle<RuneComposeArea> runeComposeArea;
  Handle<RuneSellArea> runeSellArea;
  Handle<RuneDropArea> curDropArea;  // [no-reflect] the composition's or the sale's, by the type applied
  Handle<UIList> invenList;
  Handle<Label> invenCount;
  Handle<RuneInfoViewer> runeInfoViewer;
  Handle<RuneInfoViewer> tooltipObj;  // [optional] what a held row shows of its rune
  Handle<Node> dragPanel;
  Handle<ScrollView> parentInvenScrollPanel;  // [optional] the opener's bag, when the rune screen opened this one
  Handle<ScrollView> invenScrollPanel;        // [optional]

  void Apply(const Ref<UserInfo>& player, ManageType type, Handle<ScrollView> parentPanel = {});
  void UpdateRuneInven();
  void RemoveItem(const Handle<UIListItemDragRune>& row);
  void ExpandInvenSize();
  bool CheckValidTarget(const Ref<RuneInfo>& rune, ManageType type);
  void OnMenuStateChanged(RuneDropArea::EState from, RuneDropArea::EState to, int tier);
  void UpdateInvenChecked();
  List<Handle<UIListItemDragRune>> AllRows() const;

  void OnInvenItemClicked(const Handle<UIListItemDragRune>& row) override;
  void Open(const PopupListener& listener) override;
  void ReqClose() override;
  bool CanClose() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
};
