/*
 * A map from token hash to expiry, filled from the store by Load and then kept up by Add and
 * Remove. Entries that have run out leave in two ways: Holds drops the one it is asked for, and
 * Add now and then sweeps them all.
 */
#include "server/accounts/live_tokens.h"

#include "server/store/database.h"

void LiveTokens::Load(Database& database) {
  const DateTime now = DateTime::UtcNow();
  std::unordered_map<std::string, DateTime> loaded;
  for (const Dict& row : database.Query("SELECT token_hash, expires_at FROM sessions WHERE expires_at > ?", now)) {
    loaded.emplace(row["token_hash"].AsText(), DateTime::FromTicks(row["expires_at"].As<int64_t>()));
  }
  // The query runs before the lock is taken, so Holds never waits for it. An Add made in between
  // would be lost in the swap.
  const std::lock_guard lock(mutex_);
  expiries_ = std::move(loaded);
  sweepAt_ = std::max(kFirstSweep, 2 * expiries_.size());
}

void LiveTokens::Add(const std::string& hash, DateTime expiresAt) {
  const std::lock_guard lock(mutex_);
  expiries_[hash] = expiresAt;
  if (expiries_.size() >= sweepAt_) ForgetRunOut(DateTime::UtcNow());
}

void LiveTokens::Remove(const std::string& hash) {
  const std::lock_guard lock(mutex_);
  expiries_.erase(hash);
}

bool LiveTokens::Holds(const std::string& hash) {
  const DateTime now = DateTime::UtcNow();
  const std::lock_guard lock(mutex_);
  const auto found = expiries_.find(hash);
  if (found == expiries_.end()) return false;
  if (found->second > now) return true;
  expiries_.erase(found);
  return false;
}

// Each sweep waits for the count to double, so that sweeping costs each Add next to nothing.
void LiveTokens::ForgetRunOut(DateTime now) {
  std::erase_if(expiries_, [now](const auto& entry) { return entry.second <= now; });
  // If 3000 remain, the next sweep comes at 6000; if 100 remain, at 1024.
  sweepAt_ = std::max(kFirstSweep, 2 * expiries_.size());
}
