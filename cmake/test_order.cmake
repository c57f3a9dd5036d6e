# Read by ctest after the suites' tests are discovered. A parallel run starts its tests in descending order of cost and
# takes the cost from its last run; a fresh build has no last run, so the longest tests would start wherever they fall
# and the run would wait for them at its end. Their rough seconds under the sanitizers put them first.
set(long_tests
  NewcomerHour.ANewcomerPlaysAnHourFromTheTitleByTouch 550
  DungeonEventRoad.TheSledRunsAreEnteredFreeOnceADayThenForTicketsChargedAtTheStation 160
  PvPRoad.AnArenaDuelIsPlayedAgainstTheBotAndTheFinishedRunsRewardIsClaimed 110
  RaidRoad.ABossIsSummonedFoughtWithFriendsFelledAndPaidAndABestBattleReplayed 100
  EveryMode.SurvivesAShortSoakThatUsesEveryVerb 100
  GuildBattleRoad.AHouseMembersBattleOnTheGuildsTileIsWatchedAndItsFighterDuelled 90
  RaidTest.AThousandClaimsAtOnceCountEachBattleOnceAndTheBossFallsOnce 80)
while(long_tests)
  list(POP_FRONT long_tests test cost)
  set_tests_properties(${test} PROPERTIES COST ${cost})
endwhile()
