// A hero's figures after a growth reply, on the real hub: the hub counts the deck afresh as it spreads the new player
// data, and that count clears the family share of every hero outside the deck.
#include "app/hub/hub_fixture.h"
#include "base/json.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/player/user_info.h"
#include "features/cards/card_menu/card_panels.h"
#include "features/cards/growth/card_bt_menu.h"
#include "platform/widgets/label.h"

// The breakthrough screen of a hero outside the deck: after the server's answer and the hub's count, the back key
// closes the panel onto the details, whose rows read the hero as they did before, its family's share with it.
TEST_F(HubTest, TheBreakthroughsDetailsKeepTheFamilysShareAfterTheHubHasCountedTheDeck) {
  const auto owned = [&](int id, int level) {
    const auto card = New<CardInfo>();
    card->ID = id;
    card->MasterCardID = 27;  // a fire knight of tier 2, of no deck's
    card->objectId = Format("card{0}", id);
    card->Level = level;
    card->UpdateBasicInfo();
    user->allCards.Add(card);
    return card;
  };
  const Ref<CardInfo> hero = owned(700, 10);
  owned(701, 5);
  hero->HeroPiece = 100;
  hero->CalcTeamBonus(user);
  ASSERT_GT(hero->cardStat->teamBonus[0], 0) << "a hero with a share to keep";
  Handle<CardBTMenu> bt;
  ClientUtil::LoadScene<CardBTMenu>(
      "CardBTMenu",
      [&](Handle<CardBTMenu> s) {
        bt = s;
        s->Open(user, hero, 0, {});
      },
      hub);
  engine->StepFor(1);
  ASSERT_TRUE(bt);
  const auto rows = [&] {
    List<std::string> texts;
    for (const auto& row : bt->infoBox->cardDetailStat) texts.Add(row->baseStat->GetText());
    return Text::Join(texts, " ");
  };
  const std::string before = rows();
  bt->ShowBreakThrowUpgrade();
  engine->StepFor(0.5f);
  offline.calls.Clear();
  bt->BreakThrow();
  engine->StepFor(0.2f);
  const int at = offline.calls.FindIndex([](const auto& call) { return call.function == "BreakThrough"; });
  ASSERT_GE(at, 0);
  const Ref<CardInfo> broken = Util::DeepCopy(hero);
  broken->BTLevel = 1;
  broken->ResetStat();  // the server's record counts no share
  const CloudCallback answer = offline.calls[at].finish;
  answer({.reply = {{"ErrNo", "0"}, {"UserCardInfo", ParseJson(ToJson(Value(broken)))}}});
  engine->StepFor(3);
  bt->ReqClose();
  engine->StepFor(1);
  ASSERT_FALSE(bt->breakThrowUpgrading);
  EXPECT_EQ(rows(), before);
  Shot("breakthrough-details-after-the-hubs-count");
}
