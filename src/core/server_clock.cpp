#include "core/server_clock.h"

#include <mutex>

namespace {

// The two readings belong together, and workers read the clock while the main thread sets it.
struct Synchronisation {
  DateTime serverTime;
  DateTime updatedTime;
  bool received = false;
};

std::mutex syncMutex;
Synchronisation lastSync;
std::atomic<int64_t> zoneOffsetTicks{0};

Synchronisation LastSync() {
  std::scoped_lock lock(syncMutex);
  return lastSync;
}

// Measured in universal time, so that the clock does not jump when daylight saving begins or ends.
TimeSpan ElapsedSince(const Synchronisation& sync) { return DateTime::UtcNow() - sync.updatedTime; }

}  // namespace

namespace Util {

TimeSpan TimeZoneOffset() { return {zoneOffsetTicks.load(std::memory_order_relaxed)}; }

void SetTimeZoneOffset() {
  const DateTime universal = DateTime::UtcNow();
  const DateTime local = DateTime::Now();
  zoneOffsetTicks = TimeSpan::FromMinutes(RoundHalfAway((universal - local).TotalMinutes())).ticks;
}

bool IsEuropeTimeZone() {
  // The offset is universal minus local time, so UTC-2 gives +7,200 s and UTC+1 gives -3,600 s: the window holds the
  // device zones from UTC-2 to UTC, with a minute to spare at either end. It decides who is offered the e-mail login,
  // so accounts rely on it.
  const double seconds = TimeZoneOffset().TotalSeconds();
  return seconds >= -60 && seconds <= 7260;
}

void SetServerTime(DateTime time) {
  const Synchronisation sync{time, DateTime::UtcNow().AddSeconds(-1), true};
  std::scoped_lock lock(syncMutex);
  lastSync = sync;
}

DateTime GetServerTime() {
  const Synchronisation sync = LastSync();
  return sync.received ? sync.serverTime + ElapsedSince(sync) : DateTime::Now();
}

bool TimeUpdated() { return LastSync().received; }

void ResetServerClock() {
  zoneOffsetTicks = 0;
  std::scoped_lock lock(syncMutex);
  lastSync = {};
}

DateTime ToLocalTime(DateTime time) {
  const Synchronisation sync = LastSync();
  return time - TimeZoneOffset() - (sync.received ? ElapsedSince(sync) : TimeSpan{});
}

bool CheckOpenTime(DateTime openTime, DateTime closeTime) {
  const DateTime now = GetServerTime();
  return openTime <= now && now <= closeTime;
}

bool IsToday(DateTime time) { return time.Date() == GetServerTime().Date(); }

DateTime GetStartOfWeek(DateTime time) { return time.AddDays(-((time.DayOfWeek() + 6) % 7)); }

bool IsSameWeek(DateTime first, DateTime second) {
  return GetStartOfWeek(first).Date() == GetStartOfWeek(second).Date();
}

double TotalMilliSeconds(DateTime dateTime) {
  return static_cast<double>((dateTime - DateTime::UnixEpoch()).ticks / TimeSpan::kMillisecond);
}

}  // namespace Util
