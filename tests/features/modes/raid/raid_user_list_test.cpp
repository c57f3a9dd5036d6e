#include "features/modes/raid/raid_user_list.h"

#include "battle/model/card_info.h"
#include "core/server_clock.h"
#include "data/client/raid_cache.h"
#include "data/master/const_value.h"
#include "data/master/master_achievement.h"
#include "data/master/master_monster.h"
#include "data/master/master_table.h"
#include "data/master/record_helpers.h"
#include "data/player/player_fixture.h"
#include "data/player/user_info.h"
#include "features/modes/raid/raid_bar.h"
#include "features/modes/raid/raid_reward.h"
#include "platform/render/texture.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/sprite.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/framework/counters/count.h"
#include "ui/framework/load_scene.h"
#include "ui/framework/motion/followers.h"
#include "ui/screen_fixture.h"
#include "ui/widgets/cards/card_viewer_simple.h"

namespace {

// The player's own raid at level 1, still fought: a friend ahead of them, and one behind with a single battle.
class RaidUserListScreen : public ScreenTest {
 protected:
  RaidUserListScreen() {
    user->objectId = "me";
    user->Nickname = "Me#0001";
    const Ref<UserRaid> raid = detail->raidInfo;
    raid->objectId = "raid";
    raid->OwnerObjectID = "me";
    raid->MonsterID = 800;
    raid->RaidLevel = 1;
    raid->MaxHP = 3000000000;
    raid->CurrentHP = 1234567890;
    raid->OpenToFriends = false;
    raid->EndDate = Util::GetServerTime().AddHours(1);
    raid->RealEndDate = raid->EndDate.AddMinutes(10);
    raid->PlayedUsers = {"me", "ally", "late"};
    for (const auto& [id, nickname, total, best, plays] :
         {std::tuple{"ally", "Wilhelmina Thornbury#2222", 2500000000.0, 900000000.0, 3},
          {"me", "Me#0001", 12000.0, 4000.0, 4},
          {"late", "Late#3", 3000.0, 3000.0, 1}}) {
      auto record = New<UserRaidRecord>();
      record->GameUserObjectID = id;
      record->Nickname = nickname;
      record->AccDamage = total;
      record->MaxDamage = best;
      record->PlayCount = plays;
      detail->records.Add(record);
    }
    RaidCache::Instance().raidDetailInfos.Set("", detail);  // the raid that a page without its hub reads
  }
  ~RaidUserListScreen() override { RaidCache::Instance() = RaidCache(); }

  Handle<RaidUserList> OpenPage() {
    return Open<RaidUserList>("RaidUserList", [this](auto page) { page->Init(user); });
  }

