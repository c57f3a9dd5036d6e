#pragma once

#include "app/world_map/game_mod_menu.h"
#include "features/modes/rank/rank_rows.h"

class Label;
class PopupController;
class ScrollView;
class Tweener;
class UIList;
struct FiddleRankInfo;
struct FiddleRankUserInfo;

// A row of the past events' winners that unfolds the event's final ranking: its leaders and the player's own rank,
// asked of the server once and kept by the row.
class UIListItemRankRecord : public UIListItemRank {
 public:
  bool hideWinner = false;  // the leaders are shown without the winner, unless the player is the winner
  Handle<Node> rankRecordView;
  Handle<ScrollView> scrollView;
  Handle<UIListItemMyRank> myRankRecord;
  Handle<UIList> rankRecordList;
  Handle<Widget> rankRecordBackground;  // [optional] in the colour of the row's own background
  Handle<Node> rankRecordSpacer;
  Handle<Node> loadingIndicator;  // [optional]
  int rankId = -1;
  Map<int, Ref<FiddleRankInfo>> dicRankRecord;

  void Apply(const Ref<FiddleRankUserInfo>& info) override;
  void ShowRankRecordView();
  void HideRankRecordView();
  void UpdateRankRecord(const Ref<FiddleRankInfo>& record);

 private:
  void OnLateFrame() override;
};

// A winner's row of the past events, which opens its event's final ranking.
class RankWinnerRow : public UIListItemRank {
 public:
  void OnOpenRecord();
};

// "Rank": the winner of every finished rank event, a page for each series of events, and the final ranking of any
// one of them.
class RankMenu : public GameModMenu {
 public:
  Handle<UIList> rankList;
  Handle<UIListItemRank> rankInfoTemplate;
  Handle<ScrollView> scrollView;
  Handle<PopupController> rankRecordPopup;
  Handle<UIListItemRankRecord> rankRecordView;
  Handle<Node> rankInfoBottomSpacer;
  Handle<Label> title;
  List<Color> titleColor;  // one a page, repeated when the series are more
  Handle<Node> arrowBtns;
  Handle<Node> arrowLeft;
  Handle<Node> arrowRight;
  Handle<Tweener> titleTween;  // [optional] a tween of the title, which nothing starts
  Ref<AudioClip> soundMovePage;
  std::string bgmRankClipName;  // the menu's music; none keeps what plays
  std::string bgmOriginClipName;

  List<Ref<FiddleRankUserInfo>> topRankInfos;
  int pageSelected = 0;
  List<std::string> rankType;  // the series, in the order their first finished event came

  void Init(const Ref<UserInfo>& player, const Ref<MasterWorldMapToken>& record, bool locked) override;
  void Init(const Ref<UserInfo>& player);
  void FetchAllTopRankInfo();
  void ShowPage(int page);
  void ShowNextPage();
  void ShowPrePage();
  void OpenRankRecordView(const Handle<UIListItemRank>& row);
  void CloseRankRecordView();

  void Open(const PopupListener& listener) override;
  void Close() override;
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

  // The winners that a "GetTopRankUserInfos" answer lists, of the events whose ranks are settled by `now`, each
  // ranked first; `series` gains each new series met, and the index of the last one met is returned (0 if none).
  static int ReadWinners(const List<Value>& entries, DateTime now, List<Ref<FiddleRankUserInfo>>& winners,
                         List<std::string>& series);
  // The winners of one series' page, the last received first.
  static List<Ref<FiddleRankUserInfo>> PageOf(const List<Ref<FiddleRankUserInfo>>& winners, const std::string& type);
};
