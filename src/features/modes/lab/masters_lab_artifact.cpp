/*
 * Shows the two artifacts on offer in a popup, turns the player's tap into a user action, and
 * plays out the result when the engine reports it. The tap changes nothing on screen by itself:
 * OnSelect sends an action through OnMessage to the board, and the buttons lock and the picture
 * flies to the bag in OnSelectArtifact, which a game message starts. A replay therefore follows
 * the same path without a tap. OnOpen must have stored the game master and the board before the
 * other methods run, since they read both.
 */
#include "features/modes/lab/masters_lab_artifact.h"

#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_user.h"
#include "battle/model/user_action.h"
#include "battle/rules/artifacts/artifact.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/artifact_panel.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/sound_manager.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "platform/physics/physics.h"
#include "platform/render/texture.h"
#include "platform/scene/spring.h"
#include "platform/scene/tween.h"
#include "platform/scene/tweener.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr Color kGreyed{0.67f, 0.67f, 0.67f, 1};
constexpr float kPanelOpensSeconds = 0.5f;
constexpr float kSpringStrength = 8;

// The bag's panel opens behind the offers without its own entrance; the entrance plays once the pop-up stands.
void HoldEntrance(const Handle<ArtifactInfoPanel>& panel, bool held) {
  // Either root may be missing, which gives a null tweener that the loop skips.
  const Handle<Tweener> button = panel->buttonRoot ? panel->buttonRoot->Get<ScaleTweener>() : nullptr;
  const Handle<Tweener> board = panel->innerBoard ? panel->innerBoard->Get<RotationTweener>() : nullptr;
  for (const Handle<Tweener>& tweener : {button, board}) {
    if (!tweener) continue;
    // Enabling comes before the replay, so a released tweener starts again from its beginning.
    tweener->SetEnabled(!held);
    if (!held) tweener->Replay();
  }
}

}  // namespace

void MastersLabArtifactInfo::Apply(const Ref<MasterLabArtifact>& artifact, const BattleUser& player,
                                   double comfortRatio) {
  // Two sources are asked: the history of artifact IDs and the artifacts held now, whose MasterID
  // is compared. A match in either one makes the artifact known and shows its effect in the tip.
  const bool isNew =
      !player.ArtifactHistory.Contains(artifact->ID) &&
      !player.Artifacts.Any([&](const Ref<Artifact>& held) { return held && held->MasterID == artifact->ID; });
  artiName->SetText(artifact->GetName());
  // A new artifact keeps its effect to itself until it is taken.
  tooltip->TOOLTIP_STRING =
      artifact->GetName() + "\n[" + (isNew ? "AAAAAA" : "AADDFF") + "]" +
      (isNew ? ClientUtil::GetLocalStr("LABEL_LAB_FIRST_SHOWN_ITEM") : artifact->GetDesc(comfortRatio)) + "[-]";
  ClientUtil::LoadTexture("Artifact/" + artifact->Img, img);
  button->SetInteractable(true);
}

void MastersLabArtifactInfo::DisableButton() {
  button->SetInteractable(false);
  tooltip->SetEnabled(false);
  // The box is looked up at the first call and kept. A tip without one is fine, as the result is
  // tested again before use.
  if (!tooltipCollider) tooltipCollider = tooltip->Get<BoxCollider>();
  if (tooltipCollider) tooltipCollider->SetEnabled(false);
}

// The template is inactive, as the popup's OnCreate hides it, so the copy has to be switched on.
// Its position is zeroed to centre it on the picture's own origin.
void MastersLabArtifactInfo::AddEffect(const Handle<Node>& effectTemplate) {
  const Handle<Node> effect = Instantiate(effectTemplate, img->GetNode());
  effect->SetLocalPosition({0, 0, 0});
  effect->SetActive(true);
}

void MastersLabArtifactInfo::DisableImage() {
  background->SetColor(kGreyed);
  artiName->SetColor(kGreyed);
  img->SetColor(kGreyed);
}

void MastersLabArtifactPopup::OnCreate() {
  artifactTemplate->SetActive(false);
  for (const Handle<Node>& effect : effTemplates) effect->SetActive(false);
}

// An unknown name or an index outside the offers is ignored.
void MastersLabArtifactPopup::AddEffect(int index, const std::string& effectName) {
  const Handle<Node> effect = effTemplates.Find([&](const Handle<Node>& node) { return node->Name() == effectName; });
  if (effect && artifactInfo.HasIndex(index)) artifactInfo[index]->AddEffect(effect);
}

std::optional<Routine> MastersLabArtifactPopup::Handlers(const std::string& type, const Ref<GameMessage>& message) {
  static const HandlerTable<MastersLabArtifactPopup> table{
      {"OnSelectArtifact", &MastersLabArtifactPopup::OnSelectArtifact},
      {"UpdateSwapChance", &MastersLabArtifactPopup::UpdateSwapChance},
  };
  return Run(*this, table, type, message);
}

void MastersLabArtifactPopup::OnOpen(const Ref<GameMaster>& master, const Handle<BattleBoard>& view,
                                     const Ref<InGamePopupBox>& info) {
  // Both are stored before Apply runs, because Apply reads the battle status through gm.
  gm = master;
  gv = view;
  InGamePopupView::OnOpen(master, view, info);
  SetActive(true);
  Apply(info);
  const Handle<GameView> battle = gv.As<GameView>();
  const Handle<ArtifactInfoPanel> panel = battle ? battle->artifactPanel : nullptr;
  if (!panel) return;
  panel->Open(this);
  panel->SetColliderEnable(false);
  HoldEntrance(panel, true);
  // Stopping comes after Open, so that whatever the panel has started or scheduled by then is
  // dropped. The delayed call below then shows the artifacts and releases the entrance after 0.5
  // seconds.
  panel->StopAllRoutines();
  panel->CancelCalls();
  After(kPanelOpensSeconds, [panel] {
    // The panel may be gone by the time the delay ends, so the handle is tested again.
    if (!panel) return;
    panel->ShowArtifacts();
    HoldEntrance(panel, false);
  });
}

