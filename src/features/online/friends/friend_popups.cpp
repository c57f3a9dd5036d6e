/*
 * Runs two small dialogs about helpers: one sends a friend request, the other asks the server for
 * a resting helper again, for cash or an advert. In the second, both ways of paying end in
 * OnReuseFriend.
 */
#include "features/online/friends/friend_popups.h"

#include "data/client/game_server_client.h"
#include "data/player/refusal_text.h"
#include "data/player/user_info.h"
#include "features/online/friends/friend_selector.h"
#include "ui/framework/screen.h"

void AskFriendBox::Init(const Ref<UserInfo>& player, const Ref<UserBase>& helper) {
  user = player;
  friendObjId = helper->objectId;
  friendViewer->ApplyUserInfo(user, helper, cardTemplate, false);
  // The box's one line names the helper by level and name, and asks what Yes will do with them.
  const std::string helperName = ClientUtil::GetLocalStr("CODE_LV", false, helper->Level) + " " + helper->GetNickname();
  friendName->SetText(ClientUtil::GetLocalStr("ASK_FRIEND_QUESTION", false, helperName));
}

void AskFriendBox::OnYes() {
  // The box closes without waiting for the answer, so the callback holds its father, and not the
  // box, to show the toast.
  const Ref<IPopupMsgListener> asker = father;
  user->CallCloudFunction("FriendRequest", {{"ObjId", friendObjId}}, [asker](const CloudResult& result) {
    if (!result.failed && asker)
      asker->OnMessage(nullptr, EPopupMsg::RequireToastMsg, {ClientUtil::GetLocalStr("FRIEND_REQ_SUCCESS")});
  });
  Close();
}

void FriendReuseWindow::Show(const std::string& id, const std::string& nickname) {
  SetActive(true);
  friendID = id;
  text->SetText(ClientUtil::GetLocalStr("WAIT_TO_USE_BOX_TEXT", false, nickname));
}

void FriendReuseWindow::OnReuseCash() {
  const Ref<UserInfo> user = AppServices::CurrentUser();
  const ShortagePrompt prompt{.listener = GetInParents<ScenePopupController>().Lock(), .offerCharging = true};
  // No request is sent when OnUsing refuses the 1 cash; the prompt names the enclosing popup as
  // its listener.
  if (!user || !user->OnUsing("Cash", 1, prompt)) return;
  GameServerClient::Instance().ReuseFriend(false, friendID, Bind(&FriendReuseWindow::OnReuseFriend));
}

void FriendReuseWindow::OnReuseAdFin() {
  GameServerClient::Instance().ReuseFriend(true, friendID, Bind(&FriendReuseWindow::OnReuseFriend));
}

void FriendReuseWindow::OnReuseFriend(bool success, Dict& reply) {
  // After a refusal the window stays open, so the player can try again or pay the other way.
  if (!success) return AppServices::Get().Toast(RefusalText(CloudResult{.reply = reply}));
  SetActive(false);
}
