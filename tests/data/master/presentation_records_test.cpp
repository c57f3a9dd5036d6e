#include "data/master/presentation_records.h"
#include "master_fixture.h"

namespace {

// The table names the device's kind of vibration by its number, the last of them being none at all.
TEST(PresentationRecords, AVibrationNamesItsKindByNumber) {
  for (const auto& [number, kind] :
       {std::pair{0, HapticKind::Selection}, {3, HapticKind::Failure}, {7, HapticKind::None}}) {
    const auto tuple = ReadRow<HapticTuple>(
        Format(R"({{"SoundFile": "reward", "HapticType": {0}, "pattern": [20, 40], "amplitudes": [255, 0]}})", number));
    EXPECT_EQ(tuple->HapticType, kind) << number;
    EXPECT_EQ(tuple->pattern, (List<int64_t>{20, 40}));
  }
}

}  // namespace
