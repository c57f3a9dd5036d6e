#pragma once

#include "ui/framework/scene_popup_controller.h"

struct CloudResult;
struct GachaCardInfo;
struct UserInfo;

// What the screens that start a draw read of its answer, whichever reveal shows it.
namespace DrawAnswer {

// A list of the answer, or none where the answer has no such list.
List<Value> ListAt(const Dict& reply, const char* key);
// The heroes of a hero summon ("Cards"), in the order drawn, each with the reason that "Reason" gives it face down.
List<Ref<GachaCardInfo>> DrawnCards(const Ref<UserInfo>& player, const Dict& reply);
// A refused draw: the reveal opened for it closes, and over `screen` the player reads why while the hub's frame
// comes back.
void CloseRefused(ScenePopupController& screen, const Handle<ScenePopupController>& reveal,
                  const Handle<Node>& closeGroup, const CloudResult& result);

}  // namespace DrawAnswer
