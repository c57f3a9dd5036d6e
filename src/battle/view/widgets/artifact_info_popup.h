#pragma once

#include "ui/framework/lists/ui_list.h"
#include "ui/framework/scene_popup_controller.h"

class Label;
class Picture;
struct MasterLabArtifact;

// A row of the artifact list: what the player has met shows itself, anything else only the shape of its texts.
class UIListItemArtifactInfo : public UIListItem<Ref<MasterLabArtifact>> {
 public:
  Handle<Picture> icon;
  Handle<Label> artifactName;
  Handle<Label> desc;

  void Apply(const Ref<MasterLabArtifact>& artifact) override;
  void UpdateKnownList(const List<int>& known);
  // Every character but spaces as "?".
  static std::string ReplaceQuestionMark(const std::string& text);
};

// Every artifact of the masters lab, those the player has found first: the scene "ArtifactInfoPopup".
class ArtifactInfoPopup : public ScenePopupController {
 public:
  Handle<UIList> artifactList;
  Handle<Label> knownArtifacts;

  void Init(const Ref<UserInfo>& user);
  void ShowAllArtifact() {}  // the list already holds every artifact, and masks only those not yet met
};
