/*
 * Raises one skill of an owned card by one level and charges gold for it.
 */
#include "battle/model/card_info.h"
#include "data/master/master_table.h"
#include "server/calls/card_answers.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

CLOUD_FUNCTION(CardSkillEnchant) {
  const Ref<CardInfo> card = call.OwnedCard("UserCardID");
  // SkillIndex counts from 1: 1 becomes 0 and picks SkillLevel1, while 0 becomes -1 and is
  // refused.
  const int index = call.params.Index("SkillIndex", CardInfo::SKILL_COUNT + 1) - 1;
  if (index < 0) Parameters::Refuse("SkillIndex", "a skill's number, from 1");
  int& level = *std::array{&card->SkillLevel1, &card->SkillLevel2, &card->SkillLevel3}[index];
  // The level the player saw: a screen that is behind the card is refused.
  call.Require(!call.params.Has("SkillLevel") || call.params.Int("SkillLevel") == level, "CARD_CHANGED");
  call.Require(card->IsSkillUpgradable(index), "SKILL_NOT_UPGRADABLE");
  // The level refers into the card itself, so the price must be worked out before the increment.
  Charge(call, "Gold",
         MasterTable::Instance().GetSkillEnchantPrice(level + card->GetSkillReqGrade(index), card->tier()));
  ++level;
  call.reply.Set("UserCardInfo", CardValue(card));
}
