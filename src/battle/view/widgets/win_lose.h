#pragma once

#include "platform/scene/node.h"

class ScenePopupController;
class Label;

// The banner of a result screen: victory or defeat, with stars or a rank.
class WinLose : public Component {
 public:
  Handle<Node> win;
  Handle<Node> lose;
  Handle<Node> starRoot;
  List<Handle<Node>> stars;
  List<Handle<Label>> turns;  // what each star asks for
  Handle<Node> starEffectTemplate;
  bool playWinBGM = true;
  Handle<Label> rankText;

  void Init(bool bWin);
  void Init(bool bWin, int starCnt, const List<std::string>& turnText, const Handle<ScenePopupController>& gv);
  void Init(int rank);  // a victory with the place instead of its word

 private:
  void ShowBanner(bool won, bool withMusic);
  Routine ShowResultStar(int numStar, Handle<ScenePopupController> gv);
};
