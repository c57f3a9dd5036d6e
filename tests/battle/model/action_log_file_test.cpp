/*
 * Encodes a small list of actions to bytes, decodes it again and compares the two as JSON, then
 * damages the bytes in several ways to see that decoding refuses them or still gives three
 * actions.
 */
#include "battle/model/action_log_file.h"

#include "battle/model/user_action.h"
#include "testing.h"

namespace {

List<Ref<UserAction>> SampleLog() {
  const auto first = New<UserAction>("SwapCard", -1, 70'000);
  first->UserId = std::string(200, 'u');
  first->SetTurn(3);
  first->Index = 4;
  first->ExtraBool = true;
  first->Param3 = 5;
  return {first, New<UserAction>("Attack", 2), New<UserAction>("SwapCard", 1, 0)};
}

TEST(ActionLogFile, KeepsEveryFieldAndWritesARepeatedTextOnce) {
  const std::string file = ActionLogFile::Encode(SampleLog());
  const List<Ref<UserAction>> read = ActionLogFile::Decode(file);
  EXPECT_EQ(ToJson(read), ToJson(SampleLog()));
  // ToJson leaves the turn out, so the comparison above would miss a lost turn.
  EXPECT_EQ(read[0]->GetTurn(), 3);
  EXPECT_EQ(read[1]->GetTurn(), -1);
  EXPECT_EQ(file.find("SwapCard"), file.rfind("SwapCard"));
  // The length 17 is given because the literal holds zero bytes, at which a plain C string would
  // end.
  EXPECT_EQ(file.substr(0, 17), std::string("\0\1\0\0\0\xFF\xFF\xFF\xFF\1\0\0\0\0\0\0\0", 17));
  EXPECT_TRUE(ActionLogFile::Decode(ActionLogFile::Encode({})).Empty());
}

TEST(ActionLogFile, RefusesWhatIsCutPaddedOrOfAnotherClassAndSurvivesAnyChangedByte) {
  const std::string file = ActionLogFile::Encode(SampleLog());
  EXPECT_THROW(ActionLogFile::Decode(file + '\0'), FormatError);
  EXPECT_THROW(ActionLogFile::Decode(Text::Replace(file, "UserAction", "MasterCard")), FormatError);
  for (size_t place = 0; place < file.size(); ++place) {
    EXPECT_THROW(ActionLogFile::Decode(file.substr(0, place)), FormatError) << place;
    std::string changed = file;
    // Flipping the low seven bits makes the byte differ whatever it was.
    changed[place] ^= 0x7F;
    try {
      EXPECT_EQ(ActionLogFile::Decode(changed).Count(), 3) << place;
    } catch (const FormatError&) {
      // The one error that a damaged file may give.
    }
  }
}

}  // namespace
