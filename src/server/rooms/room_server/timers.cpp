// A room's strand, on which its handlers and timers run one at a time; its clock; and the server's own delayed work.
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include "server/rooms/room_server/room_hub.h"

using boost::system::error_code;
using RoomStrand = boost::asio::strand<boost::asio::io_context::executor_type>;

struct Room::Timers {
  explicit Timers(RoomStrand strand) : strand(std::move(strand)) {}
  RoomStrand strand;
  Map<int, std::shared_ptr<boost::asio::steady_timer>> running;
  Map<int, std::shared_ptr<std::function<void()>>> ticks;  // what re-arms a repeating timer
  int next = 0;
};

Room::Room() = default;

Room::~Room() = default;

void RoomHub::GiveStrand(Room& room) {
  room.timers_ = std::make_unique<Room::Timers>(boost::asio::make_strand(NextIo()));
}

void RoomHub::Run(const std::shared_ptr<Room>& room, std::function<void()> work) {
  boost::asio::post(room->timers_->strand, std::move(work));
}

void RoomHub::CancelTimers(Room& room) {
  for (const auto& [id, timer] : room.timers_->running) timer->cancel();
}

void RoomHub::StopTimers(Room& room) {
  CancelTimers(room);
  room.timers_->running.Clear();
  room.timers_->ticks.Clear();
}

int64_t Room::Now() const { return RoomHub::WallClockMs(); }

int Room::After(int64_t milliseconds, std::function<void()> run) {
  const int id = ++timers_->next;
  auto timer = std::make_shared<boost::asio::steady_timer>(
      timers_->strand, std::chrono::milliseconds(std::max<int64_t>(0, milliseconds)));
  timers_->running.Set(id, timer);
  timer->async_wait([this, id, run = std::move(run), keep = self_.lock()](error_code error) {
    if (error || disposed_ || !timers_->running.Remove(id)) return;
    RoomHub::Guard(*this, run);
    RoomHub::AfterHandler(*this);
  });
  return id;
}

int Room::Every(int64_t milliseconds, std::function<void()> run) {
  const int id = ++timers_->next;
  auto timer = std::make_shared<boost::asio::steady_timer>(timers_->strand);
  timers_->running.Set(id, timer);
  auto tick = std::make_shared<std::function<void()>>();
  *tick = [this, id, milliseconds, run = std::move(run), weakTimer = std::weak_ptr(timer),
           weakTick = std::weak_ptr(tick)] {
    const auto timer = weakTimer.lock();
    if (!timer) return;
    timer->expires_after(std::chrono::milliseconds(milliseconds));
    timer->async_wait([this, id, run, keep = self_.lock(), tick = weakTick.lock()](error_code error) {
      if (error || disposed_ || !timers_->running.Contains(id)) return;
      RoomHub::Guard(*this, run);
      RoomHub::AfterHandler(*this);
      if (tick) (*tick)();
    });
  };
  timers_->ticks.Set(id, tick);
  (*tick)();
  return id;
}

void Room::Cancel(int timer) {
  if (const auto* running = timers_->running.Find(timer)) (*running)->cancel();
  timers_->running.Remove(timer);
  timers_->ticks.Remove(timer);
}

void RoomServer::Later(int64_t milliseconds, std::function<void()> run) {
  auto timer = std::make_shared<boost::asio::steady_timer>(
      hub_->Io(), std::chrono::milliseconds(std::max<int64_t>(0, milliseconds)));
  timer->async_wait([timer, run = std::move(run)](error_code error) {
    if (!error) run();
  });
}
