/*
 * Checks how the hub reacts when its chat and guild rooms end, change state or wait for their
 * channels. ScriptedRooms notes each request as text in `asked`, so a test drives the hub, steps
 * the engine where a delay matters, and compares the list in order. Clearing `asked` or `heard`
 * between phases keeps earlier entries out of the next comparison.
 */
#include <filesystem>
#include <thread>

#include "app/hub/hub_fixture.h"
#include "app/hub/room_callbacks.h"
#include "app/hub/scripted_rooms.h"
#include "data/client/game_server_client.h"

TEST_F(HubTest, RoomsThatEndAreJoinedAgainUnlessThePlayerWasKicked) {
  ScriptedRooms rooms;
  hub->OnChatRoomLeave(1000, "c1", "s1");
  hub->OnGuildRoomLeave(1004, "g1", "s2");
  // Code 1004 brings no guild request even after the wait: at 1.1 seconds the list holds the
  // chat's alone.
  EXPECT_TRUE(rooms.asked.Empty()) << "a normal end waits a second";
  engine->StepFor(1.1f);
  EXPECT_EQ(rooms.asked, List<std::string>{"connect chat"});
  rooms.asked.Clear();
  // These codes are answered within the call, with no engine step, and each request carries the
  // strings the room was left with.
  hub->OnChatRoomLeave(4002, "c1", "s1");
  hub->OnGuildRoomLeave(1006, "g1", "s2");
  EXPECT_EQ(rooms.asked, (List<std::string>{"rejoin chat c1 s1", "rejoin guild g1 s2"}));
  const auto errors = log.entries.Where([](const LogEntry& entry) { return entry.level == LogLevel::Error; });
  EXPECT_EQ(errors.Select([](const LogEntry& entry) { return entry.message; }),
            (List<std::string>{"chatRoom.OnLeave (Code : 4002)", "guildRoom.OnLeave (Code : 1006)"}));
  log.entries.Clear();

  rooms.asked.Clear();
  // Only the lobby is marked joined here, so the pause and the resume must reach it and no other
  // room.
  rooms.lobbyJoined = true;
  engine->NotifyPause(true);
  engine->NotifyPause(false);
  EXPECT_EQ(rooms.asked, (List<std::string>{"lobby Pause", "lobby Resume"}));
}

TEST_F(HubTest, AScreenThatFollowsARoomHearsWhatItMissedAndWhatChanges) {
  ScriptedRooms rooms;
  rooms.guildJoined = true;
  // The keys are out of alphabetical order, so "b,a" below also shows that insertion order is
  // kept.
  rooms.online = Dict{{"b", 1}, {"a", 2}};
  List<std::string> heard;
  const Ref<GuildRoomCallback> guild = New<GuildRoomCallback>();
  guild->onChangeConnectionState = [&](ChatRoomConnection state) { heard.Add(EnumName(state)); };
  guild->onChangeOnlineMemberList = [&](const Dict& members) { heard.Add(Text::Join(members.Keys(), ",")); };
  const Ref<ChatRoomCallback> chat = New<ChatRoomCallback>();
  chat->onChangeConnectionState = guild->onChangeConnectionState;
  // Set before anyone registers, so the receiver can learn of it only from its registration.
  hub->SetGuildRoomConnectionState(ChatRoomConnection::Connected);
  hub->Send(EPopupMsg::RegistGuildRoomCallback, {guild});
  hub->Send(EPopupMsg::RegistChatRoomCallback, {chat});
  // Each ends with the hub's own state; the chat room is not joined yet.
  EXPECT_EQ(heard, (List<std::string>{"Connected", "b,a", "Connected", "Connecting"}));

  heard.Clear();
  hub->GuildRoomStateChange(Dict{{"onlineMembers", Dict{{"c", 1}, {"a", 1}}}});
  // A change without "onlineMembers" must not repeat the member list, so `heard` gains nothing
  // here.
  hub->GuildRoomStateChange(Dict{{"notice", "hello"}});
  hub->SetChatRoomConnectionState(ChatRoomConnection::Failed);
  EXPECT_EQ(heard, (List<std::string>{"c,a", "Failed"}));

  hub->Send(EPopupMsg::RegistChatRoomCallback, {Ref<ChatRoomCallback>()});
  hub->SetChatRoomConnectionState(ChatRoomConnection::Connected);
  EXPECT_EQ(heard.Count(), 2) << "an empty registration only forgets the receiver";
  rooms.asked.Clear();
  // This comes last because the hub is gone afterwards; the chat room, never joined, gets no leave
  // request.
  DestroyNow(hub->GetNode());
  EXPECT_EQ(rooms.asked, (List<std::string>{"leave guild lobby", "leave guild"}));
}

TEST_F(HubTest, TheChatRoomIsJoinedOnceItsChannelsAreKnown) {
  std::filesystem::create_directories(AppFolders::Data() + "/server");
  File::WriteAtomic(AppFolders::Data() + "/server/remote_config.json",
                    R"({"ChatRoomChannels": ["English", "Korean", 7]})");
  GameServerClient::Instance().InitServerClient({.localBots = 0});
  ScriptedRooms rooms;
  hub->ConnectRooms();
  EXPECT_TRUE(rooms.asked.Empty());
  // The channels come from the server's answer: a busy machine may take seconds for it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The loop ends at the first request; after 30 seconds it gives up, and the comparison below
  // fails on an empty list instead of hanging.
  while (rooms.asked.Empty() && std::chrono::steady_clock::now() < giveUp) {
    engine->StepFor(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(rooms.asked, List<std::string>{"connect chat"});
  List<std::string> channels;
  // The callback must run inside Send, since `channels` is read on the next line; the bare 7 of
  // the config arrives as the text "7".
  hub->Send(EPopupMsg::GetChatChannels, {CallbackObject<List<std::string>>([&](auto listed) { channels = listed; })});
  EXPECT_EQ(channels, (List<std::string>{"English", "Korean", "7"}));
}
