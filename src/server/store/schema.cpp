/*
 * Builds the server's SQLite tables through an ordered list of scripts, so a table's present shape
 * is its CREATE plus every later ALTER: sessions gains created_at in the second script,
 * kept_answers gains status and renewed in a later one. Most rows hang from accounts or players by
 * cascading references, which SQLite follows only on a connection with foreign_keys on. Deleting
 * an account then takes its player, and with it the belongings, the battle, and the mails received
 * or sent. Columns without a reference, such as raids.owner_id, chat_reports.reported_id and those
 * of recorded_verdicts, keep their rows when the player goes.
 */
#include "server/store/database.h"

namespace {

// Times are ticks of universal time. A "_hash" column never holds the secret itself.
// Players' files are out there: add a script for a change, and leave the old ones as they are.
constexpr Sql kScripts[] = {
    R"(
CREATE TABLE accounts (
  id TEXT PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  password_hash TEXT,                    -- null for an account made through a sign-in provider
  banned INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE sessions (
  token_hash TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  superseded INTEGER NOT NULL DEFAULT 0  -- another session has booted the game since
);
CREATE INDEX sessions_by_account ON sessions (account_id);
CREATE TABLE provider_links (
  provider TEXT NOT NULL,
  provider_user_id TEXT NOT NULL,
  account_id TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
  PRIMARY KEY (provider, provider_user_id),
  UNIQUE (account_id, provider)
);
CREATE TABLE mail_confirmations (
  token_hash TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  linking_account_id TEXT REFERENCES accounts ON DELETE CASCADE,  -- null for a login
  expires_at INTEGER NOT NULL
);
CREATE TABLE one_time_secrets (
  secret_hash TEXT PRIMARY KEY,
  purpose TEXT NOT NULL,
  account_id TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE TABLE players (
  id TEXT PRIMARY KEY,
  account_id TEXT NOT NULL UNIQUE REFERENCES accounts ON DELETE CASCADE,
  profile TEXT NOT NULL,                 -- the fields of UserInfo, as JSON
  notes TEXT NOT NULL                    -- what the server keeps to itself
);
CREATE TABLE belongings (
  player_id TEXT NOT NULL REFERENCES players ON DELETE CASCADE,
  list TEXT NOT NULL,                    -- the field of UserInfo that holds it
  key TEXT NOT NULL,
  record TEXT NOT NULL,
  UNIQUE (player_id, list, key)
);
CREATE TABLE battles (                   -- the one that each player has begun and not ended
  player_id TEXT PRIMARY KEY REFERENCES players ON DELETE CASCADE,
  seed TEXT NOT NULL,
  continues TEXT NOT NULL,
  notes TEXT NOT NULL
);
CREATE TABLE mails (
  id TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players ON DELETE CASCADE,
  sender_id TEXT REFERENCES players ON DELETE CASCADE,  -- null for a mail from the game
  record TEXT NOT NULL,
  expires_at INTEGER
);
CREATE INDEX mails_by_player ON mails (player_id);
)",
    R"(
-- A session is renewed by a new token once it is a week old, and the one that it replaced lives on for a moment.
ALTER TABLE sessions ADD COLUMN created_at INTEGER NOT NULL DEFAULT 0;
)",
    R"(
-- A confirmed mail gives the device that asked a password of its own, beside the account's: mail_confirmations'
-- password_hash now holds the token hash of that password.
CREATE TABLE device_keys (
  key_hash TEXT PRIMARY KEY,
  account_id TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
  created_at INTEGER NOT NULL
);
CREATE INDEX device_keys_by_account ON device_keys (account_id, created_at);
CREATE TABLE attempts (                  -- counted against a limit, such as failed logins
  key_hash TEXT NOT NULL,                -- of the kind and the source
  expires_at INTEGER NOT NULL
);
CREATE INDEX attempts_by_key ON attempts (key_hash, expires_at);
CREATE INDEX attempts_by_age ON attempts (expires_at);
)",
    R"(
CREATE TABLE rank_entries (              -- one record of a player or bot in one ranking
  board TEXT NOT NULL,                   -- the ranking, such as "Rank:3" or "PvP:12"
  player_id TEXT NOT NULL REFERENCES players ON DELETE CASCADE,
  k1 REAL NOT NULL, k2 REAL NOT NULL, k3 REAL NOT NULL, k4 REAL NOT NULL,  -- each higher first
  recorded_at INTEGER NOT NULL,          -- earlier first among equal keys
  sort_key TEXT NOT NULL,                -- all of those and the player, so that the best record sorts first
  record TEXT NOT NULL,
  PRIMARY KEY (board, player_id)
);
CREATE INDEX rank_entries_in_order ON rank_entries (board, sort_key);
)",
    R"(
