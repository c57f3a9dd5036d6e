#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <memory>
#include <thread>
#include <vector>

#include "base/base.h"
#include "dev/soak/bot.h"
#include "dev/soak/scenario.h"

// What the attacks on a real local server and its rooms share: calls as a game sends them, a game's socket into the
// rooms, players, and a live match played honestly from the seeds that its room shows.
namespace RoomKit {

double Seconds();

struct Reply {
  int status = 0;  // 0 when nothing came
  Value envelope;
  double ms = 0;
};

// One request on a connection of its own, as a game's. `quiet`: a failure is not printed.
// Sent again after a pause while the server turns it away as one of too many, as a game does, unless told otherwise.
Reply Post(int port, const std::string& route, const Dict& body, const std::string& token = {}, bool quiet = false,
           const Map<std::string, std::string>& headers = {}, bool againWhenBusy = true);
// A field of an answer's result, or none.
Value ResultField(const Reply& reply, const std::string& key);

// A game's socket into the rooms.
class RoomSocket {
 public:
  explicit RoomSocket(const std::string& address);

  void Send(const Value& frame);
  void SendMessage(const std::string& type, const Value& body = {});
  // As a game that hangs: what comes stays in the server's queue rather than in this socket's buffer.
  void ShrinkReceiveBuffer();
  // The next frame within the time; none when the socket closed or nothing came. A patch is laid on `state`.
  std::optional<Value> Next(double seconds = 5);
  std::optional<Value> Until(const std::function<bool(const Value&)>& wanted, double seconds = 5);
  std::optional<Value> Joined(double seconds = 5);
  bool Closed() const { return closed_; }

  Value state;  // the room's state as the frames told it, encoded (a joined frame's whole, then its patches)

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_;
  boost::beast::flat_buffer buffer_;
  bool reading_ = false;  // a read is under way
  bool read_ = false;     // and it has ended, with failure_
  boost::system::error_code failure_;
  bool closed_ = false;
};

Value JoinFrame(const std::string& name, const Dict& options, const std::string& how = "joinOrCreate");

struct Player {
  std::string name, id, token, ticket, roomAddress;
};

Player SignUp(int port, const std::string& name);
// A fresh pass into the rooms, as the game asks before each join.
void NewTicket(int port, Player& player);

// Places in an encoded `BattleRoomState`.
inline constexpr int kStatus = 0, kResult = 2, kActions = 3, kSeeds = 4;

// Two players matched in the ranked lobby and seated in their battle room, the match begun.
struct LiveMatch {
  std::string roomId;
  std::unique_ptr<RoomSocket> one, two;
};
LiveMatch StartLiveMatch(const Player& ann, const Player& bob);

// A game started anew asks where its match is and takes its seat back there; none when it has none to take.
std::unique_ptr<RoomSocket> TakeSeatBack(int port, const Player& player, std::string& saw);

// Both seats taken back in a match made again, whose list may lack the tail of `shown` (the encoded actions that the
// games were shown): each sends again, as a game does, its own moves of that tail that its room's list lacks, at
// their places, until the list holds the whole tail or `seconds` pass. Whether it does.
bool TakeBackShownTail(RoomSocket& one, const std::string& oneId, RoomSocket& two, const std::string& twoId,
                       const Value& shown, double seconds = 5);

// The test's own copy of a match, from the seeds that the room shows everyone, which tells an honest game its moves.
class Mirror {
 public:
  explicit Mirror(const std::string& seedsJson, uint64_t seed = 7);
  // Plays the room's list on the copy from where it was; false when the list does not play on it.
  bool CatchUp(const Value& actions);
  // The player's next honest move, played on the copy; none when it is not that player's turn.
  Ref<UserAction> MoveOf(const std::string& player);
  int played = 0;
  bool Over() const;
  std::string Winner() const;

 private:
  Soak::Match match_;
  Soak::Bot bot_;
};

Value AsSent(const UserAction& action, int index);

// The median, the 99th hundredth and the longest of some times in ms, sorted in place.
std::string Spread(std::vector<double>& ms);
double Percentile(std::vector<double>& ms, double share);  // sorted in place

// Honest moves of live matches between the two, each timed in ms from its send to its arrival at the other seat; a
// match that ends gives way to a new one.
std::vector<double> RelayTimes(int port, Player ann, Player bob, int moves);

// Callers that flood the backend with master-data calls for as long as it lives: `loopers` ask again and again and
// read each answer; `unread` ask once and never read it.
class MasterDataFlood {
 public:
  MasterDataFlood(int port, int loopers, int unread);
  ~MasterDataFlood();
  int Answered() const { return answered_; }
  int Unread() const { return unread_.Count(); }

 private:
  std::atomic<bool> flooding_{true};
  std::atomic<int> answered_{0};
  std::vector<std::thread> threads_;
  List<int> unread_;
};

// The result of the match, once the state holds it.
std::optional<Value> ResultOf(const Value& state);
int PvPWinsOf(int port, const Player& player);

}  // namespace RoomKit
