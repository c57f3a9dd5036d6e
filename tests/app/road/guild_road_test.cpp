#include "app/road/mode_road.h"
#include "core/local_text.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/user_info.h"
#include "features/guild/guild_home.h"
#include "features/guild/guild_menu.h"
#include "features/guild/guild_rank_menu.h"
#include "platform/scene/scene.h"

// A player who has come far enough founds a guild in the guild hall, gives it a notice, a greeting and another
// emblem, looks at the ranking from its home, and leaves it; the server keeps each step, and the hall is open again.
class GuildRoad : public ModeRoad {
 protected:
  static bool InGuild() { return Player() && Player()->HasGuild(); }
};

TEST_F(GuildRoad, AGuildIsFoundedDressedRankedAndLeftByTouch) {
  FirstStart();
  const Ref<ConstValue> rules = MasterTable::Const();
  SeedPlayer([&](Dict& profile) {
    profile.Set("Level", rules->CreateGuildReqLv);
    profile.Set("Gold", rules->CreateGuildGold + 100);
  });
  Launch();
  WaitForHub();
  Tap("mapBtn");
  driver->Wait(2);
  Tap("GuildMenu");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildMenu>()); }, "the guild hall");
  driver->Wait(0.5f);
  Shot("guild-hall");
  Tap("create");
  driver->WaitFor("CreateGuildPopup/found");
  Tap("CreateGuildPopup/name");
  driver->Type("Lamplight Road");
  Tap("CreateGuildPopup/frame#2");
  Tap("CreateGuildPopup/found");
  driver->WaitUntil(InGuild, "the new guild");
  EXPECT_EQ(Player()->GuildInfo->Name, "Lamplight Road");
  EXPECT_EQ(Player()->Gold, 100) << "the founding price";
  driver->WaitUntil([] { return !Scenes::Find<GuildMenu>(); }, "the hall to close");

  driver->Wait(3);  // the guild's token flies in
  Tap("GuildHome");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildHome>()); }, "the guild's home");
  driver->Wait(0.5f);
  Tap("info");
  driver->WaitFor("GuildInfoPopup/leave");
  Tap("noticeInput");
  driver->Type("Lanterns out at dusk");
  Tap("GuildInfoPopup/save");
  driver->WaitUntil([] { return Player()->GuildInfo->Notice == "Lanterns out at dusk"; }, "the notice");

  Tap("editHello");
  driver->WaitFor("SetGuildHelloMsgPopup/change");
  Tap("SetGuildHelloMsgPopup/text");
  driver->Type("Walkers welcome");
  Tap("SetGuildHelloMsgPopup/change");
  driver->WaitUntil([] { return Player()->GuildInfo->Hello == "Walkers welcome"; }, "the greeting");

  const int64_t founded = Player()->GuildInfo->Mark;
  Tap("editMark");
  driver->WaitFor("GuildMarkPopup/save");
  Tap("GuildMarkPopup/bg#2");  // a part offered to every guild costs nothing
  Tap("GuildMarkPopup/save");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([&] { return Player()->GuildInfo->Mark != founded; }, "the new emblem");
  Shot("guild-emblem");
  Tap("GuildMarkPopup/close");
  driver->Wait(0.5f);
  Tap("GuildInfoPopup/close");
  driver->Wait(0.5f);
  driver->Expect("GuildHome/notice", ClientUtil::GetLocalStr("PREFIX_GUILD_NOTICE") + " Lanterns out at dusk");
  Shot("guild-home");

  Tap("ranking");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildRankMenu>()); }, "the ranking");
  driver->Wait(0.5f);
  Shot("guild-ranking");
  Tap("GuildRankMenu/close");
  driver->Wait(0.5f);

  // The restart finds all of it on the server.
  Launch();
  WaitForHub();
  ASSERT_TRUE(InGuild());
  EXPECT_EQ(Player()->GuildInfo->Hello, "Walkers welcome");
  Tap("mapBtn");
  driver->Wait(2);
  Tap("GuildHome");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildHome>()); }, "the guild's home again");
  Tap("info");
  driver->WaitFor("GuildInfoPopup/leave");
  Tap("GuildInfoPopup/leave");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([] { return !Scenes::Find<GuildHome>(); }, "the home to close");
  EXPECT_FALSE(Player()->GuildInfo);
  driver->Wait(1);
  Tap("GuildMenu");
  driver->WaitUntil([] { return bool(Scenes::Find<GuildMenu>()); }, "the hall again");
  ExpectNoNotYet("the guild's road");
}
