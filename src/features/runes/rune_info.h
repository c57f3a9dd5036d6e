#pragma once

#include "ui/framework/lists/localized_list_item.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"
#include "ui/widgets/runes/mounted_rune.h"

class AudioClip;
class Button;
class Label;
class UIListItemDragRune;
struct MasterRune;
struct RuneInfo;
struct UserInfo;

// The details of one rune and what can be done with it: sell it, take it off every deck, collect it, see its
// combinations and recharge it.
class RuneInfoViewer : public Component {
 public:
  static constexpr int kCollectRoom = 40;  // the board's extra height while the collect button shows

  Handle<UIListItemDragRune> rune;  // [optional] the panel's own copy of the tapped row
  Handle<Label> runeName;
  Handle<Label> desc;
  Handle<Label> info;
  Handle<Label> usingCount;               // [optional]
  Handle<Label> price;                    // [optional]
  Handle<Label> relatedCombinationCount;  // [optional]
  Handle<Label> relatedCombination;       // [optional]
  Handle<Label> collectCount;             // [optional]
  Handle<Button> unmountAllBtn;           // [optional]
  Handle<Button> sellBtn;                 // [optional]
  Handle<Button> relatedCombinationBtn;   // [optional]
  Handle<Button> collectBtn;              // [optional]
  Handle<Button> rechargeBtn;             // [optional]
  Handle<Node> lockObj;                   // [optional] lock marks, kept hidden
  Handle<Node> unlockObj;                 // [optional]
  Handle<Node> collectedRuneObj;          // [optional]
  Handle<Node> bookmark;                  // [optional]
  Handle<Widget> board;                   // [optional] the background
  Ref<AudioClip> soundCollect;
  int oriBoardHeight = -1;             // measured at the first opening
  Handle<ScenePopupController> owner;  // [optional]
  Handle<UIListItemDragRune> target;   // [optional]
  Ref<RuneInfo> shown;
  Ref<UserInfo> user;

  void Open(const Handle<UIListItemDragRune>& row, const Ref<UserInfo>& player,
            const Handle<ScenePopupController>& screen);
  void Open(int masterId, const Ref<UserInfo>& player);  // a rune the player need not own
  void Close();
  bool IsShown() const;
  void UpdateBookmark();
  void UpdateButton();
  void UpdateCount();

  void Sell();
  void UnmountAll();
  void Collect();
  void OpenRelativeRuneCombination();
  void OpenRechargeMenu();

 private:
  void ShowInfoLine(int uses);
  void SetBoardHeight(int height);
  void ShowRelatedCombinations(const Ref<MasterRune>& master);
  std::string CollectionBonusText(const Ref<MasterRune>& master) const;
  void SendToOwner(EPopupMsg msg, const List<Value>& param = {});
};