CREATE TABLE summon_news (               -- the latest notable summons of all players, for the hub's ticker
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL REFERENCES players ON DELETE CASCADE,
  nickname TEXT NOT NULL,
  master_card_id INTEGER NOT NULL,
  drawn_at INTEGER NOT NULL
);
)",
    R"(
CREATE TABLE corridor_distances (        -- how often a distance of a corridor season was cleared, by everyone
  season INTEGER NOT NULL,
  distance INTEGER NOT NULL,
  clears INTEGER NOT NULL,
  levels INTEGER NOT NULL,               -- the decks' levels summed over those clears
  PRIMARY KEY (season, distance)
);
)",
    R"(
CREATE TABLE raids (                     -- a summoned boss whose health its fighters share
  id TEXT PRIMARY KEY,
  owner_id TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  record TEXT NOT NULL                   -- the UserRaid, as the game reads it
);
CREATE INDEX raids_by_age ON raids (created_at);
CREATE TABLE raid_records (              -- one fighter's standing in one raid, with the battle of their best hit
  id TEXT PRIMARY KEY,
  raid_id TEXT NOT NULL REFERENCES raids ON DELETE CASCADE,
  player_id TEXT NOT NULL REFERENCES players ON DELETE CASCADE,
  record TEXT NOT NULL,                  -- the UserRaidRecord without its battle
  battle TEXT NOT NULL,                  -- the best battle: its seed, log and versions
  UNIQUE (raid_id, player_id)
);
)",
    R"(
CREATE TABLE social_posts (              -- what players did that their friends, or everyone, read in the news feed
  id TEXT PRIMARY KEY,
  author_id TEXT NOT NULL REFERENCES players ON DELETE CASCADE,
  type TEXT NOT NULL,
  param TEXT NOT NULL,
  global INTEGER NOT NULL,               -- read by every player, not only the author's friends
  created_at INTEGER NOT NULL,
  expire_at INTEGER NOT NULL,
  expired INTEGER NOT NULL DEFAULT 0     -- takes no more reactions: a stamina request that was taken
);
CREATE INDEX social_posts_by_age ON social_posts (created_at);
CREATE TABLE social_likes (              -- a congratulation, a gift taken or stamina sent, once a player and post
  post_id TEXT NOT NULL REFERENCES social_posts ON DELETE CASCADE,
  player_id TEXT NOT NULL REFERENCES players ON DELETE CASCADE,
  liked_at INTEGER NOT NULL,
  PRIMARY KEY (post_id, player_id)
);
CREATE TABLE action_logs (               -- what a player did, with what it gave, for their own action log
  id TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  record TEXT NOT NULL                   -- "Func", "Param" without secrets, "ExtraReward", "AcquiredCardMIDs"
);
CREATE INDEX action_logs_by_player ON action_logs (player_id, created_at);
CREATE TABLE validate_logs (             -- a battle end that the replay refused, with what the game sent
  id TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  record TEXT NOT NULL
);
CREATE INDEX validate_logs_by_player ON validate_logs (player_id, created_at);
)",
    R"(
CREATE TABLE guilds (                    -- a guild with its settings and funds
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  created_at INTEGER NOT NULL,
  record TEXT NOT NULL                   -- the GuildInfo without its members and log
);
CREATE TABLE guild_members (             -- a membership, or a request to join: one a player
  player_id TEXT PRIMARY KEY REFERENCES players ON DELETE CASCADE,
  guild_id TEXT NOT NULL REFERENCES guilds ON DELETE CASCADE,
  id TEXT NOT NULL UNIQUE,               -- the GuildUser's objectId, by which the guild's screens name it
  pending INTEGER NOT NULL,
  record TEXT NOT NULL                   -- the GuildUser without its owner's profile
);
CREATE INDEX guild_members_by_guild ON guild_members (guild_id);
CREATE TABLE guild_logs (                -- what happened in a guild, newest last; its room tells the members online
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  guild_id TEXT NOT NULL REFERENCES guilds ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  record TEXT NOT NULL                   -- the ChatInfo
);
CREATE INDEX guild_logs_by_guild ON guild_logs (guild_id, id);
)",
    R"(
CREATE TABLE chat_reports (              -- a chat line that a player reported, with the lines around it, for operators
  reporter_id TEXT NOT NULL REFERENCES players ON DELETE CASCADE,
  reported_id TEXT NOT NULL,
  line_stamp INTEGER NOT NULL,           -- the line's TimeStamp, which tells it from the player's other lines
  line TEXT NOT NULL,
  context TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (reporter_id, reported_id, line_stamp)
);
CREATE INDEX chat_reports_by_reporter ON chat_reports (reporter_id, created_at);
)",
    R"(
