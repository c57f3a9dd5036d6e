#include "battle/model/card_info.h"
#include "core/forbidden_words.h"
#include "data/master/master_table.h"
#include "server/calls/cloud_call.h"
#include "server/calls/wallet.h"

namespace {

constexpr size_t kLongestDeckName = 20;

}  // namespace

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

// An empty name gives the deck its default one back.
CLOUD_FUNCTION(SaveCardDeckName) {
  const auto& decks = call.user()->BattleSetting;
  const Ref<BattleSetting> deck = decks[call.params.Index("BattleSettingIndex", decks.Count())];
  const std::string name = call.params.Text("CardDeckName");
  call.Require(Text::ToCodePoints(name).size() <= kLongestDeckName, "DECK_NAME_TOO_LONG");
  call.Require(!ClientUtil::ContainsForbiddenWord(name, ClientUtil::ForbiddenWordType::Name), "DECK_NAME_FORBIDDEN");
  deck->CardDeckName = name;
}
