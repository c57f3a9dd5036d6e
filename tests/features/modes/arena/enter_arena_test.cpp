#include "core/local_text.h"
#include "data/master/master_table.h"
#include "data/master/master_world_map_token.h"
#include "data/player/player_fixture.h"
#include "features/modes/arena/enter_arena_popup.h"
#include "platform/widgets/label.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

class EnterArenaTest : public ScreenTest {
 protected:
  Handle<EnterArenaPopup> OpenEntry() {
    const Ref<MasterWorldMapToken> token = MasterTable::Instance().MasterWorldMapToken.Find(
        [](const Ref<MasterWorldMapToken>& row) { return row->StartScene == "EnterArena"; });
    return Open<EnterArenaPopup>("EnterArena", [&](Handle<EnterArenaPopup> entry) { entry->Init(user, token, false); });
  }
};

// A start whose answer brings no run is refused on the entry with the answer's error, and no battle opens.
TEST_F(EnterArenaTest, AStartAnsweredWithoutARunShowsItsErrorAndOpensNoBattle) {
  struct Case {
    bool failed;
    std::string error;  // of a failed answer
    std::string shown;  // the text key of the box
  };
  for (const Case& c : {Case{false, "", "INVALID_BATTLE_INFO"}, Case{true, "SHORTAGE_CASH", "SHORTAGE_CASH"}}) {
    const Handle<EnterArenaPopup> entry = OpenEntry();
    for (const bool legend : {false, true}) {
      offline->calls.Clear();
      legend ? entry->SendLegendArenaStartPacket() : entry->SendArenaStartPacket();
      ASSERT_EQ(offline->calls.Count(), 1);
      EXPECT_EQ(offline->calls[0].function, legend ? "LegendArenaStart" : "ArenaStart");
      offline->calls[0].finish({.failed = c.failed, .error = c.error, .reply = {{"ErrNo", "0"}}});
      Settle();
      const Handle<OkPopupBox> box = Top<OkPopupBox>();
      ASSERT_TRUE(box) << c.shown;
      EXPECT_EQ(box->label->GetText(), ClientUtil::GetLocalStr(c.shown));
      const List<std::string> covers =
          hub->heard.Where([](const std::string& line) { return line.starts_with("ShowBattleLoading"); });
      ASSERT_FALSE(covers.Empty());
      EXPECT_EQ(covers.Last(), "ShowBattleLoading EnterArena " + Value(false).ToString()) << "the cover is taken down";
      EXPECT_FALSE(hub->heard.Contains("Opened Battle2"));
      box->ReqClose();
      Settle();
    }
    entry->Close();
    Settle();
  }
}

}  // namespace