CREATE TABLE guild_battle_matches (      -- one week's match between guilds, which both guilds' records copy
  id TEXT PRIMARY KEY,
  season INTEGER NOT NULL,
  sub_season INTEGER NOT NULL,
  record TEXT NOT NULL                   -- the GuildBattleMatchRecord
);
)",
    R"(
CREATE TABLE guild_battle_standings (    -- the honour ranking as a guild-battle season ended, which its rewards pay by
  season INTEGER NOT NULL,
  guild_id TEXT NOT NULL,                -- empty in the one row that marks a season ranked without any guild
  rank INTEGER NOT NULL,
  score INTEGER NOT NULL,
  PRIMARY KEY (season, guild_id)
);
)",
    R"(
CREATE TABLE kept_answers (              -- the first answer of a press, for its repeats after a lost answer
  account_id TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
  function TEXT NOT NULL,
  call_id TEXT NOT NULL,                 -- the game's name for the press, the same in each of its tries
  request TEXT NOT NULL,                 -- a digest of the road and the parameters that the press sent
  answer TEXT NOT NULL,                  -- as it was written
  kept_at INTEGER NOT NULL,
  PRIMARY KEY (account_id, function, call_id)
);
CREATE INDEX kept_answers_by_age ON kept_answers (kept_at);
)",
    R"(
CREATE TABLE live_matches (              -- a live match being played, as its room keeps it, for a server that restarts
  room_id TEXT PRIMARY KEY,
  record TEXT NOT NULL                   -- the seeds, the players' sessions and the actions taken, as JSON
);
)",
    R"(
ALTER TABLE kept_answers ADD COLUMN status INTEGER NOT NULL DEFAULT 200;  -- an error's, when the press was refused
ALTER TABLE kept_answers ADD COLUMN renewed INTEGER NOT NULL DEFAULT 0;   -- the press gave a session token, not kept
UPDATE kept_answers SET renewed = json_extract(answer, '$.sessionToken') IS NOT NULL,
                        answer = json_remove(answer, '$.sessionToken')
  WHERE json_valid(answer) AND json_type(answer, '$.sessionToken') IS NOT NULL;
DELETE FROM kept_answers WHERE function IN ('RequestLoginAuthCode', 'CreatePremiumMigrationInfo');
)",
    R"(
CREATE TABLE live_match_seeds (          -- a live match's seeds, written once: its record, rewritten at every action,
  room_id TEXT PRIMARY KEY,              -- then holds the rest alone (a record kept before holds its seeds itself)
  seeds TEXT NOT NULL                    -- the seeds' JSON as the room was given it
);
)",
    R"(
CREATE TABLE recorded_verdicts (         -- a live match's verdict as written for a player, so that it is written once
  room_id TEXT NOT NULL,                 -- the match's room, whose id names the match
  player_id TEXT NOT NULL,
  recorded_at INTEGER NOT NULL,
  PRIMARY KEY (room_id, player_id)
);
)",
    R"(
CREATE TABLE store_edits (               -- the changes to players that another program made while the server ran,
  count INTEGER NOT NULL                 -- counted by that program's connection, so the server drops its copies
);
INSERT INTO store_edits VALUES (0);
)",
    R"(
CREATE TABLE known_logins (              -- a name and device that logged in with the right password: in a flood of
  key_hash TEXT PRIMARY KEY,             -- guesses it still has its password checked, from a reserve of its own
  account_id TEXT NOT NULL REFERENCES accounts ON DELETE CASCADE,
  last_at INTEGER NOT NULL
);
CREATE INDEX known_logins_by_account ON known_logins (account_id);
)",
    R"(
CREATE TABLE told_deeds (                -- a deed that the news feed has told, so that it is told once, also after its
  deed TEXT PRIMARY KEY,                 -- post is forgotten: a run, a level, a season
  told_at INTEGER NOT NULL
);
)",
};

}  // namespace

// The view is of a static array, so it stays valid for the whole program. Its order matters, since
// an ALTER needs the table that an earlier script made. SQLite wants a default for a NOT NULL
// column that is added, so sessions from before read created_at 0. In the UPDATE of kept_answers
// both assignments read the old row: {"a":1,"sessionToken":"x"} becomes renewed 1 and answer
// {"a":1}. A token of JSON null matches too, as json_type gives the text 'null' for it, but
// json_extract gives NULL, so renewed is 0 and the key still goes.
std::span<const Sql> ServerSchema() { return kScripts; }
