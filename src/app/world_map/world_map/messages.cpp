/*
 * Receives what the screens report, reacts to it on the map and then hands the message to
 * `father`. The one exception is an ambience message that stops the sound, which ends here.
 * Messages of the map's own go out through SendToFather, without a sender.
 */
#include "app/world_map/npcs/world_map_npc.h"
#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "core/services/sfx_players.h"
#include "platform/audio/audio_clip.h"

void WorldMap::OnMessage(const Ref<IPopup>& sender, EPopupMsg msg, const List<Value>& param) {
  const std::string senderName = sender ? sender->GetName() : "";
  switch (msg) {
    case EPopupMsg::UserInfoUpdated:
      // The NPCs are chosen anew first, since the loop below refreshes the boxes of those that are
      // active afterwards.
      UpdateNPC(user);
      UpdateWorldMapProgress(user);
      UpdateGameModTokens();
      for (const Handle<WorldMapNPC>& npc : dicNpcs.Values()) {
        if (npc->IsActive()) npc->UpdateFuncBox();
      }
      break;
    case EPopupMsg::Opened:
      if (senderName == "OutpostList") OnOutpostListOpened();
      break;
    // The sender is tested for null first: with no menu open the locked handle is null too, and a
    // message without a sender would pass for the menu's closing.
    case EPopupMsg::Closed:
      // A chapter opened from its list goes back by the list's way; one that a shortcut opened, by the menu's own.
      if (sender && sender == _loadedGameStartPopup.Lock())
        ReturnFromMenu(senderName == "Outpost" && menuUnderChapterList);
      if (senderName == "OutpostList") OnOutpostListClosed();
      break;
    // The hub's link is told in addition to the forwarding at the end.
    case EPopupMsg::CardListUpdated: hubLink.tellHome(sender, msg, param); break;
    case EPopupMsg::ChapterCleared: ShowUnlock(param[0].As<int>()); break;
    case EPopupMsg::NewUserInfoReceived: UpdateNPC(user); break;
    case EPopupMsg::PlayAmbientSound:
      // A missing or empty name means stop, and the return then skips the forwarding.
      if (!PlayAmbience(param.GetOr(0).IsNone() ? "" : param[0].AsText())) return;
      break;
    case EPopupMsg::UpdateGBNotiData:
      // The guild's token is the guild's; it is reached by name.
      if (const Handle<GameContentToken> token = FindToken(GameModType::GuildHome))
        token->GetNode()->CallByName("UpdateGuildBattleNotiData", {param.GetOr(0, -1).To<int>()});
      break;
    case EPopupMsg::SelectWorldMapToken: SelectWorldMapToken(param[0].AsText(), param.GetOr(1, -1).As<int>()); break;
    case EPopupMsg::HideTargetNpc:
      if (targetNpc) targetNpc->SetActive(!param[0].As<bool>());
      break;
    case EPopupMsg::ShowWorldMapTokenFocuse:
    case EPopupMsg::HideWorldMapTokenFocuse:
      if (tokenFocused) tokenFocused->SetActive(msg == EPopupMsg::ShowWorldMapTokenFocuse);
      break;
    case EPopupMsg::HoldUpdateGameModTokens: holdUpdateGameModTokens = true; break;
    // The parameters are offset, distance, time and an optional callback; the pitch comes from the
    // current drag setting.
    case EPopupMsg::MoveWorldMapCamera:
      MoveCamera(param[0].As<float>(), CameraSetting()->camAngle, param[1].As<float>(), param[2].As<float>(),
                 param.GetOr(3).IsNone() ? Callback() : param[3].As<Callback>());
      break;
    case EPopupMsg::UpdateWorldMapEnv: UpdateWorldMapEnv(); break;
    case EPopupMsg::ChangeGameTokenFocusLayer:
      // Too few parameters skip the change of layer, but the message is still passed on.
      if (param.Count() < 2) break;
      if (const auto token = FindToken(param[0].ToString())) token->ChangeFocusedLayer(param[1].ToString());
      break;
    default: break;
  }
  if (father) father->OnMessage(sender, msg, param);
}

void WorldMap::StackingRequest(const Ref<IPopup>& popup, const Ref<RequestData>& req) {
  if (father) father->StackingRequest(popup, req);
}

void WorldMap::SendToFather(EPopupMsg msg, const List<Value>& param) {
  if (father) father->OnMessage(nullptr, msg, param);
}

// An empty name stops the sound and drops the clip, which is how LeaveMenu ends a menu's ambience.
// A name that loads no clip leaves the present sound playing and still returns true.
bool WorldMap::PlayAmbience(const std::string& clipName) {
  if (clipName.empty()) {
    ambientSound->Stop();
    ambientSound->clip = nullptr;
    return false;
  }
  if (const Ref<AudioClip> clip = AudioClip::Load(clipName)) ambientSound->SetClip(clip);
  return true;
}
