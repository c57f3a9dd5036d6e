#include "server/service_fixture.h"

namespace {

// The bots' words in the world chat: each says its line once a server day, however often the server starts.
class BotChatTest : public ServiceTest {
 protected:
  BotChatTest() {
    content.Write("server/remote_config.json", "{'MinClientVersion': '0.1', 'ChatRoomChannels': ['English']}");
    content.Write("server/bots.json", "{'Names': ['Aldric', 'Brenna'], 'ChatLines': ['Hello', 'Good day']}");
    options.houseChat = [this](const std::string&, const std::string& channel, const std::string& line) {
      said.Add(channel + ": " + line);
    };
    options.bots = 2;
  }

  List<std::string> said;
};

TEST_F(BotChatTest, ABotSaysItsLineOnceADayThoughTheServerStartsAgain) {
  Restart();
  EXPECT_EQ(said, (List<std::string>{"English: Hello", "English: Good day"}));
  Restart();
  EXPECT_EQ(said.Count(), 2) << "the same day: the lines of before are the day's";
  now = now.AddDays(1);
  Restart();
  EXPECT_EQ(said.Count(), 4);
}

}  // namespace