  Ref<RaidDetailInfo> detail = New<RaidDetailInfo>();
};

TEST_F(RaidUserListScreen, FightersRankByDamageAndOnlyASingleMostPlayedOneIsMarked) {
  const Handle<RaidUserList> page = OpenPage();
  ASSERT_EQ(page->created.Count(), 3);
  List<std::string> order;
  for (const auto& row : page->created) order.Add(row->record->GameUserObjectID);
  EXPECT_EQ(order, (List<std::string>{"ally", "me", "late"}));
  const auto marked = [&] {
    return page->created.Count([](const auto& row) { return row->tryCount->GetColor().r == 0; });
  };
  EXPECT_EQ(marked(), 1);
  EXPECT_EQ(page->created[1]->tryCount->GetColor().g, 0.8f) << "the player, with four battles";
  Shot("raid-page-rows");

  detail->records[0]->PlayCount = 4;  // two with the most
  page->Apply(detail->raidInfo);
  EXPECT_EQ(marked(), 0);
}

// The best hit's line is titled, green on the row of the raid's best hit while that hit did damage, grey on every
// other.
TEST_F(RaidUserListScreen, TheBestHitsTitleIsGreenOnlyOnTheRaidsBestHit) {
  const Handle<RaidUserList> page = OpenPage();
  const auto greens = [&] {
    List<std::string> green;
    for (const auto& row : page->created) {
      if (row->maxDamageTitle->GetColor() == Color{0, 0.8f, 0, 1})
        green.Add(row->record->GameUserObjectID);
      else
        EXPECT_EQ(row->maxDamageTitle->GetColor(), (Color{0.7f, 0.7f, 0.7f, 1}));
    }
    return green;
  };
  EXPECT_EQ(greens(), List<std::string>{"ally"});
  for (const auto& row : page->created) EXPECT_TRUE(row->maxDamageTitle->GetNode()->IsActiveInScene());

  for (const auto& record : detail->records) record->MaxDamage = 0;  // nobody hit yet
  page->Apply(detail->raidInfo);
  EXPECT_TRUE(greens().Empty());
}

// Each place wears its own badge under its number, and every place past the badges wears the last one.
TEST_F(RaidUserListScreen, EachPlaceWearsItsBadgeAndPlacesPastTheBadgesTheLast) {
  for (const auto& [id, total] : {std::pair{"fourth", 200.0}, {"fifth", 100.0}}) {
    auto record = New<UserRaidRecord>();
    record->GameUserObjectID = id;
    record->Nickname = id;
    record->AccDamage = record->MaxDamage = total;
    record->PlayCount = 1;
    detail->records.Add(record);
    detail->raidInfo->PlayedUsers.Add(id);
  }
  const Handle<RaidUserList> page = OpenPage();
  ASSERT_EQ(page->created.Count(), 5);
  for (int place = 1; place <= 5; ++place) {
    const Handle<RaidRecordBar> row = page->created[place - 1];
    ASSERT_EQ(row->rankObjs.Count(), 4);
    List<int> shown;
    for (int i = 0; i < row->rankObjs.Count(); ++i) {
      if (row->rankObjs[i]->IsActiveInScene()) shown.Add(i);
    }
    EXPECT_EQ(shown, List<int>{std::min(place, 4) - 1}) << "place " << place;
    EXPECT_EQ(row->rank->GetText(), ToText(place));
  }
  Shot("raid-page-badges");
}

// A row names the fighter's title beside the name, on the plain plate when the title has no icon of its own.
TEST_F(RaidUserListScreen, ARowShowsTheFightersTitleAndHero) {
  detail->records[0]->UserTitleID = 1;
  detail->records[0]->RepresentCardID = 30;
  detail->records[1]->UserTitleID = -1;
  const Handle<RaidUserList> page = OpenPage();
  const Handle<RaidRecordBar> titled = page->created[0], plain = page->created[1];
  EXPECT_TRUE(titled->userTitle->GetNode()->IsActive());
  EXPECT_EQ(titled->userTitle->GetText(), FindByID(Tables().MasterUserTitle, 1)->GetNameWithTierColor());
  EXPECT_FALSE(plain->userTitle->GetNode()->IsActive());
  for (const auto& row : {titled, plain}) {
    EXPECT_EQ(row->levelBG->SpriteName(), "new_social_btn_replay");
    EXPECT_EQ(row->levelBG->GetColor(), row->oldLVBGColor);
  }
  EXPECT_EQ(titled->repCardView->ci->MasterCardID, 30);
}

// The raid's own bar: the health in the boss's element until the fighting is settled, and the boss at its picture's
// own size, since its figure is no hero's. Once the fighting is over the boss greys, unless a reward waits.
TEST_F(RaidUserListScreen, TheRaidsBarPaintsTheHealthByTheBossAndDrawsItAtItsOwnSize) {
  const Handle<RaidBar> bar = OpenPage()->raidInfoViewer;
  const Handle<Sprite> health = bar->hpGauge->bar->foreground.As<Sprite>();
  ASSERT_TRUE(health);
  EXPECT_EQ(health->SpriteName(), "monster_HP_Fire");
  const Ref<Texture> texture = bar->img->GetTexture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(bar->img->Size(), texture->Size());
  detail->raidInfo->EndDate = Util::GetServerTime().AddHours(-2);
  detail->raidInfo->RealEndDate = Util::GetServerTime().AddHours(-1);
  EXPECT_EQ(bar->img->GetColor(), (Color{1, 1, 1, 1}));
  bar->Apply(detail->raidInfo);
  EXPECT_EQ(health->SpriteName(), "monster_life_bar");
  EXPECT_EQ(health->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  ASSERT_GE(bar->grayWhenFinish.Count(), 2);
  EXPECT_EQ(bar->img->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(bar->monsterName->GetColor(), (Color{0.5f, 0.5f, 0.5f, 1}));

  detail->raidInfo->CurrentHP = 0;  // defeated: the player's reward waits
  bar->Apply(detail->raidInfo);
  ASSERT_TRUE(bar->rewardIcon->IsActive());
  EXPECT_EQ(bar->img->GetColor(), (Color{1, 1, 1, 1}));
  EXPECT_TRUE(bar->successFlag->IsActive());
  Shot("raid-bar-defeated");
}

// Until the summoner's best hit took the share that the rules ask, the offer lists what is missing, the button greys
// and the list beneath holds still; a level the player opened before needs no share.
TEST_F(RaidUserListScreen, TheOfferToOpenToFriendsWaitsForTheSummonersShareAndHoldsTheListStill) {
  const double need = detail->raidInfo->MaxHP * MasterTable::Const()->OpenRaidToFriendsRequireRatio;
  ASSERT_GT(need, 4000) << "the player's best hit is short of it";
  const Handle<RaidUserList> page = OpenPage();
  ASSERT_TRUE(page->openToFriendsRoot->IsActive());
  EXPECT_TRUE(page->openMenuMaxDamageLabel->GetNode()->IsActive());
  EXPECT_FALSE(page->openToFriendsBtn->IsInteractable());
  EXPECT_FALSE(page->scrollView->IsEnabled());
  EXPECT_EQ(page->openMenuDesc->GetNode()->LocalPosition().y, RaidUserList::kDescHeightShort);
  // Raised that high, the offer's first line still stands inside the panel, clear of its border.
  const Rect panel = page->openToFriendsRoot->Get<Widget>()->LocalRect();
  const float textTop = RaidUserList::kDescHeightShort + page->openMenuDesc->PrintedRect().Top();
  EXPECT_LE(textTop, panel.Top() - 10) << "the description's first line on the panel's top border";
  Shot("raid-page-offer-short");

  user->RaidOpenConditionRecord.Set("800", 1);
  page->Apply(detail->raidInfo);
  EXPECT_FALSE(page->openMenuMaxDamageLabel->GetNode()->IsActive());
  EXPECT_TRUE(page->openToFriendsBtn->IsInteractable());
  EXPECT_EQ(page->openMenuDesc->GetNode()->LocalPosition().y, RaidUserList::kDescHeightOpen);
  Shot("raid-page-offer");

  detail->raidInfo->OpenToFriends = true;
  page->Apply(detail->raidInfo);
  EXPECT_FALSE(page->openToFriendsRoot->IsActive());
  EXPECT_TRUE(page->scrollView->IsEnabled());
}

// The share is read from the player's own record, found by id: a namesake's best hit opens nothing, and the player's
// own still counts after a change of name.
TEST_F(RaidUserListScreen, TheOfferReadsThePlayersOwnBestHitByIdNotByName) {
  const double need = detail->raidInfo->MaxHP * MasterTable::Const()->OpenRaidToFriendsRequireRatio;
  auto namesake = New<UserRaidRecord>();
  namesake->GameUserObjectID = "twin";
  namesake->Nickname = user->Nickname;
  namesake->MaxDamage = need;
  detail->records.Add(namesake);
  const Handle<RaidUserList> page = OpenPage();
  EXPECT_FALSE(page->openToFriendsBtn->IsInteractable()) << "another player of the same name";
  EXPECT_TRUE(Text::Contains(page->openMenuMaxDamageLabel->GetText(), FormatLocal("LABEL_NOW_RAID_MAX_DAMAGE", 4000.0)))
      << page->openMenuMaxDamageLabel->GetText();

  detail->records[1]->MaxDamage = need;
  user->Nickname = "Renamed#0002";
  page->Apply(detail->raidInfo);
  EXPECT_TRUE(page->openToFriendsBtn->IsInteractable()) << "the player's record under their old name";
}

TEST_F(RaidUserListScreen, AHeldRowWearsTheMarkerUntilItIsLetGo) {
  const Handle<RaidUserList> page = OpenPage();
  const Handle<PositionFollow> marker = page->selectedFollower;
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->GetNode()->LocalPosition(), RaidUserList::kMarkerAway);
  const Handle<RaidRecordBar> first = page->created[0], second = page->created[1];
  first->OnPress(true);
  second->OnPress(true);  // a second finger takes nothing from the first
  engine->StepFor(0.1f);
  EXPECT_TRUE(marker->GetNode()->IsActive());
  EXPECT_EQ(marker->target, first->GetNode());
  EXPECT_LT(Distance(marker->GetNode()->WorldPosition(), first->GetNode()->WorldPosition()), 0.01f);
  second->OnPress(false);
  EXPECT_TRUE(marker->GetNode()->IsActive());
  first->OnPress(false);
  EXPECT_FALSE(marker->GetNode()->IsActive());
  EXPECT_FALSE(marker->target);
  EXPECT_EQ(marker->GetNode()->LocalPosition(), RaidUserList::kMarkerAway);
}

// The hub offers the packages of a new hero once, when the rewards brought one.
TEST_F(RaidUserListScreen, ClosedRewardsThatBroughtAHeroAskForItsPackagesOnce) {
  services.knownHeroCount = user->allCards.Count();
  const Handle<RaidUserList> page = OpenPage();
  const auto offers = [&] {
    return hub->heard.Count([](const std::string& line) { return line.starts_with("ShowConditionalPackagePopup"); });
  };
  for (const bool newHero : {false, true, false}) {
    if (newHero) user->allCards.Add(CardInfo::CreateMockCardInfo(-1, 30));
    ClientUtil::LoadScene<RaidReward>(
        "RaidReward", [](Handle<RaidReward> screen) { screen->Apply(true, 1, {}); }, page);
    engine->StepFor(3);
    ASSERT_TRUE(Scenes::Find<RaidReward>());
    Scenes::Find<RaidReward>()->Close();
    Settle();
  }
  EXPECT_EQ(offers(), 1);
  EXPECT_EQ(services.knownHeroCount, user->allCards.Count());
}

// The rewards of a place, read from the level's lists: a place past a list's end takes its last entry, a rank's boxes
// are its entry less the success reward that every rank gets, and the boss's hero's star crystals join the pieces.
TEST_F(RaidUserListScreen, ARowsRewardsFollowItsPlaceAndGreyWhenTheBossGotAway) {
  const Ref<UserRaid> raid = detail->raidInfo;
  const Ref<UserRaidRecord> other = detail->records[0];
  const std::string pieces = FormatLocal("CODE_RAID_BOSS_PIECE", FindByID(Tables().MasterMonster, 800)->GetName());
  const std::string crystals = GetLocalStr("TrPiece_27");
  const std::string box = GetLocalStr("LABEL_RAID_BOX");
  ASSERT_EQ(crystals, "Dame Cinder's star crystal");

  const std::string first = RaidRecordBar::RewardText(*raid, *other, 1, 1, false);
  EXPECT_TRUE(Text::Contains(
      first, Format("{0} : {1}x10, {2}x1, {3}x3", GetLocalStr("LABEL_RANK_REWARD"), pieces, crystals, box)))
      << first;
  EXPECT_TRUE(Text::Contains(first, Format("{0} : {1}x1", GetLocalStr("LABEL_RAID_SUCCESS_REWARD"), box)));
  EXPECT_TRUE(Text::Contains(first, GetLocalStr("LABEL_MAX_DAMAGE_REWARD"))) << "the best hit";

  const std::string twelfth = RaidRecordBar::RewardText(*raid, *other, 12, 2, false);
  EXPECT_TRUE(Text::Contains(twelfth, Format("{0} : {1}x2\n", GetLocalStr("LABEL_RANK_REWARD"), pieces))) << twelfth;
  EXPECT_FALSE(Text::Contains(twelfth, crystals));
  EXPECT_FALSE(Text::Contains(twelfth, GetLocalStr("LABEL_MAX_DAMAGE_REWARD")));

  const std::string summoner = RaidRecordBar::RewardText(*raid, *detail->records[1], 2, 2, true);
  EXPECT_TRUE(Text::Contains(summoner, GetLocalStr("LABEL_RAID_SUMMON_REWARD")));
  EXPECT_TRUE(Text::Contains(summoner, GetLocalStr("LABEL_PLAY_COUNT_REWARD")));
  EXPECT_FALSE(summoner.starts_with("[999999]"));

  raid->EndDate = Util::GetServerTime().AddHours(-2);
  raid->RealEndDate = Util::GetServerTime().AddHours(-1);
  const std::string failed = RaidRecordBar::RewardText(*raid, *detail->records[1], 2, 2, true);
  EXPECT_TRUE(failed.starts_with("[999999]") && failed.ends_with("[-]"));
  EXPECT_TRUE(Text::Contains(failed, Format("[999999]{0}", GetLocalStr("LABEL_RAID_SUMMON_REWARD"))));
}

// A claim while the damage is still being counted is answered on the spot with the waiting message, and the page steps
// aside for the box until it is closed.
TEST_F(RaidUserListScreen, AClaimBeforeTheCountWaitsWithoutACallAndThePageStepsAsideForTheBox) {
  detail->raidInfo->EndDate = Util::GetServerTime().AddMinutes(-1);
  detail->raidInfo->RealEndDate = Util::GetServerTime().AddMinutes(9);
  const Handle<RaidUserList> page = OpenPage();
  offline->calls.Clear();
  page->TakeReward();
  Settle();
  const Handle<OkPopupBox> box = Top<OkPopupBox>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->label->GetText(), GetLocalStr("WAIT_CALULATION"));
  EXPECT_TRUE(offline->calls.Empty());
  EXPECT_FALSE(page->IsActive());
  Shot("raid-page-waiting");
  box->Close();
  Settle();
  EXPECT_TRUE(page->IsActive());
}

// A claim or an opening whose page closed while it was out still takes the wait box down when it is answered.
TEST_F(RaidUserListScreen, AnAnswerAfterThePageHasGoneTakesTheWaitBoxDown) {
  detail->raidInfo->EndDate = Util::GetServerTime().AddMinutes(-20);
  detail->raidInfo->RealEndDate = Util::GetServerTime().AddMinutes(-10);
  for (const char* function : {"ClaimRaidReward", "OpenRaidToFriends"}) {
    const Handle<RaidUserList> page = OpenPage();
    offline->calls.Clear();
    if (std::string(function) == "ClaimRaidReward") {
      page->TakeReward();
    } else {
      page->OpenRaidToFriends();
    }
    Settle();
    ASSERT_FALSE(offline->calls.Empty()) << function;
    ASSERT_EQ(offline->calls.Last().function, function);
    EXPECT_TRUE(hub->packetWaitBox->GetNode()->IsActiveInScene()) << function;
    page->Close();
    Settle();
    offline->calls.Last().finish({.reply = {{"ErrNo", "0"}}});
    Settle();
    EXPECT_FALSE(hub->packetWaitBox->GetNode()->IsActiveInScene()) << function;
  }
}

// A boss that got away is offered again to those the server lets summon it: its summoner and its fighters.
TEST_F(RaidUserListScreen, OnlyTheSummonerAndTheFightersAreOfferedTheSummonAgain) {
  const Ref<UserRaid> raid = detail->raidInfo;
  raid->EndDate = Util::GetServerTime().AddMinutes(-30);
  raid->RealEndDate = raid->EndDate.AddMinutes(10);
  for (const auto& [owner, played, offered] : {std::tuple{"me", List<std::string>{"ally"}, true},
                                               {"ally", List<std::string>{"ally", "me"}, true},
                                               {"ally", List<std::string>{"ally"}, false}}) {
    raid->OwnerObjectID = owner;
    raid->PlayedUsers = played;
    const Handle<RaidUserList> page = OpenPage();
    ASSERT_TRUE(page && page->reSummonBtn);
    EXPECT_EQ(page->reSummonBtn->IsActive(), offered) << owner << " " << played.Count();
    if (offered && raid->OwnerObjectID == "me") Shot("raid-page-summon-again");
    page->Close();
    Settle();
  }
}

}  // namespace
