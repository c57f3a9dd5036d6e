#include "app/road/mode_road.h"
#include "base/paths.h"
#include "core/local_text.h"
#include "core/server_clock.h"
#include "data/master/const_value.h"
#include "data/master/master_table.h"
#include "data/player/chat_info.h"
#include "data/player/user_base.h"
#include "data/player/user_info.h"
#include "features/meta/social/chat/channel_chat.h"
#include "features/meta/social/chat/chat_menu.h"
#include "features/meta/social/chat/chat_moderation.h"
#include "features/meta/social/chat/chat_rows.h"
#include "features/meta/social/chat/select_chat_channel.h"
#include "features/meta/social/profile/user_profile_popup.h"
#include "platform/device/child_process.h"
#include "platform/render/screen.h"
#include "platform/scene/clock.h"
#include "platform/scene/scene.h"
#include "platform/scene/seen_places.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/label.h"
#include "ui/framework/lists/ui_list.h"
#include "ui/framework/parts/slide_panel.h"

namespace {

Handle<ChannelChat> Chat() { return Scenes::Find<ChannelChat>(); }

List<Ref<ChatInfo>> Shown() { return Chat()->chatList->GetDataList<Ref<ChatInfo>>(); }

std::string SpeakerOf(const Ref<ChatInfo>& line) {
  return line && line->Msg.Contains("UserId") ? line->Msg["UserId"].ToString() : "";
}

// The chat's rows that name a speaker, top to bottom: the n-th of them is "speaker#n" on the screen.
int SpeakerPlace(const std::string& playerId) {
  int place = 0;
  for (const Ref<ChatInfo>& line : Shown()) {
    if (!line->Msg.Contains("Nick")) continue;
    ++place;
    if (SpeakerOf(line) == playerId) return place;
  }
  return -1;
}

class ChatRoad : public ModeRoad {
 protected:
  ChatRoad() {
    bots = 2;
    StartServer();
  }

  void Say(const std::string& text) {
    Tap("chatInput");
    driver->Type(text);
    Tap("chatSend");
  }

  void OpenChat() {
    Tap("chatBtn");
    driver->WaitFor("chatInput");
    driver->WaitUntil([] { return Chat()->curChannel == "English"; }, "the player's channel");
  }

