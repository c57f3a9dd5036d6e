// A room's strand, on which its handlers and timers run one at a time; its clock; and the server's own delayed work.
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "server/rooms/room_server/room_hub.h"

using boost::system::error_code;
using RoomStrand = boost::asio::strand<boost::asio::io_context::executor_type>;
// Timers typed on the executor they run on, not on a type-erased one, which each wait would copy and drop.
using StrandTimer = boost::asio::steady_timer::rebind_executor<RoomStrand>::other;
using ThreadTimer = boost::asio::steady_timer::rebind_executor<boost::asio::io_context::executor_type>::other;
using Steady = std::chrono::steady_clock;

struct Room::Timers {
  Timers(RoomStrand strand, size_t slot) : strand(std::move(strand)), slot(slot) {}
  RoomStrand strand;
  size_t slot;  // the place of its thread
  Map<int, std::shared_ptr<StrandTimer>> running;
  struct Repeat {
    int64_t period = 0;
    std::shared_ptr<std::function<void()>> run;
    bool mayComeEarly = false;
    bool ranEarly = false;       // since the tick before: the next tick passes it by
    Steady::time_point lastRun;  // or its asking, or the tick that passed it by
  };
  Map<int, Repeat> repeats;  // by id, in the order asked for
  std::shared_ptr<RoomHub::Beats> beats;
  List<int64_t> beating;  // the periods whose beat the room is on
  int next = 0;
  int early = 0;  // of the repeats, those that may come early
};

Steady::time_point RoomHub::EarlyFrom(const Room& room) {
  const Room::Timers& timers = *room.timers_;
  Steady::time_point from = Steady::time_point::max();
  if (timers.early == 0) return from;
  for (const auto& [id, repeat] : timers.repeats.Items()) {
    if (repeat.mayComeEarly && !repeat.ranEarly)
      from = std::min(from, repeat.lastRun + std::chrono::milliseconds(repeat.period - repeat.period / 8));
  }
  return from;
}

// The repeating timers of the rooms on one thread. One timer for each period serves every room of the thread that
// repeats at it: a timer for each room and period woke the thread for each of them. The rooms of a period are dealt
// into slices of it, which the timer visits in turn, so that their heartbeats and looks at the clock stay spread over
// the period instead of all coming at once; an empty slice is passed by without waking. At its slice, a room runs what
// it repeats at that period, in the order it asked for it, with one patch after all of it; its first tick comes
// within about a period of its asking. A beat that no room is on any longer stops until one comes.
struct RoomHub::Beats {
  static constexpr int64_t kSliceMs = 10;  // the shortest wait between two ticks of a beat
  static constexpr int kMostSlices = 100;

  struct Beat {
    Beat(boost::asio::io_context& io, int64_t period)
        : timer(io.get_executor()),
          period(period),
          slices(static_cast<size_t>(std::clamp<int64_t>(period / kSliceMs, 1, kMostSlices))) {}
    ThreadTimer timer;
    const int64_t period;
    std::vector<std::vector<std::weak_ptr<Room>>> slices;  // each room once, in one of them
    size_t next = 0;                                       // the slice of the next tick
    size_t dealt = 0;                                      // the rooms that joined, for the slice of the next
    bool running = false;
  };

  explicit Beats(boost::asio::io_context& io) : io(io) {}

  void Join(int64_t period, const std::shared_ptr<Room>& room) {
    std::lock_guard lock(mutex);
    std::shared_ptr<Beat>& beat = byPeriod.GetOrAdd(period);
    if (!beat) beat = std::make_shared<Beat>(io, period);
    const size_t slice = beat->dealt++ % beat->slices.size();
    beat->slices[slice].push_back(room);
    if (std::exchange(beat->running, true)) return;
    beat->next = slice;
    Arm(beat, beat->slices.size());
  }

  void Leave(int64_t period, const Room& room) {
    std::lock_guard lock(mutex);
    if (const auto* beat = byPeriod.Find(period)) {
      for (auto& slice : (*beat)->slices) {
        std::erase_if(slice, [&](const auto& each) {
          const auto held = each.lock();
          return !held || held.get() == &room;
        });
      }
    }
  }

