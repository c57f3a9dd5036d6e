#pragma once

#include "battle/view/widgets/in_game_popup_view.h"
#include "platform/scene/tween.h"

class Button;
class Label;
class MonsterViewer;
class Picture;
class ResetTweener;
class Sprite;
class Widget;
struct IGPB_NextMonsterPopup;
struct NextMonsterPopupInfo;

// One wave on offer in a live match: its monsters over their map, and a scouter text with their skills.
class NextMonsterGroup : public Component {
 public:
  static constexpr float scrollDuration = 5;
  static constexpr float startDelay = 0.5f;
  static constexpr float HIDE_TIME = 0.5f;

  Handle<Widget> root;
  Handle<Button> btn;
  Handle<Node> monsterRoot;
  Handle<Picture> monsterImgTemplate;
  Handle<Sprite> frame;
  Handle<Picture> map;
  Handle<Label> monsterInfos;
  Handle<Node> extraInfoRoot;
  Handle<Widget> extraInfoBound;
  List<Handle<Node>> imgs;              // [optional]
  List<Handle<MonsterViewer>> monList;  // [optional]
  bool outOfArea = false;

  void Apply(const Ref<NextMonsterPopupInfo>& info, const Handle<Node>& monsterTemplate, bool btnEnable,
             float maxFieldScale);
  void Select(const Handle<Node>& gvMonsterPos, Callback onFinish);
  void Hide();
  void ShowExtraInfo();
  void HideExtraInfo();
  void AutoScroll();
  void OnChoose();  // the group's button

 protected:
  void OnCreate() override;

 private:
  Tween autoMove;
};

// The choice of the next wave in a live match, the template "InBattlePopup/NextMonsterPopup". The other player's
// screen shows it too, with its buttons off.
class NextMonsterPopup : public InGamePopupView {
 public:
  Handle<NextMonsterGroup> groupTemplate;
  Handle<Node> grid;
  Handle<Label> title;
  Handle<Label> mulliganCnt;
  Handle<Button> mulliganBtn;
  Handle<Node> scouter;
  Handle<Widget> blocker;
  Handle<Node> bottom;
  Handle<Label> remainTimeText;
  Handle<ResetTweener> remainTimeTween;
  List<Handle<NextMonsterGroup>> createdItem;  // [optional] by candidate index
  float remainTime = 0;
  bool scouterIsShowing = false;

  void OnOpen(const Ref<GameMaster>& master, const Handle<BattleBoard>& view, const Ref<InGamePopupBox>& info) override;
  void Apply(const Ref<InGamePopupBox>& info) override;
  void SetTimeLimit(float expire2) override;
  void UpdateMulliganCnt();
  void UpdateMonsterList();
  void Select(const Handle<NextMonsterGroup>& item);
  void Mulligan();
  Routine OnSelectNextMonster(Ref<GameMessage> gm);
  Routine OnMulliganNextMonster(Ref<GameMessage> gm);
  void ShowScouter();
  void HideScouter();

  const Ref<IGPB_NextMonsterPopup>& data() const { return data_; }

 protected:
  std::optional<Routine> Handlers(const std::string& type, const Ref<GameMessage>& message) override;
  void OnCreate() override;
  void OnDisable() override;

 private:
  void OnFrame() override;
  void SendAction(const std::string& verb, int param1, int param2);

  Ref<IGPB_NextMonsterPopup> data_;
  Handle<BattleBoard> gv;
  Ref<GameMaster> master;
};