  // A house player's line, which the room kept among its recent ones.
  std::string HouseSpeaker() {
    std::string speaker;
    driver->WaitUntil(
        [&] {
          for (const Ref<ChatInfo>& line : Shown()) {
            const std::string id = SpeakerOf(line);
            if (!id.empty() && id != Player()->objectId) speaker = id;
          }
          return !speaker.empty();
        },
        "a house player's line");
    return speaker;
  }
};

TEST_F(ChatRoad, ALineIsSaidAForbiddenWordMaskedAHousePlayerReportedOnceAndBannedAndAFlooderHeldBack) {
  FirstStart();
  OpenChat();
  const std::string house = HouseSpeaker();
  driver->Wait(0.5f);
  Shot("chat-channel");
  // The channel's name stands in from the panel's edge as the tabs above it do, at every size.
  for (const auto& [width, height] : {std::pair{768, 1024}, {540, 1260}, {540, 960}}) {
    Screen::SetSize(width, height);
    driver->Wait(0.1f);
    const Handle<Node> tab = Scenes::Find<ChatMenu>()->GetNode()->FindDeep("worldTab");
    EXPECT_GE(SeenPlace(game->GetFrontEnd(), Chat()->channelName->GetNode()).Left(),
              SeenPlace(game->GetFrontEnd(), tab).Left())
        << width << "x" << height;
  }

  // The player's own line comes back from the room, stamped with the player's name.
  Say("Hello, everyone!");
  const std::string me = Player()->objectId;
  driver->WaitUntil(
      [&] {
        return Shown().Any([&](const Ref<ChatInfo>& line) {
          return SpeakerOf(line) == me && line->Msg.GetOr("Msg").ToString() == "Hello, everyone!";
        });
      },
      "the player's line");
  EXPECT_EQ(UserBase::GetNickname(Shown().First()->Msg["Nick"].ToString()), kFirstPlayer);

  // A forbidden word: the room says the line as it was typed, and its row masks the word.
  Say("you bastard");
  const auto rude = [&] {
    return Shown().Find([&](const Ref<ChatInfo>& line) {
      return SpeakerOf(line) == me && line->Msg.GetOr("Msg").ToString() == "you bastard";
    });
  };
  driver->WaitUntil([&] { return bool(rude()); }, "the line with its forbidden word");
  const std::string row = rude()->GetChatText();
  EXPECT_TRUE(Text::Contains(row, "you *******")) << row;
  EXPECT_TRUE(driver->IsVisible("\"" + row + "\"")) << row;

  // The house player is reported once; the same line a second time is refused, and the button stays off.
  Tap(Format("speaker#{0}", SpeakerPlace(house)));
  driver->WaitFor("chatContext");
  Shot("chat-context");
  Tap("contextReport");
  driver->WaitFor("reportSend");
  driver->Wait(0.5f);
  Shot("chat-report");
  Tap("reportSend");
  driver->WaitFor("PopupBox/ok");
  Tap("PopupBox/ok");
  driver->WaitUntil([] { return !Scenes::Find<ChatReportPopup>(); }, "the report sent");
  Tap(Format("speaker#{0}", SpeakerPlace(house)));
  Tap("contextReport");
  Tap("reportSend");
  driver->WaitFor("\"" + ClientUtil::GetLocalStr("AlreadyReport") + "\"");
  EXPECT_FALSE(Scenes::Find<ChatReportPopup>()->reportBtn->IsInteractable());
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<ChatReportPopup>(); }, "the report closed");

  // The house player's profile: the menu waits over the line for it, and goes once it is shown.
  Tap(Format("speaker#{0}", SpeakerPlace(house)));
  Tap("contextProfile");
  driver->WaitUntil([] { return bool(Scenes::Find<UserProfilePopup>()); }, "the house player's profile");
  EXPECT_EQ(Scenes::Find<UserProfilePopup>()->info->objectId, house);
  driver->WaitUntil([this] { return !driver->IsVisible("chatContext"); }, "the menu gone");
  Shot("chat-profile");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<UserProfilePopup>(); }, "the profile closed");

  // Banned: the house player's lines go, and the ban list names them.
  Tap(Format("speaker#{0}", SpeakerPlace(house)));
  Tap("contextBan");
  Tap("YesNoPopupBox/yes");
  driver->WaitUntil([&] { return !Shown().Any([&](const Ref<ChatInfo>& line) { return SpeakerOf(line) == house; }); },
                    "the banned player's lines gone");
  ASSERT_EQ(Player()->BanUsers.Count(), 1);
  EXPECT_EQ(Player()->BanUsers[0]->UserID, house);
  Tap("chatBans");
  driver->WaitFor("bannedPlayer");
  Shot("chat-bans");
  driver->Back();
  driver->WaitUntil([] { return !Scenes::Find<ChatBanUsers>(); }, "the ban list closed");

  // Lines in a quick row: the one that lifts the speaker's points over the limit is still said, and the panel holds
  // the next back for a while with its toast. Four do it on a quick machine; a slow one drains the points between
  // them. The room said every line sent and keeps no silence of its own.
  const DateTime silenceBefore = Player()->ChatSilence;
  int sent = 0;
  while (sent < 10 && !Chat()->pace->SilenceLeft(FrameClock::RealNow())) {
    ++sent;
    Say(Format("Line {0}", sent));
  }
  ASSERT_TRUE(Chat()->pace->SilenceLeft(FrameClock::RealNow())) << "the panel's pace";
  const std::string last = Format("Line {0}", sent);
  driver->WaitUntil(
      [&] {
        return Shown().Any([&](const Ref<ChatInfo>& line) {
          return SpeakerOf(line) == me && line->Msg.GetOr("Msg").ToString() == last;
        });
      },
      "the line that ran over the pace, said");
  Say("One line too many");
  driver->WaitUntil(
      [&] {
        for (int seconds = 0; seconds <= MasterTable::Const()->FastChatSilenceSec; ++seconds) {
          if (driver->IsVisible("\"" + ClientUtil::GetLocalStr("TOO_FAST_CHAT", false, double(seconds)) + "\""))
            return true;
        }
        return false;
      },
      "the panel's toast");
  driver->Wait(2);
  EXPECT_FALSE(Shown().Any([](const Ref<ChatInfo>& line) {
    return line->Msg.GetOr("Msg").ToString() == "One line too many";
  })) << "the line held back was sent";
  EXPECT_EQ(Player()->ChatSilence, silenceBefore) << "a silence kept in the store";
  EXPECT_FALSE(driver->IsVisible("chatSilence")) << "a silence shown";
  Shot("chat-too-fast");

  // The channel's choice: the player's own is marked and cannot be taken; a tap on another enters it.
  Tap("chatChannels");
  driver->WaitUntil([] { return bool(Scenes::Find<SelectChatChannel>()); }, "the channels");
  driver->Wait(0.5f);
  Shot("chat-channels");
  // A tap on the shade closes nothing: the hub's back button, over the channels, is their way out.
  ExpectTheHubsBackButtonAlone(Scenes::Find<SelectChatChannel>()->GetNode(), "the channels");
  Tap("English_ II");
  driver->WaitUntil([] { return Chat()->curChannel == "English_ II"; }, "the second channel");
  driver->WaitUntil([] { return !Shown().Empty() && Shown().First()->Type == "EnterChannel"; }, "the entry's line");
  EXPECT_EQ(Chat()->channelName->GetText(), ChatText::ChannelName("English_ II"));
  Shot("chat-second-channel");
  ExpectNoNotYet("the chat");
}

