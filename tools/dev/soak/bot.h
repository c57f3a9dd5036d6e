#pragma once

#include "dev/soak/scenario.h"

namespace Soak {

// A player who mostly attacks, and tries everything else now and then.
class Bot {
 public:
  explicit Bot(uint64_t seed) : dice_(seed) {}

  // Something that the screen could send now. The engine may still refuse it, for want of a swap chance, say.
  Ref<UserAction> NextMove(const Match& match);

  // Something from a damaged log or a hostile peer: an unknown verb, a wild index, another player's name.
  Ref<UserAction> Junk(const Match& match);

  // Asks what a screen asks between two moves: clones, previews of moves, descriptions.
  void Look(const Match& match);

  bool givesUp = true;     // may end a battle that it could play on
  bool resurrects = true;  // may accept the offer after a defeat

 private:
  Ref<UserAction> AnswerBox(const InGamePopupBox& box);
  Ref<UserAction> PlayCards(const GameMaster& engine);
  void Describe(const GameMaster& engine);

  Dice dice_;
};

}  // namespace Soak
