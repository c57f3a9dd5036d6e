#pragma once

#include "ui/framework/scene_popup_controller.h"

class Label;
class ScrollView;
class Sprite;
class UIList;
class UIListItemMyRank;
class UIListItemRank;
struct FiddleRankInfo;
struct MasterRank;
struct UserInfo;

// "RankListPopup": the ranking of one rank event, its leaders or the entries around the player, with the player's own
// row held over the list and the time the event has left.
class RankListPopup : public ScenePopupController {
 public:
  Handle<UIListItemMyRank> myRank;
  Handle<Label> title;
  Handle<Label> subTitle;
  Handle<Label> empty;
  Handle<Label> timer;
  Handle<UIList> rankList;
  Handle<UIListItemRank> rankInfoTemplate;
  Handle<ScrollView> scrollView;
  Handle<Sprite> background;  // [optional]
  Handle<Node> rankListSpacer;
  Handle<Label> labelShowRank;
  List<Color> colorRankViewLabel;  // the timer's colours: the second while the event runs, the third once it closed

  Ref<UserInfo> user;
  Ref<FiddleRankInfo> rankInfo;
  Ref<MasterRank> masterRank;
  bool showTopRank = true;

  void Apply(const Ref<FiddleRankInfo>& ranking, const Ref<MasterRank>& event, const Ref<UserInfo>& player);
  void OnChangeRankView();
  void ShowTopRank();
  void ShowMyRank();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnLateFrame() override;

 private:
  void FillRows(const List<Ref<struct FiddleRankUserInfo>>& entries, bool spacer);
  bool FarBelowTheLeaders() const;
  Color TimerColor(int index) const;
  Routine UpdateTimer();
};
