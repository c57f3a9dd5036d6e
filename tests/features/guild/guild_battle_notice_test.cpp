/*
 * Checks when the notices of the guild battle appear, change and go out, on the guild's home and
 * on the map token. The fixture fixes the server's clock and adds a season around it; a test then
 * gives the guild a match, writes the notes that the battle would leave in the preferences, and
 * opens the view. Both views draw on the same match record and notes but apply different rules, so
 * the tests read their marks one by one. Time moves by setting the clock and stepping the engine.
 */
#include "features/guild/guild_battle_notice.h"

#include "base/json.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/master/const_value.h"
#include "data/master/master_guild_battle.h"
#include "data/master/master_table.h"
#include "data/player/guild_battle_records.h"
#include "data/player/guild_info.h"
#include "data/player/user_info.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_screen_fixture.h"
#include "features/guild/guild_token.h"
#include "platform/device/preferences.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "platform/widgets/widget.h"

// The week's guild battle on the guild's home and on its map token: the balloon's phases and the marks for the deck
// and the actions left, from the guild's match record and what the battle noted in the preferences.
namespace {

// A Wednesday noon, inside a season that runs the whole month.
const DateTime kNow = DateTime::ParseUtc("2027-03-03T12:00:00Z");

class GuildBattleNoticeScreens : public GuildScreens {
 protected:
  GuildBattleNoticeScreens() {
    Util::SetServerTime(kNow);
    const Ref<MasterGuildBattleSeason> season = New<MasterGuildBattleSeason>();
    season->Season = 4;
    season->IndicatedSeason = 4;
    season->BeginDate = ServerDateTime::FromServerTime(DateTime::ParseUtc("2027-03-01T00:00:00Z"));
    season->EndDate = ServerDateTime::FromServerTime(DateTime::ParseUtc("2027-04-01T00:00:00Z"));
    MasterTable::Instance().MasterGuildBattleSeason.Add(season);
    // The week is worked out from the server's time and the season table, so both have to be set
    // before this call; asked earlier, it could not describe the season added above.
    week = GuildInfo::GetGuildBattleSeasonInfo();
    user->GuildInfo = GuildOf(user->objectId, "Master");
  }

  // This week's match, starting and ending so many hours from now.
  Ref<GuildBattleMatchRecord> Match(double startsIn, double endsIn) {
    // The hours may be negative: Match(-1, 3) is a battle that began an hour ago and has three to
    // go. The season numbers are copied from week so that the record counts as this week's, and it
    // replaces whatever record the guild had.
    const Ref<GuildBattleMatchRecord> match = New<GuildBattleMatchRecord>();
    match->objectId = "match1";
    match->Season = week->Season;
    match->SubSeason = week->SubSeason;
    match->StartDate = Util::GetServerTime().AddHours(startsIn);
    match->EndDate = Util::GetServerTime().AddHours(endsIn);
    match->GuildIDs = {"g1", "g2"};
    user->GuildInfo->MatchRecord = match;
    return match;
  }

  // What the battle notes as the member leaves it: so many actions left, none coming back.
  void NoteActions(int left, int deck) {
    // Match has to come first, as its season and end date are read here. With 3 left the note says
    // 7 used of 10, and since its count starts at this very moment, no recovery of 3600 seconds
    // has passed to add to the 3.
    const Ref<GuildBattleMatchRecord> match = user->GuildInfo->MatchRecord;
    const Dict noted{{"UsedActionCount", 10 - left},
                     {"MaxActionCount", 10},
                     {"DiscardedActionCount", 0},
                     {"StartActionCount", 10},
                     {"RecoverActionCountSec", 3600},
                     {"StartDate", ServerDateTime::FromServerTime(Util::GetServerTime()).ToString()},
                     {"EndDate", ServerDateTime::FromServerTime(match->EndDate).ToString()}};
    Preferences::SetString(GuildBattleNotice::ActionsKey(match->Season, match->SubSeason), ToJson(Value(noted)));
    Preferences::SetInt(GuildBattleNotice::DeckKey(week->Season, week->SubSeason), deck);
  }

