#pragma once

#include "battle/model/enums.h"
#include "data/master/master_card_combination.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class Sprite;
struct GameMaster;
struct UserInfo;

// "GuidePopup": one illustrated page from templates/Guide/, which a tap closes.
class GuidePopup : public ScenePopupController {
 public:
  Handle<Node> guideRoot;
  Callback onClose;

  // Closes at once, with an error logged, when there is no such page. Only pages with combinations need the battle.
  void Init(const std::string& type, const Ref<UserInfo>& user, const Ref<GameMaster>& battle);
  void ReqClose() override;
  void Close() override;

 private:
  double openTime = 0;  // real seconds
};

// A combination on a page, with what it multiplies by in the running battle.
class GuideItemBase : public Component {
 public:
  CardCombinationType combi = CardCombinationType::Double;
  Handle<Label> combiName;
  Handle<Label> multiplier;

  virtual void Init(const Ref<UserInfo>& user, const Ref<GameMaster>& battle);
};

// One of elements, shown as three cards.
class GuideAtbCombination : public GuideItemBase {
 public:
  List<Handle<Sprite>> atbs;

  void Init(const Ref<UserInfo>& user, const Ref<GameMaster>& battle) override;
};

// One of jobs, which its page pictures.
class GuideJobCombination : public GuideItemBase {
 public:
  JobCategory jobCategory = JobCategory::None;
};
