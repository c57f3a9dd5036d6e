#include "battle/model/card_info.h"
#include "data/master/master_table.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

CLOUD_FUNCTION(CardSkillEnchant) {
  const Ref<CardInfo> card = call.OwnedCard("UserCardID");
  const int index = call.params.Index("SkillIndex", CardInfo::SKILL_COUNT + 1) - 1;
  if (index < 0) Parameters::Refuse("SkillIndex", "a skill's number, from 1");
  call.Require(card->IsSkillUpgradable(index), "SKILL_NOT_UPGRADABLE");
  int& level = *std::array{&card->SkillLevel1, &card->SkillLevel2, &card->SkillLevel3}[index];
  Charge(call, "Gold",
         MasterTable::Instance().GetSkillEnchantPrice(level + card->GetSkillReqGrade(index), card->tier()));
  ++level;
}
