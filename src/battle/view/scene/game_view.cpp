#include "battle/view/scene/game_view.h"

#include "battle/engine/game_master.h"
#include "battle/model/game_message.h"
#include "core/services/sound_manager.h"

GameView::GameView()
    : nonParallelizableType{MessageType::MakeCard,        MessageType::MakeCardFromMonster,
                            MessageType::CloneCard,       MessageType::SummonByMonster,
                            MessageType::Shuffle,         MessageType::MonsterSplit,
                            MessageType::SummonMonster,   MessageType::MonsterStatChanged,
                            MessageType::RepeatSkillReady} {}

GameView::~GameView() = default;

void GameView::PlaySound(const std::string& field) {
  const Ref<AudioClip> clip = field == "soundCardPick"   ? soundCardPick
                              : field == "soundCardDrop" ? soundCardDrop
                              : field == "soundField"    ? soundField
                                                         : nullptr;
  if (const Handle<SoundManager> sound = SoundManager::Instance()) sound->PlaySfx(clip);
}