  // Under the lock: the tick of the slice `next`, so many slices of the period from now.
  void Arm(const std::shared_ptr<Beat>& beat, size_t steps) {
    const int64_t slices = static_cast<int64_t>(beat->slices.size());
    beat->timer.expires_after(std::chrono::microseconds(beat->period * 1000 * static_cast<int64_t>(steps) / slices));
    beat->timer.async_wait([this, weak = std::weak_ptr(beat)](error_code error) {
      const auto beat = weak.lock();
      if (error || !beat) return;
      std::vector<std::shared_ptr<Room>> due;
      {
        std::lock_guard lock(mutex);
        std::erase_if(beat->slices[beat->next], [&](const std::weak_ptr<Room>& each) {
          std::shared_ptr<Room> held = each.lock();
          if (!held) return true;
          due.push_back(std::move(held));
          return false;
        });
        const size_t count = beat->slices.size();
        size_t steps = 1;
        while (steps <= count && beat->slices[(beat->next + steps) % count].empty()) ++steps;
        if (steps > count) {
          beat->running = false;
        } else {
          beat->next = (beat->next + steps) % count;
          Arm(beat, steps);
        }
      }
      // On this thread, as each room's strand is: a room whose strand is free runs its tick at once.
      for (const auto& room : due) {
        boost::asio::dispatch(room->timers_->strand, [room, period = beat->period] { RoomHub::Tick(*room, period); });
      }
    });
  }

  boost::asio::io_context& io;
  std::mutex mutex;  // guards the beats' slices
  Map<int64_t, std::shared_ptr<Beat>> byPeriod;
};

Room::Room() = default;

Room::~Room() = default;

std::shared_ptr<RoomHub::Beats> RoomHub::MakeBeats(boost::asio::io_context& io) { return std::make_shared<Beats>(io); }

void RoomHub::GiveStrand(Room& room) {
  const size_t slot = DealRoom();
  room.timers_ = std::make_unique<Room::Timers>(boost::asio::make_strand(IoAt(slot)), slot);
  room.timers_->beats = beats[slot];
}

void RoomHub::TakeStrand(const Room& room) { LetGoOfSlot(room.timers_->slot); }

boost::asio::io_context& RoomHub::IoOf(const Room& room) { return room.timers_->strand.get_inner_executor().context(); }

void RoomHub::Run(const std::shared_ptr<Room>& room, std::function<void()> work) {
  boost::asio::post(room->timers_->strand, std::move(work));
}

void RoomHub::PassOn(std::shared_ptr<Room> room, std::shared_ptr<RoomLinkBase> link, Value frame, bool mayRunNow) {
  RoomStrand& strand = room->timers_->strand;  // the room's, which the handler keeps alive
  auto heard = [room = std::move(room), link = std::move(link), frame = std::move(frame)] {
    OnFrame(*room, link, frame);
  };
  if (mayRunNow) return boost::asio::dispatch(strand, std::move(heard));
  boost::asio::post(strand, std::move(heard));
}

void RoomHub::CancelTimers(Room& room) {
  for (const auto& [id, timer] : room.timers_->running) timer->cancel();
  room.timers_->repeats.Clear();
  room.timers_->early = 0;
  room.earlyFrom_ = Steady::time_point::max();
}

void RoomHub::StopTimers(Room& room) {
  CancelTimers(room);
  room.timers_->running.Clear();
}

void RoomHub::Tick(Room& room, int64_t period) {
  Room::Timers& timers = *room.timers_;
  List<int> due;
  if (!room.disposed_) {
    for (const auto& [id, repeat] : timers.repeats.Items()) {  // as they lie: a walk of the map copies each
      if (repeat.period == period) due.Add(id);
    }
  }
  if (due.Empty()) {
    timers.beating.Remove(period);
    timers.beats->Leave(period, room);
    return;
  }
  const Steady::time_point now = Steady::now();
  bool ran = false;
  for (const int id : due) {
    auto* repeat = timers.repeats.Find(id);  // a tick before it may have cancelled it
    if (room.disposed_) return;
    if (!repeat) continue;
    repeat->lastRun = now;
    if (std::exchange(repeat->ranEarly, false)) continue;  // it came with a handler since the tick before
    const std::shared_ptr<std::function<void()>> run = repeat->run;
    Guard(room, *run);
    ran = true;
  }
  if (room.disposed_) return;
  room.earlyFrom_ = EarlyFrom(room);  // the repeats of the tick start their period again
  if (ran) AfterHandler(room);        // nothing ran, nothing changed since the last handler's patch
}

