#include "app/live_game.h"
#include "battle/model/card_info.h"
#include "core/record_copy.h"
#include "data/player/player_host.h"
#include "data/player/user_info.h"
#include "features/cards/growth/card_growth_calls.h"
#include "platform/net/http_client.h"
#include "testing.h"

namespace {

// The growth calls of the card screens, sent by the game to a real server process.
class GrowthCalls : public LiveGameTest {
 protected:
  // Waits for the answer; gives the refusal, or "" when the server agreed and answered with a card.
  std::string Answered(const std::function<void(CardGrowthCalls::Done)>& send) {
    std::optional<std::string> outcome;
    send([&](const CloudResult& result, const Ref<CardInfo>& updated) {
      outcome = result.Succeeded() && updated ? "" : result.failed ? result.error : result.ErrNo();
    });
    driver->WaitUntil([&] { return outcome.has_value(); }, "the server's answer");
    return *outcome;
  }
  static Ref<CardInfo> Hero() { return Player()->allCards[0]; }
};

}  // namespace

TEST_F(GrowthCalls, AnEnchantReachesTheGameOnceEvenWhenItIsSentAgainAndLastsARestart) {
  FirstStart();
  Quit();
  SeedPlayer([](Dict& profile) { profile.Set("CardExp1", 10); });
  Launch();
  WaitForHub();
  const Ref<CardInfo> seen = Util::DeepCopy(Hero());
  const int exp = seen->exp();

  // The answer of the first press is lost on its way back: the game hears of a failure and holds the card as it was.
  int enchants = 0;
  Http::SetAnswerLoss(
      [&enchants](const HttpRequest& request) { return request.url.ends_with("/Enchant") && enchants++ == 0; });
  EXPECT_NE(Answered([&](auto done) { CardGrowthCalls::Enchant(Player(), seen, {4, 0, 0, 0}, done); }), "");
  EXPECT_EQ(Hero()->exp(), exp);
  // The player presses again on the card as the screen shows it: the server refuses the card that moved on, and the
  // game catches up with it, charged once.
  EXPECT_EQ(Answered([&](auto done) { CardGrowthCalls::Enchant(Player(), seen, {4, 0, 0, 0}, done); }), "CARD_CHANGED");
  Http::SetAnswerLoss({});
  EXPECT_EQ(enchants, 2) << "one lost answer, one heard";
  EXPECT_EQ(Hero()->exp(), exp + 200);
  EXPECT_GT(Hero()->level(), seen->level());
  EXPECT_EQ(Player()->GetCurrency("CardExp1"), 6);
  EXPECT_EQ(Answered([&](auto done) { CardGrowthCalls::Enchant(Player(), Hero(), {7, 0, 0, 0}, done); }),
            "SHORTAGE_CARDEXP1");
  EXPECT_EQ(Answered([&](auto done) { CardGrowthCalls::BreakThrough(Player(), Hero(), done); }), "NotEnough_HeroPiece");

  Launch();
  WaitForHub();
  EXPECT_EQ(Hero()->exp(), exp + 200);
  EXPECT_EQ(Player()->GetCurrency("CardExp1"), 6);
}
