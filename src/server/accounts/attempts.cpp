/*
 * Two ways of holding a source back. AttemptLimit keeps a row for each attempt in the store, and
 * asking and counting are separate calls: IsReached adds nothing, so a caller asks it before it
 * calls Count. WorkBudget keeps its buckets in memory and asks and takes in one step, under its
 * mutex.
 */
#include "server/accounts/attempts.h"

#include "server/accounts/secrets.h"
#include "server/store/database.h"

AttemptLimit::AttemptLimit(Database& database, std::string_view kind, int most, TimeSpan window)
    : database_(database), kind_(kind), most_(most), window_(window) {}

// The kind is hashed along with the source, so the same source is counted apart under "mail to"
// and "mail from".
std::string AttemptLimit::KeyOf(const std::string& source) const { return Secrets::HashToken(kind_ + ":" + source); }

bool AttemptLimit::IsReached(const std::string& source) {
  const auto row = database_.QueryOne("SELECT COUNT(*) AS count FROM attempts WHERE key_hash = ? AND expires_at > ?",
                                      KeyOf(source), DateTime::UtcNow());
  // With a limit of 3, the third live row makes this true: three attempts pass, and the fourth
  // waits until a row runs out.
  return (*row)["count"].As<int64_t>() >= most_;
}

int64_t AttemptLimit::Count(const std::string& source) {
  const DateTime now = DateTime::UtcNow();
  database_.Run("DELETE FROM attempts WHERE expires_at <= ?", now);
  return (*database_.QueryOne("INSERT INTO attempts (key_hash, expires_at) VALUES (?, ?) RETURNING rowid AS id",
                              KeyOf(source), now + window_))["id"]
      .As<int64_t>();
}

AttemptLimit::Recent AttemptLimit::Of(const std::string& source) {
  const auto row = database_.QueryOne(
      "SELECT COUNT(*) AS count, MAX(expires_at) AS latest FROM attempts WHERE key_hash = ? AND expires_at > ?",
      KeyOf(source), DateTime::UtcNow());
  Recent recent{.count = (*row)["count"].As<int64_t>()};
  // A row holds only its expiry, so the window is taken off again; with no rows MAX is null, and
  // must not be read.
  if (recent.count > 0) recent.latest = DateTime::FromTicks((*row)["latest"].As<int64_t>()) - window_;
  return recent;
}

void AttemptLimit::Forget(Database& database, int64_t attempt) {
  database.Run("DELETE FROM attempts WHERE rowid = ?", attempt);
}

double WorkBudget::Level(const Bucket& bucket, DateTime now) const {
  // With a burst of 20 and a third of a unit a second, 2 units become 5 after 9 s, and stop at 20
  // after 54 s. A clock set back adds nothing, but takes nothing either.
  return std::min(burst_, bucket.units + std::max(0.0, (now - bucket.at).TotalSeconds()) * perSecond_);
}

bool WorkBudget::Take(const std::string& source) {
  const std::lock_guard lock(mutex_);
  const DateTime now = DateTime::UtcNow();
  if (buckets_.size() >= kMostKept) {
    // A full bucket is what try_emplace would make anew, so dropping it gives its source nothing
    // extra.
    std::erase_if(buckets_, [&](const auto& each) { return Level(each.second, now) >= burst_; });
  }
  const auto [place, made] = buckets_.try_emplace(source, Bucket{burst_, now});
  Bucket& bucket = place->second;
  bucket.units = Level(bucket, now);
  bucket.at = now;
  if (bucket.units < 1) return false;
  bucket.units -= 1;
  return true;
}
