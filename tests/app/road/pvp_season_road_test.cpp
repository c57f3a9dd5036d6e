// The ranked seasons' turns: a new season after a played one, an unclaimed one paid through the mail, a settled one
// paid.
#include "app/road/pvp_road.h"

#include "app/world_map/tokens/game_content_token.h"
#include "app/world_map/world_map.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/general_reward.h"
#include "data/master/master_pvp.h"
#include "data/player/rank_records.h"
#include "data/player/user_info.h"
#include "data/player/user_mail.h"
#include "features/online/pvp/pvp_menu.h"
#include "features/online/pvp/pvp_popups.h"
#include "platform/scene/scene.h"
#include "platform/scene/tween.h"
#include "ui/framework/rewards/item_box.h"
#include "ui/widgets/ranks/rank_widgets.h"

namespace {

// A player who fought in the last season meets the new one: the last season's tier steps aside, and the tier the
// server begins the new record in takes the middle. The map's token stops calling the season new.
TEST_F(PvPRoad, APlayerOfTheLastSeasonSeesTheOldTierGiveWayToTheNewOne) {
  FirstStart();
  const int season = PvPPage::GetCurPvPSeason()->Season;
  ASSERT_GT(season, 0);
  SeedPlayer([season](Dict& profile) {
    profile.Set("LastPvPSeasonRecord", Dict{{"Season", season - 1},
                                            {"PvPPoint", 1890},
                                            {"Win", 4321},
                                            {"Lose", 1234},
                                            {"RewardTaken", true},
                                            {"Owner", Player()->objectId}});
  });
  Launch();
  WaitForHub();
  const Ref<MasterPvPRankTier> oldTier = Player()->LastPvPSeasonRecord->GetPvPTier();
  ASSERT_TRUE(oldTier);
  Tap("mapBtn");
  driver->Wait(2);
  const Handle<PvPToken> token = WorldMap::Instance->FindToken(GameModType::PvP).As<PvPToken>();
  ASSERT_TRUE(token && token->newSeasonNoti);
  EXPECT_TRUE(token->newSeasonNoti->IsActive()) << "the token tells of the new season";
  ASSERT_TRUE(token->notiIcon);
  EXPECT_TRUE(token->notiIcon->IsActive()) << "and of the arena's free start";
  Tap("PvP");

  Handle<PvPNewSeasonPopup> popup;
  driver->WaitUntil(
      [&popup] {
        popup = Scenes::Find<PvPNewSeasonPopup>();
        return popup && popup->newRankItem->GetNode()->IsActive();
      },
      "the new tier beside the old");
  EXPECT_TRUE(popup->arraow->IsActive());
  EXPECT_FALSE(popup->CanClose()) << "the back key waits for the end";
  EXPECT_EQ(popup->oldRankItem->mprt, oldTier);
  EXPECT_LT(popup->oldRankItem->GetNode()->LocalPosition().x, 0) << "stepped aside";
  EXPECT_GT(popup->newRankItem->GetNode()->LocalPosition().x, 0);
  Shot("pvp-new-season-beside");

  driver->WaitFor("PvPNewSeasonPopup/ok");
  EXPECT_TRUE(popup->CanClose());
  const Ref<PvPRankRecord> now = Player()->LastPvPSeasonRecord;
  EXPECT_EQ(now->Season, season) << "the server began the new season's record";
  EXPECT_EQ(now->PvPPoint, 0);
  EXPECT_EQ(popup->newRankItem->mprt, now->GetPvPTier());
  EXPECT_NE(popup->newRankItem->mprt, oldTier);
  EXPECT_EQ(popup->newRankItem->GetNode()->LocalPosition().x, 0) << "the new tier in the middle";
  EXPECT_GT(popup->newRankItem->GetNode()->LocalScale().x, 1);
  const auto faded = Fadable::Of(popup->oldRankItem->GetNode());
  ASSERT_FALSE(faded.Empty());
  EXPECT_EQ(faded[0].As<Fadable>()->GetAlpha(), 0) << "the old tier faded";
  EXPECT_FALSE(popup->newRankBG->IsActive()) << "the new tier stands without the glow";
  EXPECT_FALSE(token->newSeasonNoti->IsActive());
  EXPECT_FALSE(token->notiIcon->IsActive()) << "touched once, the token is quiet about the arena";
  Shot("pvp-new-season-from-last");
  Tap("PvPNewSeasonPopup/ok");
  driver->WaitFor("enter");
  EXPECT_FALSE(driver->IsVisible("PvPNewSeasonPopup"));
  ExpectNoNotYet("the new season");
}

// A player who fought in the last season and stayed away through its waiting week meets the new one: its greeting
// begins the new record, and the last season's rewards, never claimed, wait in the mail; taken there, they are paid.
TEST_F(PvPRoad, ALastSeasonLeftUnclaimedThroughItsWaitingWeekIsPaidThroughTheMail) {
  FirstStart();
  const int season = PvPPage::GetCurPvPSeason()->Season;
  ASSERT_GT(season, 0);
  SeedPlayer([season](Dict& profile) { profile.Set("LastPvPSeasonRecord", FoughtSeason(season - 1)); });
  Launch();
  WaitForHub();
  const Ref<MasterPvPRankTier> tier = Player()->LastPvPSeasonRecord->GetPvPTier();
  ASSERT_TRUE(tier && !tier->Rewards.Empty());
  const int tierGold = tier->Rewards.Sum(
      [](const Ref<GeneralReward>& reward) { return reward->RewardType == "Gold" ? reward->RewardValue : 0; });
  const int gold = Player()->Gold;
  OpenDuels();
  driver->WaitFor("enter");
  EXPECT_EQ(Player()->LastPvPSeasonRecord->Season, season);
  EXPECT_EQ(Player()->Gold, gold) << "nothing is paid behind the player's back";
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<PvPMenu>(); }, "the duels closed");
  driver->Wait(1);

  Tap("mail");
  driver->WaitFor("mailRow/claim");
  const auto seasonMail = [] {
    return Player()->mails.Find([](const Ref<UserMail>& mail) { return mail->Type == "PvPSeasonReward"; });
  };
  ASSERT_TRUE(seasonMail()) << "the last season's rewards in the mail";
  Shot("pvp-season-mailed");
  for (int mail = 0; mail < 3 && !seasonMail()->Claimed && driver->IsVisible("mailRow/claim"); ++mail) {
    Tap("mailRow/claim");
    driver->Wait(2);
    driver->Back();
    driver->Wait(1);
  }
  driver->WaitUntil([&] { return seasonMail() && seasonMail()->Claimed; }, "the season's rewards claimed");
  EXPECT_GE(Player()->Gold, gold + tierGold) << "the tier's gold, and the inhibitors' on top";
  ExpectNoNotYet("the last season's mail");
}

