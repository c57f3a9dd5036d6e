#pragma once

#include "battle/model/message_type.h"
#include "platform/scene/handle.h"

class IEventListener;
struct GameMessage;

// Hears every message of the battle screen, before or after it is played.
class IGameMessageListener {
 public:
  virtual void ListenMessage(const Ref<GameMessage>& message) = 0;

 protected:
  ~IGameMessageListener() = default;
};

// What the battle screen's message loop keeps between two message trees: the messages still to play, the types held
// back, and who hears them.
struct GameViewQueue {
  List<Ref<GameMessage>> singlePlayMsgQueue;  // oldest first
  List<MessageType> blockedMessages;          // one entry per BlockMessage
  // The types that IsParallelizable never lets run side by side with others.
  List<MessageType> nonParallelizableType{MessageType::MakeCard,        MessageType::MakeCardFromMonster,
                                          MessageType::CloneCard,       MessageType::SummonByMonster,
                                          MessageType::Shuffle,         MessageType::MonsterSplit,
                                          MessageType::SummonMonster,   MessageType::MonsterStatChanged,
                                          MessageType::RepeatSkillReady};
  bool waitingForProcess = false;  // a message tree is being played
  List<int> activatedWaitSkillList;
  List<int> activatedWaitSkillList2;  // those of the tree being played
  List<Ref<IGameMessageListener>> preMessageListeners;
  List<Ref<IGameMessageListener>> messageListeners;
  List<Ref<IEventListener>> eventListeners;
};