  Handle<GuildHome> OpenHome() {
    return Open<GuildHome>("GuildHome", [&](auto home) { home->Init(user, nullptr, false); });
  }

  static std::string Balloon(const Handle<Label>& label) {
    // A hidden label can still hold its last text, so visibility is asked first and a balloon out
    // of sight reads as (none).
    return label->GetNode()->IsActive() ? label->GetText() : std::string("(none)");
  }
  static std::string Counting(const std::string& key, TimeSpan left) {
    return ClientUtil::GetLocalStr(key, false, ClientUtil::GetRemainTimeStr(left, false, false));
  }

  Ref<GuildBattleSeasonInfo> week;
};

}  // namespace

TEST_F(GuildBattleNoticeScreens, TheHomesBalloonGoesFromTheRequestToTheMatchAndThePlay) {
  Handle<GuildHome> home = OpenHome();
  EXPECT_TRUE(home->guildBattleBtn->IsInteractable());
  EXPECT_FALSE(home->maintenance->IsActive());
  // The master may request a battle until Friday begins.
  EXPECT_EQ(Balloon(home->guildBattleInfoLabel),
            Counting("Label_GuildBattle_CanRequest_RemainTime", week->CalcReqEndDate() - Util::GetServerTime()));
  Shot("guild-home-battle-request");
  home->Close();
  Settle();

  Match(2, 4);
  home = OpenHome();
  EXPECT_EQ(home->timerEnd, user->GuildInfo->MatchRecord->StartDate);
  EXPECT_EQ(home->guildBattleInfoBackground->GetColor(), home->balloonNormal);
  EXPECT_FALSE(home->setGBBattleSettingNoti->IsActive()) << "not running yet";
  // Past the start, the balloon counts to the end in the warning's colour.
  Util::SetServerTime(user->GuildInfo->MatchRecord->StartDate);  // which the clock passes by a second
  // The same home stays open across the start, so the change of phase has to come from its own
  // timer, which gets 2.5 s to run.
  engine->StepFor(2.5f);
  EXPECT_EQ(home->timerStrKey, "Label_GuildBattle_Playing");
  EXPECT_EQ(home->timerEnd, user->GuildInfo->MatchRecord->EndDate);
  EXPECT_EQ(home->guildBattleInfoBackground->GetColor(), home->balloonWarning);
  EXPECT_TRUE(home->setGBBattleSettingNoti->IsActive()) << "no deck registered for the running battle";
  Shot("guild-home-battle-playing");

  user->GuildInfo->MatchRecord->WinnerGuild = "g2";
  // The record was changed behind the home's back, so the home is told to read it again.
  home->UpdateGuildInfo();
  EXPECT_EQ(Balloon(home->guildBattleInfoLabel), "(none)") << "a battle with a winner is over for the home";
  EXPECT_FALSE(home->setGBBattleSettingNoti->IsActive());
}

TEST_F(GuildBattleNoticeScreens, ARequestCountdownIsOnlyForWhoMayRequestAndTheTokenNeverShowsIt) {
  user->GuildInfo = GuildOf(user->objectId, "");
  const Handle<GuildHome> home = OpenHome();
  EXPECT_EQ(Balloon(home->guildBattleInfoLabel), "(none)");
  user->GuildInfo = GuildOf(user->objectId, "Master");
  // There is no match here, so the phase rests on the request alone. The last argument decides
  // whether a request counts: the same master at the same moment gets a phase with true and none
  // with false.
  EXPECT_TRUE(GuildBattleNotice::PhaseAt(user, Util::GetServerTime(), true));
  EXPECT_FALSE(GuildBattleNotice::PhaseAt(user, Util::GetServerTime(), false));
  user->GuildInfo->BattleTimeID = 3;
  // The chosen time is set together with the season and sub-season of this week, so that it stands
  // for this week's choice.
  user->GuildInfo->Season = week->Season;
  user->GuildInfo->SubSeason = week->SubSeason;
  EXPECT_FALSE(GuildBattleNotice::PhaseAt(user, Util::GetServerTime(), true)) << "a time is chosen already";
}

