#pragma once

#include "base/base.h"
#include "data/player/refusal_text.h"

struct CardInfo;
struct UserInfo;

// The server's growth calls as the card menu and the breakthrough screen send them. Each names the card's state as
// the player saw it, and the server refuses a card that has moved on since ("CARD_CHANGED"): the player's state is then
// fetched again before `done` hears of the refusal. On success the player's
// card is replaced by the one that the server answered with, which `done` gets too; on a refusal the card stays and
// `done` gets none.
namespace CardGrowthCalls {

using Done = std::function<void(const CloudResult& result, const Ref<CardInfo>& updated)>;

void Enchant(const Ref<UserInfo>& user, const Ref<CardInfo>& card, const List<int>& useCount, Done done);
void FeedBreakthrough(const Ref<UserInfo>& user, const Ref<CardInfo>& card, const List<int>& useCount, Done done);
void BreakThrough(const Ref<UserInfo>& user, const Ref<CardInfo>& card, Done done);
void UpgradeCost(const Ref<UserInfo>& user, const Ref<CardInfo>& card, Done done);
void UpgradeSkill(const Ref<UserInfo>& user, const Ref<CardInfo>& card, int skillIdx, Done done);  // 0 or 1
void UnlockTrSkillSlot(const Ref<UserInfo>& user, const Ref<CardInfo>& card, Done done);

// After a refusal of "CARD_CHANGED" the player's cards come again before `then` runs, so that the screen can show the
// card as it is and its next press names it so: the card moved on without the game, by an earlier press whose answer
// was lost, say. Any other error key runs `then` at once.
void CatchUp(const Ref<UserInfo>& user, const std::string& errorKey, std::function<void()> then);

using ::RefusalText;  // the shared wording of refusals, shortages named by their item

}  // namespace CardGrowthCalls
