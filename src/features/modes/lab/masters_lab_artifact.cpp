#include "features/modes/lab/masters_lab_artifact.h"

#include "battle/engine/game_master.h"
#include "battle/engine/in_game_popup_box.h"
#include "battle/model/battle_model.h"
#include "battle/model/battle_user.h"
#include "battle/model/user_action.h"
#include "battle/rules/artifacts/artifact.h"
#include "battle/view/scene/game_view.h"
#include "battle/view/widgets/user_info_viewer.h"
#include "core/services/sound_manager.h"
#include "data/master/master_artifact.h"
#include "data/master/master_table.h"
#include "platform/render/texture.h"
#include "platform/scene/tween.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/rewards/tooltip.h"
#include "ui/framework/screen.h"

namespace {

constexpr Color kGreyed{0.67f, 0.67f, 0.67f, 1};

}  // namespace

void MastersLabArtifactInfo::Apply(const Ref<MasterLabArtifact>& artifact, const BattleUser& player,
                                   double comfortRatio) {
  const bool isNew =
      !player.ArtifactHistory.Contains(artifact->ID) &&
      !player.Artifacts.Any([&](const Ref<Artifact>& held) { return held && held->MasterID == artifact->ID; });
  artiName->SetText(artifact->GetName());
  // A new artifact keeps its effect to itself until it is taken.
  tooltip->TOOLTIP_STRING =
      artifact->GetName() + "\n[" + (isNew ? "AAAAAA" : "AADDFF") + "]" +
      (isNew ? ClientUtil::GetLocalStr("LABEL_LAB_FIRST_SHOWN_ITEM") : artifact->GetDesc(comfortRatio)) + "[-]";
  img->SetTexture(Texture::Load("Artifact/" + artifact->Img));
  button->SetInteractable(true);
}

void MastersLabArtifactInfo::DisableButton() {
  button->SetInteractable(false);
  tooltip->SetEnabled(false);
}

void MastersLabArtifactInfo::DisableImage() {
  background->SetColor(kGreyed);
  artiName->SetColor(kGreyed);
  img->SetColor(kGreyed);
}

void MastersLabArtifactPopup::OnCreate() { artifactTemplate->SetActive(false); }

std::optional<Routine> MastersLabArtifactPopup::Handlers(const std::string& type, const Ref<GameMessage>& message) {
  static const HandlerTable<MastersLabArtifactPopup> table{
      {"OnSelectArtifact", &MastersLabArtifactPopup::OnSelectArtifact},
      {"UpdateSwapChance", &MastersLabArtifactPopup::UpdateSwapChance},
  };
  return Run(*this, table, type, message);
}

void MastersLabArtifactPopup::OnOpen(const Ref<GameMaster>& master, const Handle<BattleBoard>& view,
                                     const Ref<InGamePopupBox>& info) {
  gm = master;
  gv = view;
  InGamePopupView::OnOpen(master, view, info);
  SetActive(true);
  Apply(info);
}

void MastersLabArtifactPopup::Apply(const Ref<InGamePopupBox>& info) {
  data = info ? info.Cast<IGPB_MastersLabArtifact>() : nullptr;
  InGamePopupView::Apply(info);
  if (!data || !data->data || artifactInfo.Count() < 2) return;
  const BattleSnapShot& state = *gm->battleStatus;
  artifactInfo[0]->Apply(data->data->artifact1, *state.User, state.ComfortRatio);
  artifactInfo[1]->Apply(data->data->artifact2, *state.User, state.ComfortRatio);
}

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
    return;
  }
  InGamePopupView::OnMessage(sender, msg, param);
}

Routine MastersLabArtifactPopup::OnSelectArtifact(Ref<GameMessage> message) {
  const Ref<MasterLabArtifact> artifact = MasterTable::Instance().MasterLabArtifact.GetOr(message->Param1);
  const int chosen = message->Param2;
  if (artifact && !artifact->Sound.empty()) SoundManager::Instance()->PlaySfx("Sound/" + artifact->Sound);
  for (int index = 0; index < artifactInfo.Count(); ++index) {
    artifactInfo[index]->DisableButton();
    if (index != chosen) artifactInfo[index]->DisableImage();
  }
  for (const Handle<Widget>& widget : forHide) Tween::Alpha(widget, 0, 0.5f);
  if (!artifact || !artifactInfo.HasIndex(chosen)) co_return;

  const Handle<Node> flying = Instantiate(artifactTemplate, GetNode());
  flying->SetWorldPosition(artifactInfo[chosen]->img->GetNode()->WorldPosition());
  flying->SetActive(true);
  if (const Handle<Picture> picture = flying->GetInChildren<Picture>()) {
    picture->SetTexture(Texture::Load("Artifact/" + artifact->Img));
  }
  co_await Seconds(0.5f);
  const Handle<GameView> view = gv.As<GameView>();
  if (view && view->artifactBagBtn) {
    Tween::Scale(flying, 0.5f, 0.5f).Eased(Ease::OutSine).Delay(0.1f);
    co_await Tween::MoveWorld(flying, view->artifactBagBtn->WorldPosition(), 0.5f).Eased(Ease::OutSine);
  }
  Destroy(flying);
  Send(EPopupMsg::RequireToastMsg, {artifact->GetDesc(gm->battleStatus->ComfortRatio), 40.0, 2.5});
  co_await Seconds(0.2f);
}

Routine MastersLabArtifactPopup::UpdateSwapChance(Ref<GameMessage> message) {
  if (gv) {
    if (const Handle<UserInfoViewer> status = gv->GetUserInfo()) status->OnManaballFin(message);
  }
  co_return;
}
