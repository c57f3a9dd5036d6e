#pragma once

#include "platform/scene/node.h"

class AlphaTweener;
class Panel;
class SkillBox;
class Table;
struct CardInfoInBattle;
struct GameMaster;
struct Skill;

// The skills of the card under the finger, shown above it.
class InBattleLeaderCardViewer : public Component {
 public:
  Handle<SkillBox> skillBoxTemplate;
  Handle<Table> grid;
  Handle<Panel> alphaRoot;  // the boxes stay inside it
  Handle<AlphaTweener> alphaTweener;
  Handle<Node> leaderEff;
  Handle<Node> bannedCardBox;
  Ref<CardInfoInBattle> ci;  // [optional]

  void Apply(const Ref<CardInfoInBattle>& card, GameMaster& master, const List<Ref<Skill>>& skills,
             const Handle<Node>& cardTransform, bool comboChanged, bool showLeaderEff);

 private:
  void ApplySkillBox(const Ref<CardInfoInBattle>& card, GameMaster& master, const List<Ref<Skill>>& skills,
                     bool comboChanged, bool showLeaderEff);

  List<Handle<SkillBox>> skillBoxes;
};
