/*
 * Checks a table that holds one value for each edition of the game: the full list, the default and
 * the value for the present build.
 */
#include "app/startup/replace_data.h"

#include <gtest/gtest.h>

namespace {

TEST(ReplaceData, TheBuildAnswersItsOwnEditionAndListsEveryEditionInOrder) {
  const List<std::string> all = ReplaceData::GetAll(ReplaceData::Type::BundleID);
  ASSERT_EQ(all.Count(), 7);
  EXPECT_EQ(all[0], ReplaceData::GetDefault(ReplaceData::Type::BundleID));
  // The build type serves as an index, so the list must keep the order of the enum.
  EXPECT_EQ(all[static_cast<int>(ReplaceData::Data::BuildType::Premium1)],
            ReplaceData::GetCurrent(ReplaceData::Type::BundleID));
  EXPECT_NE(ReplaceData::GetCurrent(ReplaceData::Type::BundleID), all[0]);
  // Every edition has an identifier of its own.
  for (int i = 0; i < all.Count(); ++i) {
    for (int j = i + 1; j < all.Count(); ++j) EXPECT_NE(all[i], all[j]) << i << " " << j;
  }
}

TEST(ReplaceData, ARowAnswersForTheBuildItWasGiven) {
  const ReplaceData::Data row("a", "b", "c", "d", "e", "f", "g");
  // The fourth value belongs to this build; the first is the default.
  EXPECT_EQ(row.GetData(), "d");
  EXPECT_EQ(row.GetDefaultData(), "a");
  EXPECT_EQ(row.GetAllData(), (List<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
}

}  // namespace
