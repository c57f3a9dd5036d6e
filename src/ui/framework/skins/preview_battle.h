#pragma once

#include "base/base.h"

class ScenePopupController;
struct BattleSnapShot;
struct UserInfo;

// A practice battle that the server never sees: the starting heroes against one monster that does not fall, under the
// previewed UI skin and card back. Its end or a quit only closes the battle screen.
struct PreviewBattle {
  std::string mode;  // "SkinPreview", "SkinSetPreview" or "CardBackPreview"
  int modeID = -1;
  int skinID = -1;
  int cardBackID = -1;  // -1: the deck's own
  int deckCardBackID = 0;
};

Ref<BattleSnapShot> PreviewBattleState(const UserInfo& user, const std::string& mode, int skinID, int cardBackID,
                                       int deckCardBackID, int seed);
void StartPreviewBattle(ScenePopupController& screen, const UserInfo& user, const PreviewBattle& preview);