void MastersLabArtifactPopup::Apply(const Ref<InGamePopupBox>& info) {
  // Box data of another type leaves data null, and OnMessage then sends no action.
  data = info ? info.Cast<IGPB_MastersLabArtifact>() : nullptr;
  InGamePopupView::Apply(info);
  // Both offers are filled or neither is, so a layout with fewer than two slots stays untouched.
  if (!data || !data->data || artifactInfo.Count() < 2) return;
  const BattleSnapShot& state = *gm->battleStatus;
  artifactInfo[0]->Apply(data->data->artifact1, *state.User, state.ComfortRatio);
  artifactInfo[1]->Apply(data->data->artifact2, *state.User, state.ComfortRatio);
}

// The index is 0 or 1 and travels in Param3. The action goes through this popup's own OnMessage,
// which adds the popup's ID in Param2. During a replay a tap does nothing, since the recorded
// action makes the choice.
void MastersLabArtifactPopup::OnSelect(int index) {
  if (gm->Replaying) return;
  const auto act = New<UserAction>("Select");
  act->Param3 = index;
  OnMessage(nullptr, EPopupMsg::UserAction, {Value(Ref<Object>(act))});
}

void MastersLabArtifactPopup::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  if (msg == EPopupMsg::UserAction) {
    const Ref<UserAction> act = param.GetOr(0).As<Ref<Object>>().Cast<UserAction>();
    if (act && data && gv) {
      act->Param2 = data->ID;
      gv->SendUserAction(act);
    }
    // User actions end here even when nothing was sent; other messages go on to the base class.
    return;
  }
  InGamePopupView::OnMessage(sender, msg, param);
}

// Param1 is the artifact's ID in the master table and Param2 the index of the chosen offer. The
// buttons lock before the first wait, so no second tap gets in while the animation runs.
Routine MastersLabArtifactPopup::OnSelectArtifact(Ref<GameMessage> message) {
  const Ref<MasterLabArtifact> artifact = MasterTable::Instance().MasterLabArtifact.GetOr(message->Param1);
  const int chosen = message->Param2;
  if (artifact && !artifact->Sound.empty()) SoundManager::Instance()->PlaySfx("Sound/" + artifact->Sound);
  for (int index = 0; index < artifactInfo.Count(); ++index) {
    artifactInfo[index]->DisableButton();
    if (index != chosen) artifactInfo[index]->DisableImage();
  }
  for (const Handle<Widget>& widget : forHide) Tween::Alpha(widget, 0, 0.5f);
  // With an unknown artifact or index the offers are already locked and faded; just the flight and
  // the toast are skipped.
  if (!artifact || !artifactInfo.HasIndex(chosen)) co_return;

  const Handle<Picture> chosenPicture = artifactInfo[chosen]->img;
  const Handle<Node> flying = Instantiate(artifactTemplate, GetNode());
  // The copy hangs under the popup and not under the offer, so the position is carried over in
  // world space.
  flying->SetWorldPosition(chosenPicture->GetNode()->WorldPosition());
  flying->SetActive(true);
  const Handle<Picture> picture = flying->GetInChildren<Picture>();
  if (picture) {
    ClientUtil::LoadTexture("Artifact/" + artifact->Img, picture);
    picture->SetSize(chosenPicture->Size());
  }
  // The two waits, 0.35 and 0.15 seconds, add up to the 0.5 seconds of the fade above, so the
  // flight starts when the hidden widgets are gone. The panel is asked to close in between.
  co_await Seconds(0.35f);
  const Handle<GameView> view = gv.As<GameView>();
  if (view && view->artifactPanel) view->artifactPanel->ReqClose();
  co_await Seconds(0.15f);
  if (view && view->artifactBagBtn) {
    if (picture) Tween::Scale(picture, 0.5f, 0.5f).Eased(Ease::OutSine).Delay(0.1f);
    // The flag is shared because the spring's callback sets it while the wait below reads it.
    const auto arrived = std::make_shared<bool>(false);
    Spring::MoveWorld(flying, view->artifactBagBtn->WorldPosition(), kSpringStrength, [arrived, flying] {
      *arrived = true;
      Destroy(flying);
    });
    // Testing the handle too ends the wait if the flying copy is destroyed before it arrives; the
    // flag alone would then never turn true.
    co_await Until([arrived, flying] { return *arrived || !flying; });
  } else {
    Destroy(flying);
  }
  // For a new artifact this is where the player first reads the effect that the tip held back.
  Send(EPopupMsg::RequireToastMsg, {artifact->GetDesc(gm->battleStatus->ComfortRatio), 40.0, 2.5});
  co_await Seconds(0.2f);
}

// The swap chance is drawn by the user info viewer, so the message is just passed on. The routine
// has no wait and ends at once.
Routine MastersLabArtifactPopup::UpdateSwapChance(Ref<GameMessage> message) {
  if (gv) {
    if (const Handle<UserInfoViewer> status = gv->GetUserInfo()) status->OnManaballFin(message);
  }
  co_return;
}
