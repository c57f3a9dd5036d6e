#pragma once

#include <string>

#include "battle/model/game_message.h"
#include "battle/view/scene/game_view.h"

// A listener on the battle screen's message loop: notes each message it hears as "side Type" and its first number,
// `side` telling apart ears that listen before and after a message is played.
struct Ear : Object, IGameMessageListener {  // [no-reflect]
  std::string side;
  List<std::string>* heard = nullptr;

  void ListenMessage(const Ref<GameMessage>& message) override {
    heard->Add(side + " " + EnumName(message->Type) + ToText(message->Param1));
  }
};
