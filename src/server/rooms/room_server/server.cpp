// The server's start and end, its kinds of room and the work that others hand to its rooms.
#include <sodium.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <memory>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include "base/json.h"
#include "server/rooms/room_server/room_hub.h"
#include "server/rooms/room_tickets.h"

namespace asio = boost::asio;

// An io context for each thread, which keeps it running while it has no work: the threads share no queue of work and
// no poll of the sockets, which one context for all would make them wait on one another for. Rooms are dealt to the
// threads as they are made (DealRoom) and sockets to the threads in use in turn (NextIo), and each keeps to its own.
//
// A context makes its poll of the sockets, with the files that the poll holds, when it is first asked to wait for
// something; a context that first met a socket in a process out of files would throw from inside its thread. So each
// makes its poll here, at the server's start, by making a timer: all the files that the server holds besides its
// sockets are taken before it takes any caller.
struct RoomHub::Loop {
  explicit Loop(int count) : held(static_cast<size_t>(count), 0) {
    for (int i = 0; i < count; ++i) {
      contexts.push_back(std::make_unique<asio::io_context>(1));
      works.push_back(asio::make_work_guard(*contexts.back()));
      asio::steady_timer poll(*contexts.back());
    }
  }
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> works;
  std::atomic<size_t> next{0};   // of the sockets
  std::atomic<size_t> inUse{1};  // the threads that rooms are dealt to: the first so many
  std::vector<int> held;         // the open rooms of each thread, under the hub's lock
};

RoomHub::RoomHub(RoomServer& server, RoomTickets& tickets, int threads)
    : server(server), tickets(tickets), loop(std::make_shared<Loop>(threads)), threadCount(threads) {
  for (const auto& context : loop->contexts) beats.push_back(MakeBeats(*context));
}

asio::io_context& RoomHub::Io() const { return *loop->contexts.front(); }

asio::io_context& RoomHub::NextIo() const {
  const size_t inUse = loop->inUse.load(std::memory_order_relaxed);
  return IoAt(loop->next.fetch_add(1, std::memory_order_relaxed) % inUse);
}

asio::io_context& RoomHub::IoAt(size_t slot) const { return *loop->contexts[slot]; }

size_t RoomHub::DealRoom() {
  std::vector<int>& held = loop->held;
  size_t inUse = loop->inUse.load(std::memory_order_relaxed);
  size_t least = 0;
  for (size_t slot = 1; slot < inUse; ++slot) {
    if (held[slot] < held[least]) least = slot;
  }
  if (held[least] >= RoomServer::kRoomsPerThread && inUse < held.size()) {
    least = inUse++;
    loop->inUse.store(inUse, std::memory_order_relaxed);
  }
  ++held[least];
  return least;
}

void RoomHub::LetGoOfSlot(size_t slot) {
  std::vector<int>& held = loop->held;
  --held[slot];
  // The last thread in use that holds no room is given none again until every other one is full.
  size_t inUse = loop->inUse.load(std::memory_order_relaxed);
  while (inUse > 1 && held[inUse - 1] == 0) --inUse;
  loop->inUse.store(inUse, std::memory_order_relaxed);
}

int RoomServer::MachineThreads() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof(cores), &cores) == 0 && CPU_COUNT(&cores) > 0) return CPU_COUNT(&cores);
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// Each room runs on a strand of its own, so its handlers keep their order whatever the count of threads.
RoomServer::RoomServer(RoomTickets& tickets, int port, int threads, bool held)
    : hub_(std::make_shared<RoomHub>(*this, tickets, threads > 0 ? threads : MachineThreads())), tickets_(tickets) {
  if (sodium_init() < 0) throw Error("The random source is not available");
  hub_->open = !held;
  accept_ = hub_->Listen(port);
  for (int i = 0; i < hub_->threadCount; ++i) {
    hub_->threads.emplace_back([hub = hub_.get(), i] { hub->loop->contexts[static_cast<size_t>(i)]->run(); });
  }
}