TEST_F(GuildBattleNoticeScreens, TheActionsLeftShowOnlyAboveTheMinimumWithADeckRegistered) {
  Match(-1, 3);
  const int minimum = MasterTable::Const()->GBNotiActionCountMinimum;
  // minimum + 1 is the lowest count that lights the mark. Deck 0 is a registered deck, so the mark
  // for a missing deck stays dark.
  NoteActions(minimum + 1, 0);
  const Handle<GuildHome> home = OpenHome();
  EXPECT_TRUE(home->GBActionCountNoti->IsActive());
  EXPECT_EQ(home->LB_GBActionCountNoti->GetText(), ToText(minimum + 1));
  EXPECT_FALSE(home->setGBBattleSettingNoti->IsActive());
  Shot("guild-home-battle-actions");

  NoteActions(minimum, -1);
  // The home is open already, and this message makes it read the notes again. A count equal to the
  // minimum puts the number out, while the noted deck of -1 does not undo the deck 0 read before.
  home->OnMessage(nullptr, EPopupMsg::UpdateGBNotiData, {});
  EXPECT_FALSE(home->GBActionCountNoti->IsActive()) << "no more than the minimum";
  EXPECT_FALSE(home->setGBBattleSettingNoti->IsActive()) << "the deck registered before is kept";
}

TEST_F(GuildBattleNoticeScreens, TheTokensNumberTakesTheRedDotsPlaceWhileTheBattleRunsEvenWithAWinner) {
  // Checked in and supplied, and the applicant is not the member's to answer: only the battle lights anything.
  user->GuildInfo = GuildOf(user->objectId, "");
  user->GuildInfo->GetGuildUser(user->objectId)->LastAttendance = ServerDateTime::FromServerTime(Util::GetServerTime());
  user->LastGuildSupplySeed = user->GuildInfo->CurrentSupplySeed;
  // The marks start inactive, so one found active was lit by the token. The ids match the names of
  // the token's own members, spelling included.
  const Handle<GuildToken> token = Show<GuildToken>(R"(
    <Button component="GuildToken" size="130 130" balloonNormal="water" balloonWarning="alert">
      <Plate id="guildNoti" style="badge" size="22" active="false"/>
      <Plate id="GBAcionCountNoti" style="badge" size="28" active="false"><Label id="RemainGBActionCount"/></Plate>
      <Label id="guildBattleInfoLabel" active="false"><Plate id="guildBattleInfoBackground" anchor="fill"/></Label>
    </Button>)");
  Match(-1, 3);
  token->ShowGuildBattleTimer(user);
  EXPECT_TRUE(token->guildNoti->IsActive()) << "a running battle without a deck";
  EXPECT_EQ(token->timerStrKey, "Label_GuildBattle_Playing");

  NoteActions(MasterTable::Const()->GBNotiActionCountMinimum + 3, 1);
  token->UpdateGuildBattleNotiData(1);  // the battle tells the map of the deck registered
  EXPECT_EQ(token->battleSettingIdx, 1);
  EXPECT_TRUE(token->GBAcionCountNoti->IsActive());
  EXPECT_FALSE(token->guildNoti->IsActive()) << "the number stands in the dot's place";
  user->GuildInfo->MatchRecord->WinnerGuild = "g1";
  // Here the home and the token part: a winner clears the home's balloon, but the token keeps its
  // number.
  token->UpdateGuildNoti();
  EXPECT_TRUE(token->GBAcionCountNoti->IsActive()) << "the token counts the battle until its end";
}
