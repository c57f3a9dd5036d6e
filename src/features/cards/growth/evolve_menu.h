#pragma once

#include "platform/scene/node.h"
#include "ui/framework/scene_popup_controller.h"

class LayoutContainer;
class ItemBox;
class Label;
struct CardInfo;
struct EvolveCondition;
struct UserInfo;

// The evolve page of a card screen: the grade and level cap now and after the next evolution, what it costs, and the
// button that evolves the card. At its top ordinary grade a card's next step is a transcendence step.
class EvolveMenu : public Component {
 public:
  static constexpr std::array<std::string_view, 5> reqType = {"FireGem", "WaterGem", "EarthGem", "SuperGem", "TrPiece"};

  Handle<ScenePopupController> cardMenu;
  Handle<LayoutContainer> grid;
  Handle<ItemBox> itemTemplate;
  Handle<Label> plus;
  Handle<Node> curGrade;
  Handle<Node> nextGrade;
  Handle<Label> curLv;
  Handle<Label> nextLv;
  Handle<Node> notEnoughPlusBalloon;
  Handle<Label> plusForEvolveCnt;
  Handle<Node> extraUI;  // [optional]

  Ref<UserInfo> user;
  Ref<CardInfo> ci;
  Ref<EvolveCondition> evolveCondition;
  List<Handle<ItemBox>> evolveItems;  // [optional]

  // The next step's grades and caps: the shown grade, whether each row is a transcendence row, and the two caps.
  struct Step {
    int curGrade = 0;
    bool curIsTr = false;
    int curCap = 0;
    int nextGrade = 0;
    bool nextIsTr = false;
    int nextCap = 0;
  };
  static Step StepOf(const CardInfo& card);
  // The cost of the card's next evolution.
  static Ref<EvolveCondition> ConditionOf(const CardInfo& card);
  // Whether the step from the card's grade is a transcendence step.
  static bool IsTrStep(const CardInfo& card);

  void Apply(const Ref<CardInfo>& card, const Ref<UserInfo>& player);
  void OnOpen();
  void OnClose();
  void EvolveNOW();
  bool OnUsingEvolveResource(const Ref<EvolveCondition>& cond, const Ref<CardInfo>& card);
  static void SetGrade(const Handle<Node>& row, int grade, bool isTr, bool leftToRight);

 protected:
  void OnCreate() override;
  void OnDisable() override;

 private:
  void Evolve();
  void ClaimMythCard();
  Routine ShowNotEnoughPlusBalloon();
  RoutineHandle balloon;
};
