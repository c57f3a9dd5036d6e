// The wait after ignored matches, on the two pages that seek an opponent: the button counts it down cut to the second,
// once a real second, refuses while it runs and takes the press once it reads ready again.
#include <cmath>
#include <optional>

#include "core/server_clock.h"
#include "core/time_text.h"
#include "data/client/rankings/pvp_season.h"
#include "data/master/const_value.h"
#include "data/master/master_card.h"
#include "data/master/master_card_combination.h"
#include "data/master/master_table.h"
#include "data/player/player_fixture.h"
#include "data/player/pvp_records.h"
#include "features/online/pvp/arena/pvp_arena_page.h"
#include "features/online/pvp/pvp_menu.h"
#include "platform/widgets/label.h"
#include "ui/screen_fixture.h"

namespace {

// A Wednesday of a season's play week, when duels may be sought.
const DateTime kWednesday = DateTime::ParseUtc("2026-12-30T12:00:00Z");

// The server's clock reads `at` (it runs a second ahead of what it is given).
void ClockAt(DateTime at) { Util::SetServerTime(at.AddSeconds(-1)); }

class MatchPenalty : public ScreenTest {
 protected:
  MatchPenalty() {
    ClockAt(kWednesday);
    // A record of this season: the page opens without the new season's greeting.
    const auto record = New<PvPRankRecord>();
    record->Season = PvPPage::GetCurPvPSeason()->Season;
    user->LastPvPSeasonRecord = record;
  }
  ~MatchPenalty() override { Util::ResetServerClock(); }

  // The player ignored a match: the wait ends `seconds` after the clock's reading.
  DateTime PenaltyEndingIn(double seconds) {
    const List<int> minutes = MasterTable::Const()->PvPMatchIgnorePenalty;
    user->PvPMatchIgnoreCnt = minutes.Count() - 1;
    const DateTime end = Util::GetServerTime() + TimeSpan::FromSeconds(seconds);
    user->LastPvPMatchIgnoreDate = end.AddMinutes(-minutes.Last());
    EXPECT_EQ(user->GetPvPMatchPenaltyEndDate(), end);
    return end;
  }

  Handle<PvPMenu> OpenOn(int tab) {
    const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "PvPMenu"; });
    const Handle<PvPMenu> menu = Open<PvPMenu>("PvPMenu", [&](auto screen) { screen->Init(user, token, false); });
    menu->SelectTab(tab);
    Settle();
    return menu;
  }

  // An arena run drafted whole, its mastery spent, ready for its matches.
  void ReadyArenaRun(const Handle<PvPMenu>& menu) {
    const auto run = New<PvPArenaDeckInfo>();
    run->Deck =
        MasterTable::Instance()
            .MasterCard.Where([](const Ref<MasterCard>& card) { return card->isEnabled && card->Type == "Hero"; })
            .Select([](const Ref<MasterCard>& card) { return card->ID; })
            .Take(27);
    for (const MasteryType type : EnumValues<MasteryType>()) {
      int top = 0;
      for (const Ref<MasterCardCombination>& row : MasterTable::Instance().MasterMastery) {
        if (row->Type == EnumName(type)) top = std::max(top, row->Level);
      }
      run->Mastery.Add(top);
    }
    user->PvPArenaDeckInfo = run;
    menu->Send(EPopupMsg::NewUserInfoReceived, {user});
    Settle();
  }

  // Time passes on the server's clock and on the frames' together, as it does in play.
  void Pass(double seconds) {
    const DateTime from = Util::GetServerTime();
    for (double gone = 0; gone < seconds - 1e-6;) {
      const double step = std::min(0.02, seconds - gone);
      gone += step;
      ClockAt(from + TimeSpan::FromSeconds(gone));
      engine->Step(static_cast<float>(step));
    }
  }

  int Heard(const std::string& start) const {
    return hub->heard.Count([&](const std::string& line) { return line.starts_with(start); });
  }
};

TEST_F(MatchPenalty, BothPagesCountTheWaitCutToTheSecondOnceASecondAndTakeThePressOnceItIsOver) {
  struct Page {
    const char* name;
    int tab;
    const char* button;
  };
  for (const Page& page :
       {Page{"ranked", PvPMenu::PVP_PAGE_INDEX, "enter"}, Page{"arena", PvPMenu::PVP_ARENA_PAGE_INDEX, "arenaMatch"}}) {
    SCOPED_TRACE(page.name);
    ClockAt(kWednesday);
    const DateTime end = PenaltyEndingIn(3.3);
    const Handle<PvPMenu> menu = OpenOn(page.tab);
    if (page.tab == PvPMenu::PVP_ARENA_PAGE_INDEX) ReadyArenaRun(menu);
    const Handle<Label> caption = page.tab == PvPMenu::PVP_ARENA_PAGE_INDEX ? menu->pvpArenaPage->LBStartMatchBtn
                                                                            : menu->pvpPage->LBStartMatchBtn;
    const auto shows = [](int seconds) {
      return ClientUtil::GetRemainTimeStr(TimeSpan::FromSeconds(seconds), false, true);
    };
    const std::string ready = ClientUtil::GetLocalStr("LABEL_REQ_PVP");
    EXPECT_EQ(caption->GetText(), shows(3)) << "opened with 3.3 seconds left";
    hub->heard.Clear();
    driver->Tap(page.button);
    EXPECT_EQ(Heard("RequireToastMsg"), 1) << Text::Join(hub->heard, ", ");
    EXPECT_EQ(Heard("ReqJoinLobby"), 0);

    // Frame by frame: each new caption is a pass of the count, which reads the clock of that frame.
    ClockAt(end.AddSeconds(-3.3));
    List<std::pair<double, std::string>> passes;
    std::string last = caption->GetText();
    std::optional<double> readyAt;
    while (!readyAt && Util::GetServerTime() < end.AddSeconds(1.5)) {
      Pass(0.02);
      const double left = (end - Util::GetServerTime()).TotalSeconds();
      if (caption->GetText() == ready) {
        readyAt = left;
      } else if (caption->GetText() != last) {
        last = caption->GetText();
        passes.Add({left, last});
      }
    }
    ASSERT_GE(passes.Count(), 2);
    for (const auto& [left, text] : passes) {
      const double part = left - std::floor(left);
      if (left > 0 && part > 0.03 && part < 0.97) {
        EXPECT_EQ(text, shows(static_cast<int>(std::floor(left)))) << left << " s left, the part-second dropped";
      }
    }
    for (int n = 1; n < passes.Count(); ++n) {
      EXPECT_NEAR(passes[n - 1].first - passes[n].first, 1, 0.05) << "a pass each second";
    }
    ASSERT_TRUE(readyAt) << "the caption still counts a second and a half after the end";
    EXPECT_LE(*readyAt, 0) << "the caption was back before the end";
    EXPECT_NEAR(passes.Last().first - *readyAt, 1, 0.05) << "the caption is back with the next pass";

    hub->heard.Clear();
    driver->Tap(page.button);
    EXPECT_EQ(Heard("RequireToastMsg"), 0) << Text::Join(hub->heard, ", ");
    EXPECT_EQ(Heard("ReqJoinLobby"), 1) << Text::Join(hub->heard, ", ");
    Shot(std::string("pvp-penalty-over-") + page.name);
    menu->Close();
    Settle();
  }
}

}  // namespace
