#pragma once

#include "battle/view/widgets/battle_board.h"

class Label;
class Widget;

// The scouter's list of what the monsters on the board can do. Pulling it down pushes their own texts along.
class MonsterSkillView : public Component {
 public:
  static constexpr float DEFAULT_POS_Y = -38;

  Handle<Label> info;
  Handle<Node> scrollView;  // what the finger drags
  Handle<Widget> background;
  Handle<BattleBoard> gv;  // [no-reflect]

  void Apply(bool initPos);
  void ShowMaxHp(bool isShow);

 private:
  void OnFrame() override;
  void UpdateMonsterInfoPos();
  List<Handle<MonsterViewer>> ShownMonsters() const;

  std::optional<float> prevPosY;  // none until it has been placed
  int prevMonsterViewerCount = 0;
};
