/*
 * Plays the battles recorded in feed posts and shows the details of a lab clear. Each OnReplay
 * rebuilds the opening state from the record's seed, picks an engine for the mode and calls
 * ReplayFromFeed, which loads the battle view and, once that is up, the replay controls. The
 * details screen lays out the run's artifacts in cells sized by their number. It also listens to
 * the battle it starts, and hides itself while that is open.
 */
#include "features/meta/social/feed/feed_replays.h"
#include "core/json_binding.h"

#include "battle/engine/game_master.h"
#include "battle/engine/mode_engines.h"
#include "battle/model/battle_snapshot.h"
#include "battle/model/battle_user.h"
#include "battle/model/user_action.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/artifact_panel.h"
#include "battle/view/widgets/replay_controller.h"
#include "core/record_copy.h"
#include "data/master/master_artifact.h"
#include "data/master/master_masters_lab.h"
#include "data/master/master_table.h"
#include "features/meta/social/feed/news_feed_menu.h"
#include "platform/physics/physics.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/layouts.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/screen.h"

using enum EPopupMsg;
using namespace ClientUtil;

void ReplayFromFeed(const Ref<BattleSnapShot>& start, Ref<GameMaster> engine,
                    const List<Ref<struct UserAction>>& actions, const std::string& author,
                    const PopupListener& listener, const PopupListener& loading, const Ref<IPopup>& sender,
                    const Handle<Button>& button) {
  // Without an opening state nothing has been touched yet: the button stays usable and no loading
  // screen is raised.
  if (!start) return;
  // The name is written before the copy below, so the origin and the played state both carry the
  // author.
  start->User->Nickname = author;
  engine->battleOrigin = start;
  // The engine plays on a deep copy, which leaves `start` as the untouched opening state that the
  // controls are given later.
  engine->battleStatus = Util::DeepCopy(start);
  engine->Replaying = true;
  // The button stays off until the controls have loaded, so a second tap cannot start another
  // battle in between. The loading message sent next is likewise taken back there.
  if (button) button->SetInteractable(false);
  if (loading) loading->OnMessage(sender, ShowBattleLoading, {true});
  // Played to its recorded end, the battle ends on the replay's own terms: the view's end is overridden below.
  const List<Ref<struct UserAction>> recorded = actions;
  LoadScene<GameView>(
      "Battle2",
      [recorded, start, engine, listener, loading, sender, button](Handle<GameView> view) {
        view->Init(engine, true, false, false, false);
        // The view's end callbacks are set before the controls may have loaded, so they share this
        // cell, which the inner load fills. While it is empty, the end of the battle shows no
        // toast.
        const auto controls = New<Handle<ReplayController>>();
        LoadScene<ReplayController>(
            "ReplayController",
            [recorded, start, engine, view, controls, loading, sender, button](Handle<ReplayController> screen) {
              *controls = screen;
              screen->Init(recorded, start, engine, view);
              if (button) button->SetInteractable(true);
              if (loading) loading->OnMessage(sender, ShowBattleLoading, {false});
            },
            listener);
        const auto finished = [controls] {
          if (*controls)
            (*controls)->OnMessage(Ref<IPopup>((*controls).Lock()), RequireToastMsg, {GetLocalStr("FINISH_REPLAY")});
        };
        view->onUserDead = finished;
        const Handle<GameView> weakView = view;
        // A battle that simply ends shows the toast and leaves both screens open; only quitting
        // closes them, the controls first and then the view.
        view->overrideBattleEnd = [controls, weakView, finished](bool, bool quit) {
          if (!quit) return finished();
          if (*controls) (*controls)->Close();
          if (weakView) weakView->Close();
        };
      },
      listener);
}

void UIListItemSocialActionArenaClear::OnReplay() {
  if (!record || !record->Seed) return;
  // The two arena kinds differ in how the opening state is made from the seed; both are then
  // played by GMArena.
  const Ref<BattleSnapShot> start = data->Type == "LegendArenaClear"
                                        ? GameMaster::GenerateLegendArenaStatus(record->Seed)
                                        : GameMaster::GenerateArenaStatus(record->Seed);
  ReplayFromFeed(start, New<GMArena>(), record->Actions, data->Nickname(), Reporter(), Reporter(), nullptr, replayBtn);
}

void UIListItemSocialActionRankGift::OnReplay() {
  // The record is read from the post at the tap; a post that yields no record or no seed does
  // nothing.
  const Ref<RankRecord> record = ReadPostParam<RankRecord>(data->Param);
  if (!record || !record->Seed) return;
  ReplayFromFeed(GameMaster::GenerateBattleStatus(record->Seed), New<GameMaster>(), record->Actions, data->Nickname(),
                 Reporter(), Reporter(), nullptr, replayBtn);
}

