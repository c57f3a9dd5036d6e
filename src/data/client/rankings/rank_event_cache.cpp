/*
 * Answers requests for the player's rank event record from one process-wide copy, and asks the
 * server when that copy is missing or more than 300 seconds old. Remember renews the record and
 * its stamp together, so a record handed in from elsewhere puts off the next call just as a
 * fetched one does.
 */
#include "data/client/rankings/rank_event_cache.h"

#include "core/record_copy.h"
#include "core/server_clock.h"
#include "data/master/master_rank.h"
#include "data/player/user_info.h"
#include "platform/scene/clock.h"

void RankMenuCache::Remember(const Ref<FiddleRankUserInfo>& mine) {
  myRankInfo = mine;
  myRankInfoTimeStamp = FrameClock::UnscaledNow();
}

void RankMenuCache::FetchMyRank(const Ref<UserInfo>& user, std::function<void(const Ref<FiddleRankUserInfo>&)> done) {
  if (!user) return;
  const Ref<MasterRank> event = MasterRank::FindOpen(Util::GetServerTime());
  if (!event) {
    // A request made between two events clears the cache, so the next event starts with a fetch.
    myRankInfo = nullptr;
    myRankInfoTimeStamp = -1;
    if (done) done(nullptr);
    return;
  }
  // The cache is not told which event it holds: just after the event changes it may answer for the last one.
  if (myRankInfo && myRankInfoTimeStamp != -1 && FrameClock::UnscaledNow() - myRankInfoTimeStamp <= kRefreshSeconds) {
    if (done) done(myRankInfo);
    return;
  }
  user->CallCloudFunction("GetSimpleMyRankInfo", {{"RankID", event->ID}}, [done](const CloudResult& result) {
    if (result.failed) return;
    const Value* info = result.reply.Find("RankInfo");
    if (!info || !info->IsMap()) return;
    auto mine = New<FiddleRankUserInfo>();
    Util::CopySameNameValues(*info, Ref<Object>(mine));
    // Stored before `done` runs, so a callback that reads the cache finds the new record there.
    Remember(mine);
    if (done) done(mine);
  });
}