// The week after a season's play: a player who fought in it opens the duels, which turn to the ranked tab, where the
// season's result pays its tier and the inhibitors broken, once, and shows the final tier counted up from the lowest.
TEST_F(PvPRoad, ASettledSeasonPaysItsTierOnceAndShowsTheFinalTier) {
  server.reset();
  serverClock = "2027-01-06T12:00:00Z";  // the Wednesday of the waiting week
  StartServer();
  FirstStart();
  const Ref<PvPSeasonInfo> season = PvPPage::GetCurPvPSeason();
  ASSERT_EQ(PvPPage::GetSeasonState(*season), PvPSeasonState::WaitNextSeason);
  SeedPlayer([&season](Dict& profile) { profile.Set("LastPvPSeasonRecord", FoughtSeason(season->Season)); });
  Launch();
  WaitForHub();
  const Ref<MasterPvPRankTier> tier = Player()->LastPvPSeasonRecord->GetPvPTier();
  ASSERT_TRUE(tier && !tier->Rewards.Empty());
  const int gold = Player()->Gold;
  Tap("mapBtn");
  driver->Wait(2);
  Tap("PvP");

  Handle<PvPSeasonResultPopup> popup;
  driver->WaitUntil([&popup] { return bool(popup = Scenes::Find<PvPSeasonResultPopup>()); }, "the season's result");
  EXPECT_FALSE(popup->CanClose()) << "the back key waits for the end";
  // The tier's rewards, then those of the inhibitors broken, each in a reward box of its own.
  for (int box = 0; box < 2; ++box) {
    driver->WaitFor("RewardPopup/button");
    if (box == 0) {
      EXPECT_EQ(popup->seasonResultItem->mprt, tier) << "the final tier stands";
      EXPECT_TRUE(popup->seasonResultItem->mainIconBig->IsActive());
      Shot("pvp-season-result");
    }
    Tap("RewardPopup/button");
    driver->WaitUntil([this] { return !driver->IsVisible("RewardPopup/button"); }, "the box closed");
  }
  driver->WaitFor("PvPSeasonResultPopup/ok");
  EXPECT_TRUE(Player()->LastPvPSeasonRecord->RewardTaken);
  const int paid = tier->Rewards.Sum(
      [](const Ref<GeneralReward>& reward) { return reward->RewardType == "Gold" ? reward->RewardValue : 0; });
  EXPECT_GE(Player()->Gold, gold + paid) << "the tier's gold, and the inhibitors' on top";
  Shot("pvp-season-result-end");
  Tap("PvPSeasonResultPopup/ok");
  driver->WaitFor("rankedTab");
  EXPECT_FALSE(driver->IsVisible("PvPSeasonResultPopup"));
  driver->WaitFor("waitNextSeasonTimer");
  ExpectNoNotYet("the season's result");
}

}  // namespace
