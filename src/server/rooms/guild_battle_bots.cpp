/*
 * Plays house guild members as in-process clients of a guild battle room. Seat starts one Member
 * for each listed player, and the member joins over a local link and keeps a copy of the room's
 * state from the frames it hears. A timer chain wakes it to read that copy and send at most one
 * action. One mutex guards both the copy and the link. Closing the link ends the chain.
 */
#include "server/rooms/guild_battle_bots.h"

#include <mutex>

#include "base/json.h"
#include "core/rooms/room_schema.h"
#include "data/player/guild_battle_rules.h"
#include "server/accounts/secrets.h"
#include "server/rooms/room_server.h"

namespace {

using namespace GuildBattleRules;

// Lives on its room's thread, which hands it every frame; its own thinking comes back there through its link.
class Member : public std::enable_shared_from_this<Member> {
 public:
  Member(RoomServer& rooms, std::string id, std::string guildId, int64_t thinkMs)
      : rooms_(rooms), id_(std::move(id)), guildId_(std::move(guildId)), thinkMs_(thinkMs) {}

  void Start(const std::string& roomId) {
    auto self = shared_from_this();
    // The handlers hold the member strongly, as Seat keeps no pointer to it; the timer holds it
    // only weakly.
    link_ = rooms_.OpenLocal([self](const std::string& frame) { self->Hear(frame); },
                             [self](int) {
                               const std::lock_guard lock(self->mutex_);
                               self->link_.reset();
                             });
    link_->Send(rooms_.JoinByIdFrame(roomId, id_, guildId_));
    Later();
  }

 private:
  void Hear(const std::string& text) {
    const Value frame = ParseJson(text);
    const std::lock_guard lock(mutex_);
    if (frame.Contains("joined")) {
      // The full state must come first, since patches only change what is already there.
      sync_.ApplyFull(frame.Get("state"));
    } else if (frame.Contains("patch")) {
      sync_.ApplyPatch(frame.Get("patch").AsList());
    }
  }

  void Later() {
    std::weak_ptr<Member> weak = shared_from_this();
    // With thinkMs 10000 the wait runs from 5000 to just under 15000, so members do not move in
    // step. The floor of 1 keeps the random bound positive.
    rooms_.Later(thinkMs_ / 2 + Secrets::RandomBelow(static_cast<int>(std::max<int64_t>(1, thinkMs_))), [weak] {
      const auto self = weak.lock();
      if (!self) return;
      {
        const std::lock_guard lock(self->mutex_);
        if (!self->link_) return;
      }
      self->Think();
      self->Later();
    });
  }

  void Send(const std::string& type, const Value& body) {
    if (link_) link_->Send(ToJson(Value(Dict{{"send", type}, {"body", body}})));
  }

  void Think() {
    const std::lock_guard lock(mutex_);
    const auto battle = sync_.As<GuildBattleState>();
    if (!battle->WinnerGuild.empty()) {
      // Later still runs once after this, but its timer finds no link and the chain stops.
      link_->Send(ToJson(Value(Dict{{"leave", true}})));
      link_.reset();
      return;
    }
    const Ref<GuildPlayerState>* found = battle->players.Find(id_);
    if (!found) return;
    const GuildPlayerState& me = **found;
    // Registering takes the whole turn; attacks wait until the room's state shows an index of 0 or
    // more.
    if (me.battleSettingIndex < 0) return Send("RegisterBattleSettingIndex", 0);
    const DateTime now = DateTime::UtcNow();
    if (!IsAlive(me, now) || me.status.starts_with("playing") || GetActionCount(*battle, me, now) < 1) return;
    Ref<Tile> best;
    int bestWorth = -1;
    for (const Ref<Tile>& tile : battle->tileMap) {
      if (!InReach(*battle, *tile, guildId_, now)) continue;
      // A house member duels only to defend its guild's own land.
      const bool duel = tile->status.starts_with("playingBy:") && !tile->players.Empty() &&
                        tile->players[0]->guildId != guildId_ && tile->owner == guildId_;
      if (!EnterableTile(*battle, *tile) && !duel) continue;
      // The richest tile first, a duel before all, and a little chance among equals.
      const int worth = (duel ? 100 : 0) + tile->Point * 10 + Secrets::RandomBelow(10);
      if (worth > bestWorth) {
        best = tile;
        bestWorth = worth;
      }
    }
    if (best) Send("UserAction", Dict{{"type", "Attack"}, {"tileId", best->objectId}});
  }

  RoomServer& rooms_;
  const std::string id_;
  const std::string guildId_;
  const int64_t thinkMs_;
  // Recursive, so a callback arriving on the thread that already holds it would not block.
  std::recursive_mutex mutex_;  // the room's thread hears, a timer thinks
  std::shared_ptr<RoomLocalLink> link_;
  RoomStateSync sync_{New<GuildBattleState>()};
};

}  // namespace

void GuildBattleBots::Seat(RoomServer& rooms, const std::string& roomId, const GuildBattleSetup::Side& side,
                           int64_t thinkMs) {
  for (const GuildBattleSetup::Member& member : side.members) {
    std::make_shared<Member>(rooms, member.id, side.guildId, thinkMs)->Start(roomId);
  }
}
