#pragma once

#include "data/master/master_card_combination.h"
#include "ui/framework/scene_popup_controller.h"

struct GameMaster;
class Label;
class Picture;
class Sprite;
enum class JobCategory;

// One combination of the battle's help: example cards of its condition, its name and the multiplier it gives the
// player in the running battle. The four job boxes follow a job category, the elemental box an element.
class CombinationHelpInnerBox : public Component {
 public:
  CardCombinationType combi = CardCombinationType::Double;
  Ref<GameMaster> master;           // [no-reflect]
  List<Handle<Sprite>> conditions;  // the example cards
  Handle<Label> resultMul;
  Handle<Picture> resultTexture;  // [optional] the combination's icon
  Handle<Label> conditionDesc;    // [optional]
  Handle<Label> comboName;        // [optional]

  void SetMaster(const Ref<GameMaster>& engine);
  void OnClass(JobCategory category);
  void OnAtb(CardCombinationType type);

 protected:
  void OnFirstFrame() override;

 private:
  void ShowMultiplier();
  void ShowIcon(CardCombinationType type);
};

// The battle's "?": every field combination, stepped through the job categories and the elements.
class HelpWindow : public ScenePopupController {
 public:
  Handle<CombinationHelpInnerBox> elemental;
  Handle<CombinationHelpInnerBox> doubleJob;
  Handle<CombinationHelpInnerBox> flush;
  Handle<CombinationHelpInnerBox> straight;
  Handle<CombinationHelpInnerBox> triple;
  int currentClass = 0;    // Sword, Magic, Faith
  int currentElement = 0;  // all elements, then Fire, Water, Earth

  void SetMaster(const Ref<GameMaster>& engine);
  void NextClass();
  void NextAtb();
  void OnPopupClose() { ReqClose(); }
};
