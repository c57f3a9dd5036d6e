#include "battle/view/scene/game_view.h"

#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"

GameView::GameView()
    : nonParallelizableType{MessageType::MakeCard,        MessageType::MakeCardFromMonster,
                            MessageType::CloneCard,       MessageType::SummonByMonster,
                            MessageType::Shuffle,         MessageType::MonsterSplit,
                            MessageType::SummonMonster,   MessageType::MonsterStatChanged,
                            MessageType::RepeatSkillReady} {}

GameView::~GameView() = default;
