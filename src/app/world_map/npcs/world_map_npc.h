#pragma once

#include "ui/framework/popup.h"

class SimpleCharAnimator;
class SpriteAnimation;
class WorldMap;
class WorldMapNpcUI;
struct MasterNpcToken;
struct UserInfo;

// A character on the map who offers a shop, an event or small talk. Its node is named after its record's GUID.
class WorldMapNPC : public Component {
 public:
  std::string npcName;                        // the figure that is built on first use
  Handle<SpriteAnimation> spriteAni;          // [optional]
  List<Handle<SimpleCharAnimator>> subChars;  // [optional] its company
  Handle<WorldMapNpcUI> uiTemplate;
  Handle<WorldMapNpcUI> ui;  // [optional]
  float addCamOffsetY = 0;
  bool showOutline = true;
  bool showShadow = true;
  bool isRight = false;
  Vec3 npcLocalPos;
  float CharScale = 1;
  std::string idleAnimName = "stand";
  std::string overrideUIClickSound;
  Handle<Node> effPos;        // [optional]
  Handle<Node> hideEff;       // [optional] played when its time is up
  Handle<WorldMap> worldMap;  // [optional]

  void Apply(const Ref<MasterNpcToken>& record, const Ref<UserInfo>& player);
  void UpdateUI();
  void UpdateFuncBox();
  void HideUI();
  void ShowUI();
  void ShowHideEff();
  void IsLocked() { ShowLocked(true); }
  void UnLocked() { ShowLocked(false); }
  void ShowInFront(bool inFront, int layer);  // on that layer; in front it has neither box nor outline

  bool HasFunc(const std::string& func) const;
  bool ShowsUnder(const std::string& showCondition) const;
  void ActivateFunc();
  void ShowNpcFuncPopup(const std::string& call);  // "Scene" or "Scene|number"
  void OnMessage(EPopupMsg msg, const List<Value>& param = {});

 private:
  void BuildFigure();
  void ShowLocked(bool locked);
  List<Handle<SpriteAnimation>> Figures() const;

  Ref<MasterNpcToken> npcToken;
  Ref<UserInfo> user;
};