RoomServer::~RoomServer() {
  List<std::function<void()>> atStop;
  {
    std::lock_guard lock(hub_->mutex);
    atStop = std::exchange(hub_->atStop, {});
  }
  for (const auto& run : atStop) run();
  List<std::shared_ptr<Room>> open;
  {
    std::lock_guard lock(hub_->mutex);
    hub_->stopping = true;
    open = hub_->rooms.Values();
  }
  hub_->StopListening();
  for (const auto& room : open) RoomHub::Run(room, [room] { room->Dispose(); });
  // The closes go out before the threads stop, for as long as a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(hub_->mutex);
      if (hub_->rooms.Empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  hub_->loop->works.clear();
  for (const auto& context : hub_->loop->contexts) context->stop();
  for (std::thread& thread : hub_->threads) thread.join();
  {
    std::lock_guard lock(hub_->mutex);
    for (const auto& [id, room] : hub_->rooms) {
      RoomHub::CancelTimers(*room);
      room->seats_.Clear();
    }
    hub_->rooms.Clear();
  }
  // What the cancels and closes left ready lets go of its rooms and links here, before the threads' context goes.
  for (const auto& context : hub_->loop->contexts) {
    context->restart();
    context->poll();
  }
}

void RoomServer::AtStop(std::function<void()> run) {
  std::lock_guard lock(hub_->mutex);
  hub_->atStop.Add(std::move(run));
}

std::string RoomServer::Address() const { return hub_->ListenAddress(); }

void RoomServer::Define(const std::string& name, Factory make, bool joinable, List<std::string> filterBy) {
  std::lock_guard lock(hub_->mutex);
  hub_->kinds.Set(name, RoomKind{std::move(make), joinable, std::move(filterBy)});
}

std::string RoomServer::Create(const std::string& name, const Dict& options, const std::string& id) {
  const std::shared_ptr<Room> room = hub_->Make(name, options, id);
  if (!room) throw KeyError(Format("No room of the kind {0}", name));
  return room->Id();
}

void RoomServer::Post(const std::string& roomId, std::function<void(Room&)> work) {
  const std::shared_ptr<Room> room = hub_->Find(roomId);
  if (!room) return;
  RoomHub::Run(room, [room, work = std::move(work)] {
    if (room->disposed_) return;
    RoomHub::Guard(*room, [&] { work(*room); });
    RoomHub::AfterHandler(*room);
  });
}

void RoomServer::PostAll(const std::string& name, const std::function<void(Room&)>& work) {
  List<std::string> ids;
  {
    std::lock_guard lock(hub_->mutex);
    for (const auto& [id, room] : hub_->rooms) {
      if (room->Name() == name) ids.Add(id);
    }
  }
  for (const std::string& id : ids) Post(id, work);
}

void RoomServer::SendAway(const std::string& playerId, const std::string& scope) {
  List<std::shared_ptr<Room>> open;
  {
    std::lock_guard lock(hub_->mutex);
    open = hub_->rooms.Values();
  }
  for (const auto& room : open) {
    RoomHub::Run(room, [room, playerId, scope] {
      if (!room->disposed_) RoomHub::SendAway(*room, playerId, scope);
    });
  }
}

void RoomServer::Open() { hub_->Open(); }

void RoomServer::CloseLogin(const std::string& login) {
  if (login.empty()) return;  // the server's own players
  List<std::shared_ptr<Room>> open;
  {
    std::lock_guard lock(hub_->mutex);
    open = hub_->rooms.Values();
  }
  for (const auto& room : open) {
    RoomHub::Run(room, [room, login] {
      if (!room->disposed_) RoomHub::CloseLogin(*room, login);
    });
  }
}

double RoomServer::CpuSeconds() const {
  double seconds = 0;
  for (std::thread& thread : hub_->threads) {
    clockid_t clock{};
    timespec used{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) == 0 && clock_gettime(clock, &used) == 0) {
      seconds += static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
    }
  }
  return seconds;
}

int RoomServer::ThreadCount() const { return hub_->threadCount; }

int RoomServer::Count(const std::string& name) const {
  std::lock_guard lock(hub_->mutex);
  return hub_->rooms.Values().Count([&](const auto& room) { return room->Name() == name; });
}

std::string RoomServer::JoinByIdFrame(const std::string& roomId, const std::string& playerId,
                                      const std::string& scope) const {
  return ToJson(Value(Dict{{"join", roomId},
                           {"how", "id"},
                           {"options", Dict{{"objectId", playerId}, {"ticket", tickets_.Issue(playerId, scope)}}}}));
}