// The handler's patch, with the repeats that may come early and are within an eighth of their period of their tick:
// they run after the handler, so that what they send goes out with its frames, and their tick passes them by.
// Each still runs once a period: its runs are never more than an eighth of a period nearer or further apart.
void RoomHub::FlushWithEarlyRepeats(Room& room) {
  // Mostly none may come yet, which the room tells without a look at its timers.
  if (room.earlyFrom_ == Steady::time_point::max()) return room.Flush();
  const Steady::time_point now = Steady::now();
  if (now < room.earlyFrom_) return room.Flush();
  Room::Timers& timers = *room.timers_;
  List<int> ready;
  for (const auto& [id, repeat] : timers.repeats.Items()) {
    if (timers.early == 0) break;
    if (repeat.mayComeEarly && !repeat.ranEarly &&
        now - repeat.lastRun >= std::chrono::milliseconds(repeat.period - repeat.period / 8)) {
      ready.Add(id);
    }
  }
  if (ready.Empty()) {
    room.earlyFrom_ = EarlyFrom(room);
    return room.Flush();
  }
  // Each seat's frames of the handler and of these go to its socket in one send. The handler's changes go out with
  // the first message of the repeats, which sends what changed before it, or with the patch after them.
  HeldWrites held;
  for (const int id : ready) {
    auto* repeat = timers.repeats.Find(id);  // one before it may have cancelled it
    if (room.disposed_) return;
    if (!repeat) continue;
    repeat->ranEarly = true;
    repeat->lastRun = now;
    const std::shared_ptr<std::function<void()>> run = repeat->run;
    Guard(room, *run);
  }
  if (room.disposed_) return;
  room.earlyFrom_ = EarlyFrom(room);
  room.Flush();
}

int64_t Room::Now() const { return RoomHub::WallClockMs(); }

int Room::After(int64_t milliseconds, std::function<void()> run) {
  const int id = ++timers_->next;
  auto timer =
      std::make_shared<StrandTimer>(timers_->strand, std::chrono::milliseconds(std::max<int64_t>(0, milliseconds)));
  timers_->running.Set(id, timer);
  timer->async_wait([this, id, run = std::move(run), keep = self_.lock()](error_code error) {
    if (error || disposed_ || !timers_->running.Remove(id)) return;
    RoomHub::Guard(*this, run);
    RoomHub::AfterHandler(*this);
  });
  return id;
}

int Room::Every(int64_t milliseconds, std::function<void()> run, bool mayComeEarly) {
  const int id = ++timers_->next;
  const int64_t period = std::max<int64_t>(1, milliseconds);
  timers_->repeats.Set(id, {.period = period,
                            .run = std::make_shared<std::function<void()>>(std::move(run)),
                            .mayComeEarly = mayComeEarly,
                            .lastRun = Steady::now()});
  if (mayComeEarly) {
    ++timers_->early;
    earlyFrom_ = std::min(earlyFrom_, RoomHub::EarlyFrom(*this));
  }
  if (!timers_->beating.Contains(period)) {
    if (const std::shared_ptr<Room> self = self_.lock()) {
      timers_->beating.Add(period);
      timers_->beats->Join(period, self);
    }
  }
  return id;
}

void Room::Cancel(int timer) {
  if (const auto* running = timers_->running.Find(timer)) (*running)->cancel();
  timers_->running.Remove(timer);
  if (const auto* repeat = timers_->repeats.Find(timer); repeat && repeat->mayComeEarly) --timers_->early;
  timers_->repeats.Remove(timer);
}

void RoomServer::Later(int64_t milliseconds, std::function<void()> run) {
  auto timer = std::make_shared<ThreadTimer>(hub_->Io().get_executor(),
                                             std::chrono::milliseconds(std::max<int64_t>(0, milliseconds)));
  timer->async_wait([timer, run = std::move(run)](error_code error) {
    if (!error) run();
  });
}
