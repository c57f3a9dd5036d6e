#pragma once

#include "battle/view/widgets/in_game_popup_view.h"

class BoxCollider;
class Button;
class Label;
class Picture;
class Sprite;
class TooltipBtn;
class Widget;
struct BattleUser;
struct IGPB_MastersLabArtifact;
struct MasterLabArtifact;

// One of the two artifacts that a lab stage offers.
class MastersLabArtifactInfo : public Component {
 public:
  Handle<Label> artiName;
  Handle<Picture> img;
  Handle<Sprite> background;
  Handle<Button> button;
  Handle<TooltipBtn> tooltip;
  Handle<BoxCollider> tooltipCollider;  // [optional] the tip's touch box, found on the tip's node unless set

  void Apply(const Ref<MasterLabArtifact>& artifact, const BattleUser& player, double comfortRatio);
  void DisableButton();
  void DisableImage();
  void AddEffect(const Handle<Node>& effectTemplate);  // a copy of it on the picture
};

// "MastersLabArtifact": the choice of one of two artifacts at the start of a lab stage. The choice is a recorded
// action, so a replay makes it again without the player.
class MastersLabArtifactPopup : public InGamePopupView {
 public:
  List<Handle<MastersLabArtifactInfo>> artifactInfo;
  List<Handle<Node>> effTemplates;  // [optional] found by their node's name
  List<Handle<Widget>> forHide;     // [optional]
  Handle<Node> artifactTemplate;
  Ref<IGPB_MastersLabArtifact> data;
  Ref<GameMaster> gm;
  Handle<BattleBoard> gv;

  void OnOpen(const Ref<GameMaster>& master, const Handle<BattleBoard>& view, const Ref<InGamePopupBox>& info) override;
  void Apply(const Ref<InGamePopupBox>& info) override;
  void Select1() { OnSelect(0); }
  void Select2() { OnSelect(1); }
  void OnSelect(int index);
  // A copy of the effect template of that name on offer `index`'s picture; nothing without such a template.
  void AddEffect(int index, const std::string& effectName);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  Routine OnSelectArtifact(Ref<GameMessage> message);
  Routine UpdateSwapChance(Ref<GameMessage> message);

 protected:
  void OnCreate() override;
  std::optional<Routine> Handlers(const std::string& type, const Ref<GameMessage>& message) override;
};
