#pragma once

#include "battle/view/widgets/in_game_popup_view.h"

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

  void Apply(const Ref<MasterLabArtifact>& artifact, const BattleUser& player, double comfortRatio);
  void DisableButton();
  void DisableImage();
};

// "MastersLabArtifact": the choice of one of two artifacts at the start of a lab stage. The choice is a recorded
// action, so a replay makes it again without the player.
class MastersLabArtifactPopup : public InGamePopupView {
 public:
  List<Handle<MastersLabArtifactInfo>> artifactInfo;
  List<Handle<Widget>> forHide;  // [optional]
  Handle<Node> artifactTemplate;
  Ref<IGPB_MastersLabArtifact> data;
  Ref<GameMaster> gm;
  Handle<BattleBoard> gv;

  void OnOpen(const Ref<GameMaster>& master, const Handle<BattleBoard>& view, const Ref<InGamePopupBox>& info) override;
  void Apply(const Ref<InGamePopupBox>& info) override;
  void Select1() { OnSelect(0); }
  void Select2() { OnSelect(1); }
  void OnSelect(int index);
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;
  Routine OnSelectArtifact(Ref<GameMessage> message);
  Routine UpdateSwapChance(Ref<GameMessage> message);

 protected:
  void OnCreate() override;
  std::optional<Routine> Handlers(const std::string& type, const Ref<GameMessage>& message) override;
};
