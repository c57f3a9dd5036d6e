/*
 * Sends a card's growth requests to the server and brings the player's cards in line with the
 * answer. The request functions differ only in the function name and the parameters they pack;
 * each ends in Send, which stores a returned card in the user and then goes through CatchUp. The
 * caller's callback therefore runs last, once the card has been replaced or, after a CARD_CHANGED
 * refusal, once the fetch has been answered.
 */
#include "features/cards/growth/card_growth_calls.h"

#include "battle/model/card_info.h"
#include "core/local_text.h"
#include "core/record_copy.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"

namespace CardGrowthCalls {

namespace {

// A success whose reply holds no UserCardInfo also leaves `updated` null, so a caller that tests
// only `updated` treats it like a refusal.
void Send(const Ref<UserInfo>& user, const std::string& function, const Dict& parameters, Done done) {
  user->CallCloudFunction(function, parameters, [user, done = std::move(done)](const CloudResult& result) {
    Ref<CardInfo> updated;
    if (result.Succeeded() && result.reply.Contains("UserCardInfo")) {
      updated = Util::RecordFrom<CardInfo>(result.reply["UserCardInfo"]);
      user->ApplyUpdatedCard(updated);
    }
    // The result is captured by copy, since the callback may have to wait for a second server call
    // and the reference would not outlive this one.
    CatchUp(user, result.ErrNo(), [result, updated, done] {
      if (done) done(result, updated);
    });
  });
}

Dict Fed(const Ref<CardInfo>& card, const List<int>& useCount) {
  return {{"UserCardID", card->ID}, {"CardObjectID", card->objectId}, {"UseCount", Value(useCount)}};
}

}  // namespace

// A failed fetch still runs `then`, with the cards left as they were, so the caller is not left
// waiting.
void CatchUp(const Ref<UserInfo>& user, const std::string& errorKey, std::function<void()> then) {
  if (errorKey != "CARD_CHANGED") return then();
  user->CallCloudFunction("FetchUserInfo", {}, [user, then = std::move(then)](const CloudResult& state) {
    if (state.Succeeded() && state.reply.Contains("MyCards")) {
      for (const Value& card : state.reply["MyCards"].AsList())
        user->ApplyUpdatedCard(Util::RecordFrom<CardInfo>(card));
    }
    then();
  });
}

void Enchant(const Ref<UserInfo>& user, const Ref<CardInfo>& card, const List<int>& useCount, Done done) {
  Dict parameters = Fed(card, useCount);
  parameters.Set("IsTr", card->IsTr);
  parameters.Set("Exp", card->exp());
  Send(user, "Enchant", parameters, std::move(done));
}

void FeedBreakthrough(const Ref<UserInfo>& user, const Ref<CardInfo>& card, const List<int>& useCount, Done done) {
  Dict parameters = Fed(card, useCount);
  parameters.Set("BTExp", card->btExp());
  Send(user, "BreakThroughAddLevelUP", parameters, std::move(done));
}

void BreakThrough(const Ref<UserInfo>& user, const Ref<CardInfo>& card, Done done) {
  // The level sent is the one the card has now, not the one being bought.
  Send(user, "BreakThrough", {{"UserCardID", card->ID}, {"BTLevel", card->BTLevel}}, std::move(done));
}

void UpgradeCost(const Ref<UserInfo>& user, const Ref<CardInfo>& card, Done done) {
  Send(user, "BreakThroughDecCostUP", {{"UserCardID", card->ID}, {"BTDecCost", card->BTDecCost}}, std::move(done));
}

void UpgradeSkill(const Ref<UserInfo>& user, const Ref<CardInfo>& card, int skillIdx, Done done) {
  const int level = skillIdx == 0 ? card->BTSkill1Lv : card->BTSkill2Lv;
  Send(user, "BreakThroughSkillUp", {{"UserCardID", card->ID}, {"SkillIdx", skillIdx}, {"BTSkillLv", level}},
       std::move(done));
}

void UnlockTrSkillSlot(const Ref<UserInfo>& user, const Ref<CardInfo>& card, Done done) {
  Send(user, "UnlockTrSkillSlot", {{"CardID", card->ID}, {"SlotIdx", card->NextLockedTrSlot()}}, std::move(done));
}

}  // namespace CardGrowthCalls