// A second game on the same server says a line in the same channel, and the first game hears it.
constexpr const char* kSecondGame = R"(tap chatBtn
wait-for chatInput
wait 2
tap chatInput
type Greetings from Ash
tap chatSend
wait 8
)";

TEST_F(ChatRoad, TwoGamesOnOneServerHearEachOther) {
  FirstStart();
  OpenChat();
  // The drawer has no close of its own: the hub's back button stands over it, the shade beside it only holds the hub
  // back, and the back key puts it away.
  const Handle<SlidePanel> drawer = Scenes::Find<ChatMenu>()->slider;
  ExpectTheHubsBackButtonAlone(drawer->GetNode(), "the chat");
  Shot("chat-drawer-back");
  TapTheShadeBeside(drawer);
  EXPECT_TRUE(drawer->IsOpen()) << "a tap on the shade leaves the chat out";
  // With the chat shut, the other game's line comes up in the balloon beside the chat's button.
  driver->Back();
  driver->WaitUntil([this] { return !driver->IsVisible("chatInput"); }, "the chat shut");
  const auto other = StartSecondGame("Ash", kSecondGame);
  // The second game has a newcomer's start to make first.
  ASSERT_TRUE(WaitInRealTime([this] { return driver->IsVisible("chatBalloon"); }, 120)) << "the balloon";
  EXPECT_TRUE(Text::Contains(Scenes::Find<ChatMenu>()->chatBalloonText->GetText(), "Ash: Greetings"));
  Shot("chat-balloon");
  OpenChat();
  const auto heard = [] {
    return Shown().Any([](const Ref<ChatInfo>& line) {
      return line->Msg.GetOr("Msg").ToString() == "Greetings from Ash" &&
             UserBase::GetNickname(line->Msg.GetOr("Nick").ToString()) == "Ash";
    });
  };
  ASSERT_TRUE(WaitInRealTime(heard, 30)) << "the other game's line";
  Shot("chat-two-games");
  Say("Welcome, Ash!");
  driver->WaitUntil(
      [] {
        return Shown().Any(
            [](const Ref<ChatInfo>& line) { return line->Msg.GetOr("Msg").ToString() == "Welcome, Ash!"; });
      },
      "the answer");
  ExpectNoNotYet("the chat");
}

// The server starts again: the channel still tells the player's own line, stamped with the time it was said.
TEST_F(ChatRoad, ALineSaidBeforeTheServerStartsAgainIsHeardAfterWithItsOwnTime) {
  FirstStart();
  OpenChat();
  Say("Hello from the Turnip Fields");
  const auto mine = [] {
    return Shown().Find(
        [](const Ref<ChatInfo>& line) { return line->Msg.GetOr("Msg").ToString() == "Hello from the Turnip Fields"; });
  };
  driver->WaitUntil([&] { return bool(mine()); }, "the player's line");
  const int64_t said = mine()->TimeStamp;
  Quit();
  server.reset();
  StartServer();
  Launch();
  WaitForHub();
  OpenChat();
  driver->WaitUntil([&] { return bool(mine()); }, "the player's line after the restart");
  EXPECT_EQ(mine()->TimeStamp, said) << "the line keeps the time it was said";
  Shot("chat-after-restart");
}

}  // namespace
