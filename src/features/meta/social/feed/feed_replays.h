#pragma once

#include "features/meta/social/feed/social_action_rows.h"
#include "ui/framework/scene_popup_controller.h"

class ArtifactInfoInBattle;
class Grid;
struct BattleSnapShot;
struct GameMaster;

// A lab cleared as a friend saw it: the lab, who cleared it, the artifacts held and the battle to watch.
class SocialMastersLabClearDetails : public ScenePopupController {
 public:
  Handle<Grid> artifactGrid;
  Handle<ArtifactInfoInBattle> artiInfoTemplate;
  Handle<Button> replayBtn;
  Handle<Sprite> labIcon;  // [optional]
  Handle<Label> labName;
  Handle<Label> nickname;
  Ref<SocialPost> socialPost;
  Ref<UIListItemSocialActionMastersLabClear::MastersLabRecord> record;
  List<Handle<ArtifactInfoInBattle>> createdArtifact;

  void Init(const Ref<SocialPost>& post, const Ref<UIListItemSocialActionMastersLabClear::MastersLabRecord>& lab);
  void UpdateItemSize();
  void OnReplay();
  void OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) override;

 protected:
  void OnCreate() override;
};

// The size of the artifact cells for so many artifacts: the cell, the font, the scale and how many to a line.
struct ArtifactCells {
  int cell = 100;
  int font = 14;
  float scale = 1;
  int perLine = 4;
};
ArtifactCells ArtifactCellsFor(int count);

// Plays a post's battle again on the battle screen with the replay's controls, under the author's name; `loading` hears
// from `sender` when the battle's loading cover goes up and down. The button is off until the controls are ready.
void ReplayFromFeed(const Ref<BattleSnapShot>& start, Ref<GameMaster> engine, const List<Ref<UserAction>>& actions,
                    const std::string& author, const PopupListener& listener, const PopupListener& loading,
                    const Ref<IPopup>& sender, const Handle<Button>& button);
