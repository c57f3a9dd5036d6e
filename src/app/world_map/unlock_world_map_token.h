#pragma once

#include "ui/framework/scene_popup_controller.h"

class GameContentToken;
class Label;
class OutpostToken;
class Sprite;
class WorldMap;
struct UserInfo;

// "UnlockWorldMapToken": shows on the map what clearing a chapter has won, with the hub's frame away and fast
// forward at hand. The player cannot cut it short.
class UnlockWorldMapToken : public ScenePopupController {
 public:
  using ScenePopupController::Open;
  Handle<Sprite> background;
  Handle<Node> victory;
  Handle<Label> dungeonName;

  void Open(const PopupListener& listener) override;
  void Close() override;
  bool CanClose() override { return false; }

  // However it goes, `onFinish` runs and the screen closes. Without the chapter list, the list's part is left out.
  Routine ChapterClear(Handle<WorldMap> map, Ref<UserInfo> user, int clearedOutpostID, Callback onFinish);
  Routine ShowNewModTokens(Handle<WorldMap> map, Ref<UserInfo> user, List<Handle<GameContentToken>> tokens);

  static void ShowRoadImg(const Handle<Sprite>& stone);
  static List<Handle<Node>> HideToken(const Handle<Node>& token);  // gives what it has shrunk
  static void ShowToken(const List<Handle<Node>>& shrunk);

 protected:
  void OnCreate() override;

 private:
  Routine Celebrate(Handle<WorldMap> map, Ref<UserInfo> user, Handle<OutpostToken> cleared);
  Routine ShowVictory(int outpostID);
  Routine OpenNextChapter(Handle<WorldMap> map, Ref<UserInfo> user, Handle<GameContentToken> next);
};
