#include "features/modes/mode_battle.h"
#include "testing.h"
#include "ui/framework/boxes/popup_boxes.h"
#include "ui/screen_fixture.h"

namespace {

// A result line writes the value as the answer gives it: no thousands marks, and the stand-in when the key is missing.
TEST(ModeBattleReplyText, AValueStandsAsTheAnswerWritesIt) {
  const Dict reply{
      {"BaseScore", 20523}, {"Score", "1234567"}, {"ScoreRatio", 1.5}, {"TurnScore", 0}, {"Name", "Vorrax"}};
  struct Case {
    const char* key;
    const char* shown;
  };
  for (const Case& c : {Case{"BaseScore", "20523"}, Case{"Score", "1234567"}, Case{"ScoreRatio", "1.5"},
                        Case{"TurnScore", "0"}, Case{"Name", "Vorrax"}, Case{"Missing", "none"}}) {
    EXPECT_EQ(ModeBattle::ReplyText(reply, c.key, "none"), c.shown) << c.key;
  }
}

// An end that the server took already, with other choices sent before its answer was lost, ends the battle as a
// refused one does; a refusal the player can mend, or no answer at all, keeps the save for another try.
TEST(ModeBattleEndsTheBattle, TheRefusalsAfterWhichNoEndOfTheBattleIsTaken) {
  for (const char* key : {"INVALID_BATTLE_INFO", "POST_ERROR", "CALL_ID_REUSED"}) {
    EXPECT_TRUE(ModeBattle::EndsTheBattle(key)) << key;
  }
  for (const char* key : {"SHORTAGE_STAMINA", "UNABLE_TO_CONNECT_CHECK_NETWORK", ""}) {
    EXPECT_FALSE(ModeBattle::EndsTheBattle(key)) << key;
  }
}

// An end call that failed: a refusal that ends the battle forgets its save, says why and leaves once read; any other
// failure keeps the save, says the connection failed and offers the call again.
TEST_F(ScreenTest, AFailedEndCallLeavesOnlyWhenTheRefusalEndsTheBattle) {
  struct Case {
    bool ends;
    const char* shown;
    const char* ran;
  };
  for (const auto& [ends, shown, ran] :
       {Case{true, "INVALID_BATTLE_INFO", "leave"}, Case{false, "UNABLE_TO_CONNECT_CHECK_RETRY", "again"}}) {
    services.events.Clear();
    List<std::string> called;
    ModeBattle::EndFailed(hub, "INVALID_BATTLE_INFO", ends, [&] { called.Add("leave"); }, [&] { called.Add("again"); });
    Settle();
    const Handle<OkPopupBox> box = Top<OkPopupBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->label->GetText(), ClientUtil::GetLocalStr(shown));
    EXPECT_EQ(services.events.Contains("clear battle"), ends);
    EXPECT_TRUE(called.Empty()) << "only once the box is read";
    box->OnOkay();
    Settle();
    EXPECT_EQ(called, List<std::string>{ran});
  }
}

// An end call's answer takes the wait box down and tells the battle screen while the result is open; a result that
// closed meanwhile still has the box taken down, and is told nothing.
TEST_F(ScreenTest, AnEndsAnswerAlwaysTakesTheWaitBoxDown) {
  for (const bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    const Handle<ScenePopupController> result = Open("PopupBox");
    ASSERT_TRUE(result);
    result->SendToFather(EPopupMsg::WaitBoxOn);
    Settle();
    ASSERT_TRUE(hub->packetWaitBox->IsOpen());
    if (closed) result->Close();
    Settle();
    hub->heard.Clear();
    EXPECT_EQ(ModeBattle::EndAnswered(result), !closed);
    Settle();
    EXPECT_FALSE(hub->packetWaitBox->IsOpen());
    EXPECT_EQ(hub->heard.Contains("OnBattleEndResult PopupBox"), !closed);
    if (!closed) result->Close();
    Settle();
  }
}

// A recorded battle whose actions or start cannot be read is refused as one without them: no cover is left up.
TEST_F(ScreenTest, ARecordThatCannotBeReadIsAnInvalidReplay) {
  struct Case {
    const char* actions;
    const char* start;
  };
  for (const auto& [actions, start] : {Case{"[{\"Verb\": ", ""}, Case{"not json", "none"}, Case{"[{}]", "{broken"}}) {
    SCOPED_TRACE(actions);
    const Handle<ScenePopupController> host = Open("PopupBox");
    ASSERT_TRUE(host);
    services.events.Clear();
    hub->heard.Clear();
    ModeBattle::PlayRecorded(actions, nullptr, start, host, 3, "Rank");
    Settle();
    const Handle<OkPopupBox> box = Top<OkPopupBox>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->label->GetText(), ClientUtil::GetLocalStr("ERR_INVALID_REPLAY"));
    EXPECT_EQ(hub->heard.Where([](const std::string& h) { return h.starts_with("ShowBattleLoading"); }),
              List<std::string>{"ShowBattleLoading PopupBox False"});
    TakeErrors();
    EXPECT_TRUE(services.events.Where([](const std::string& e) { return e.starts_with("replay"); }).Empty());
    box->OnOkay();
    host->Close();
    Settle();
  }
}

}  // namespace
