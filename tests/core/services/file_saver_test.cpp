/*
 * Runs saves and loads in a temporary install, with callbacks that note their answers in one list
 * so that values and order can both be checked. Before a test compares files or late answers, it
 * steps frames or calls Restart, which finishes pending writes. Expected errors have to be taken
 * from the log, or the fixture fails the test.
 */
#include "core/services/file_saver.h"

#include "battle/model/user_action.h"
#include "core/services/saved_object.h"
#include "core/services/services_fixture.h"

using testing::HasSubstr;

class FileSaverTest : public ServicesTest {
 protected:
  // The callback holds this, and the base class tears the engine down after heard is gone, so a
  // test has to see its answers before it ends.
  FileSaver::Done Note(std::string name) {
    return [this, name](const Value& result) { heard.Add(name + "=" + result.ToString()); };
  }

  List<std::string> heard;
};

TEST_F(FileSaverTest, ASavedBattleComesBackUnchanged) {
  const auto pick = New<UserAction>("Pick", -5, 1 << 30);
  pick->UserId = "용사";
  pick->SetTurn(4);
  const auto relay = New<MiddleManAction>("Relay");
  relay->obj = Dict{{"a", List<Value>{1, int64_t{1}, 0.1f, 0.1, true, nullptr, DateTime(2030, 1, 2)}}};
  const List<Ref<UserAction>> actions{pick, relay};
  FileSaver::SaveFileAsync(actions, CachePath("Battle/1.bytes"));
  Restart();

  Value read;
  FileSaver::ReadFileAsync(CachePath("Battle/1.bytes"), [&](const Value& result) { read = result; });
  Await([&] { return !read.IsNone(); });
  const auto loaded = read.As<List<Ref<UserAction>>>();
  EXPECT_EQ(ToJson(loaded), ToJson(actions));
  EXPECT_EQ(loaded[0]->GetTurn(), 4);
  EXPECT_EQ(loaded[1].Cast<MiddleManAction>()->obj["a"].AsList(), relay->obj["a"].AsList());
}

TEST_F(FileSaverTest, CutFilesAndOtherClassesAreRefused) {
  const std::string bytes = SavedObject::Encode(List<Value>{New<UserAction>("Pick")});
  for (size_t size = 0; size < bytes.size(); ++size)
    EXPECT_THROW(SavedObject::Decode(bytes.substr(0, size)), FormatError);
  // Both names have ten letters, so the data keeps its length and differs in the class alone.
  EXPECT_THROW(SavedObject::Decode(Text::Replace(bytes, "UserAction", "MasterCard")), FormatError);

  // A save that fails leaves the old file.
  File::WriteAtomic(CachePath("save"), bytes);
  FileSaver::SaveFileAsync(New<Replay>(), CachePath("save"));
  Restart();
  EXPECT_THAT(TakeErrors(), HasSubstr("Replay cannot be saved"));
  EXPECT_EQ(File::Read(CachePath("save")), bytes);
}

TEST_F(FileSaverTest, ABusyPathFinishesItsEarlierOperationFirst) {
  const std::string path = CachePath("new/folder/file");
  FileSaver::WriteBytesToFileAsync("one", path, Note("write"));
  FileSaver::ReadBytesToFileAsync(path, Note("overtaken read"));
  FileSaver::SaveFileAsync("code", path, Note("save"));
  FileSaver::ReadFileAsync(path, Note("first read"));
  FileSaver::ReadFileAsync(path, Note("last read"));
  // No frame has run yet: each new call on the path made the one before it answer, so four of the
  // five are heard.
  EXPECT_EQ(heard, (List<std::string>{"write=", "overtaken read=", "save=", "first read=code"}));
  Await([&] { return heard.Count() == 5; });
  engine->StepFrames(3);
  // Takes everything from index 4 on, so a second answer during the three extra frames would show
  // as one more entry.
  EXPECT_EQ(heard.GetRange(4, heard.Count() - 4), List<std::string>{"last read=code"});
}

TEST_F(FileSaverTest, FailuresAreLoggedAndStillAnswered) {
  std::atomic<bool> failed = false;
  FileSaver::ReadFileAsync(CachePath("missing"), Note("read"), [&] { failed = true; });
  Await([&] { return heard.Count() == 1; });
  // Nothing steps after the wait, so the failure callback must have run by the time the answer
  // came.
  EXPECT_TRUE(failed);
  EXPECT_THAT(TakeErrors(), HasSubstr("missing"));

  FileSaver::WriteBytesToFileAsync("x", CachePath("../escaped"), Note("write"));
  Await([&] { return heard.Count() == 2; });
  EXPECT_EQ(heard, (List<std::string>{"read=", "write="}));
  EXPECT_THAT(TakeErrors(), HasSubstr("leaves its folder"));
  EXPECT_FALSE(File::Exists(AppFolders::Data() + "/escaped"));
}

TEST_F(FileSaverTest, ASaveWhileQuittingReachesTheDisk) {
  engine->Quit();
  FileSaver::SaveFileAsync("last words", CachePath("save"));
  Restart();
  EXPECT_EQ(FileSaver::BinaryDeserialize(CachePath("save")), Value("last words"));
}

TEST_F(FileSaverTest, ReadsResources) {
  File::WriteAtomic(assets.Path() + "/Sheet.bytes", SavedObject::Encode("parts"));
  EXPECT_EQ(FileSaver::BinaryDeserializeFromResource("Sheet"), Value("parts"));
  // For a missing resource the failure callback runs alone and "other=" is never noted, whereas
  // ReadFileAsync above answers as well.
  FileSaver::BinaryDeserializeFromResource("Other", Note("other"), [&] { heard.Add("failed"); });
  EXPECT_THAT(TakeErrors(), testing::StartsWith("Other\n"));
  FileSaver::BinaryDeserializeFromResource("Sheet", Note("sheet"));
  Restart();
  EXPECT_EQ(heard, (List<std::string>{"failed", "sheet=parts"}));
}
