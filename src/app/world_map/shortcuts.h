#pragma once

#include "platform/scene/easing.h"
#include "platform/scene/node.h"

class AudioClip;
class Panel;
class ScrollView;
class Tweener;
class Widget;
class WorldMap;
struct FiddleRankUserInfo;
struct MasterRank;
struct UserInfo;

// Tells that the rank event can be played today, or has a reward waiting.
class WorldMapShortcutRank : public Component {
 public:
  Handle<Panel> scrollViewPanel;  // the panel of the shortcuts' scroll view, which it sits in
  Handle<Node> box;
  Handle<Node> boxReward;

  void Apply(const Ref<UserInfo>& user, const Ref<MasterRank>& rank, const Ref<FiddleRankUserInfo>& mine);
};

// Buttons at the map's right edge that lead straight to a shop or a mode. Slid out, they do nothing.
//
// Their room hangs from under the settings button and ends `roomEndAboveMiddle` above the middle of the side buttons'
// area, which the map's camera keeps over the same place of the island at any height, clear of the Mines at the right
// coast. The room holds as many buttons as it is high; those beyond it are scrolled to.
class WorldMapShortcut : public Component {
 public:
  Handle<Widget> grid;
  Handle<ScrollView> questScrollView;
  Handle<Node> questScrollHelper;  // says that there is more below
  Handle<Node> dailyReward;
  Handle<Node> packmanShop;
  Handle<Node> tradeShop;
  Handle<WorldMapShortcutRank> shortcutRank;
  Handle<Node> emmersiveRight;
  float roomEndAboveMiddle = 0;

  void Init(const Ref<UserInfo>& player, const Handle<WorldMap>& map);
  void UpdateNpcShortcut(const Ref<UserInfo>& player);
  void UpdateScrollView();

  void ShowDailyReward() { ShowNpcScreen("DailyReward"); }
  void ShowPackManShop() { ShowNpcScreen("PackManShop"); }
  void ShowTradeShop() { ShowNpcScreen("TradeShop"); }
  void GoToLastOutpost();
  void GoToRaid() { GoToMode("Raid"); }
  void GoToRank() { GoToMode("Rank"); }

  void SlideIn() { SlideInOut(false); }
  void SlideOut() { SlideInOut(true); }
  void SlideInOut(bool out);

 protected:
  void OnCreate() override;
  void OnEnable() override { UpdateScrollView(); }

 private:
  void OnFrame() override;  // the window can be resized
  void ShowNpcScreen(const std::string& scene);
  void GoToMode(const std::string& mod);

  Handle<WorldMap> worldMap;
  Ref<UserInfo> user;
  bool isOut = false;
  float fittedHeight = 0;             // of the scroll, when the buttons were last fitted to it
  Ref<FiddleRankUserInfo> rankShown;  // the player's rank record that the rank box was last given
};

// An opening in which the clouds part and the camera dives down to the map that it is a part of. Times are real.
class WorldMapSkyDive : public Component {
 public:
  float startDelay = 0;
  Ref<AudioClip> diveSound;
  Handle<Tweener> twRightCloud;
  Handle<Tweener> twLeftCloud;
  Handle<Tweener> twAlpha;
  float zoomInDelay = 0;
  float zoomInDuration = 1;
  float zoomInStartPosOffsetZ = 0;
  Curve zoomInCurve;

  void DiveNow();

 private:
  Routine Dive();
};
