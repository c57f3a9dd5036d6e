#pragma once

#include "ui/framework/scene_popup_controller.h"

class CardViewerSimple;
class FriendViewer;
class Label;
struct UserBase;
struct UserInfo;

// "AskFriendBox": after a battle with a helper who is no friend yet, the offer to send them a friend request.
class AskFriendBox : public ScenePopupController {
 public:
  std::string friendObjId;
  Handle<CardViewerSimple> cardTemplate;
  Handle<FriendViewer> friendViewer;
  Handle<Label> friendName;
  Ref<UserInfo> user;

  void Init(const Ref<UserInfo>& player, const Ref<UserBase>& helper);
  void OnYes();
  void OnNo() { Close(); }
};

// The offer to take a resting helper again, for 1 cash or an advert.
class FriendReuseWindow : public Component {
 public:
  Handle<Label> text;
  std::string friendID;
  Handle<Node> adBtn;       // [optional]
  Handle<Node> adBtnBlock;  // [optional]

  void Show(const std::string& id, const std::string& nickname);
  void OnReuseCash();
  void OnReuseAd() {}
  void OnReuseAdFin();
  void OnReuseFriend(bool success, Dict& reply);  // a refusal is told, a helper taken again closes it
};