void UIListItemSocialActionMastersLabClear::ShowDetails() {
  const Handle<ScenePopupController> owner = GetInParents<ScenePopupController>();
  // The post, record and owner are copied out of the row because the scene loads later, when the
  // row may show another post or be gone.
  const Ref<SocialPost> post = data;
  const Ref<MastersLabRecord> lab = record;
  LoadScene<SocialMastersLabClearDetails>(
      "SocialMastersLabClearDetails",
      [post, lab, owner](Handle<SocialMastersLabClearDetails> details) {
        details->Init(post, lab);
        if (owner) details->SetSort(owner->maxSortOrder);
      },
      owner);
}

// The details

ArtifactCells ArtifactCellsFor(int count) {
  // The columns grow as the cells shrink, so a row stays about as wide: 4 * 100 = 400, 5 * 80 =
  // 400, 6 * 70 = 420. Twelve artifacts get cells of 80 in rows of five, five and two.
  if (count <= 8) return {100, 14, 1.0f, 4};
  if (count <= 15) return {80, 16, 0.8f, 5};
  return {70, 18, 0.7f, 6};
}

void SocialMastersLabClearDetails::OnCreate() {
  ScenePopupController::OnCreate();
  // The template is only a pattern to copy; Init switches each copy on by itself.
  artiInfoTemplate->GetNode()->SetActive(false);
}

void SocialMastersLabClearDetails::Init(const Ref<SocialPost>& post,
                                        const Ref<UIListItemSocialActionMastersLabClear::MastersLabRecord>& lab) {
  socialPost = post;
  record = lab;
  const MasterTable& master = MasterTable::Instance();
  // A record without a seed looks up -1. When no row is found, the icon and the name stay as the
  // scene has them.
  const Ref<MasterMastersLab> row = master.MasterMastersLab.GetOr(lab->Seed ? lab->Seed->GetIntModID() : -1);
  if (row) {
    if (labIcon) labIcon->SetSprite(row->Img);
    labName->SetText(row->GetName());
  }
  const std::string nick = post->Nickname();
  // The cut is at the last '#', so "Ann#Lee#12" shows as "Ann#Lee"; a nickname without one is
  // shown whole.
  const size_t tag = nick.rfind('#');
  nickname->SetText(Format(GetLocalStr("CODE_SOCIAL_ACTION_NICKNAME"), post->Level(),
                           tag == std::string::npos ? nick : nick.substr(0, tag), ""));
  for (const int id : lab->Artifacts) {
    const Ref<MasterLabArtifact> artifact = FindByID(master.MasterLabArtifact, id);
    // Unknown ids are skipped, so the layout below goes by the views made and not by the record's
    // count.
    if (!artifact) continue;
    const Handle<ArtifactInfoInBattle> view = Instantiate(artiInfoTemplate, artifactGrid);
    view->grid = artifactGrid;  // its tooltip takes its side by the grid's columns
    view->Init(artifact, {0, 0, 0}, 1.0);
    view->GetNode()->SetActive(true);
    view->moveRoot->SetLocalPosition({0, 0, 0});
    view->moveRoot->SetLocalScale({1, 1, 1});
    if (view->boxCollider) view->boxCollider->SetEnabled(true);
    view->noMoveRoot->SetActive(true);
    createdArtifact.Add(view);
  }
  // This needs the final count, so it waits for the loop to end. It also has to come before the
  // tooltips and Reposition, which depend on the columns and cell sizes it sets.
  UpdateItemSize();
  for (int i = 0; i < createdArtifact.Count(); ++i) createdArtifact[i]->UpdateTooltipPos(i, createdArtifact.Count());
  artifactGrid->Reposition();
}

void SocialMastersLabClearDetails::UpdateItemSize() {
  const ArtifactCells cells = ArtifactCellsFor(createdArtifact.Count());
  for (const Handle<ArtifactInfoInBattle>& view : createdArtifact)
    view->SetItemSize(cells.cell, cells.font, cells.scale);
  artifactGrid->cellWidth = static_cast<float>(cells.cell);
  artifactGrid->cellHeight = -static_cast<float>(cells.cell);
  artifactGrid->maxPerLine = cells.perLine;
}

void SocialMastersLabClearDetails::OnReplay() {
  if (!record || !record->Seed) return;
  // This screen is the listener, which is how OnMessage hears of the battle opening and closing;
  // the loading messages go to `father`, with this screen as their sender.
  ReplayFromFeed(GameMaster::GenerateBattleStatus(record->Seed), New<GMLab>(), record->Actions, socialPost->Nickname(),
                 this, father, this, replayBtn);
}

void SocialMastersLabClearDetails::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  ScenePopupController::OnMessage(sender, msg, param);
  // "Battle2" is the scene that ReplayFromFeed loads. Its Opened message hides this screen and its
  // Closed message brings it back; messages from other pop-ups, the replay controls among them,
  // leave it as it is.
  if ((msg == Opened || msg == Closed) && sender && sender->GetName() == "Battle2") GetNode()->SetActive(msg == Closed);
}
