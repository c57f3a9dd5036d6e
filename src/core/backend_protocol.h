#pragma once

#include "base/base.h"
#include "base/written_json.h"

// What the game and its server agree on. Bodies are JSON; an answer is {"result": ...}, or {"error": text} with an
// error status. docs/server.md lists the routes.
namespace BackendProtocol {

// The words below the server's address.
inline constexpr std::string_view kBackendMount = "backend";
inline constexpr std::string_view kGraphMount = "graphql";
inline constexpr std::string_view kContentMount = "content";

inline constexpr const char* kApplicationIdHeader = "X-Application-Id";
inline constexpr const char* kSessionHeader = "X-Session-Token";
inline constexpr const char* kRoadHeader = "X-Call-Road";  // a CallRoad's name
// The game's name for one press: each try of the press sends the same, and the server answers a repeat with the
// first answer instead of running the call again.
inline constexpr const char* kCallIdHeader = "X-Call-Id";
// The game's install, which a login names so that wrong passwords sent from elsewhere count against elsewhere.
inline constexpr const char* kDeviceHeader = "X-Device-Id";

// By ServerType.
inline constexpr std::array<std::string_view, 4> kApplicationIds = {"HOLMBRIKE_STG", "QUORAMEXBEND_STAG",
                                                                    "QUORAMEXBEND_TST", "QUORAMEXBEND_PRIME"};

// Error texts that callers compare.
inline constexpr const char* kInvalidSession = "invalid session token";
inline constexpr const char* kSessionRequired = "a session is required";
inline constexpr const char* kInvalidLogin = "Invalid username/password.";
// With status 503: the session has as many calls on their way as it may, or sends them faster than it may. Nothing
// was done, and the same request is to be sent again after a pause.
inline constexpr int kBusyStatus = 503;
inline constexpr const char* kServerBusy = "SERVER_BUSY";

// Error numbers that end the play, whatever was called.
inline constexpr const char* kBanned = "Criminal!";
inline constexpr const char* kUnderMaintenance = "UNDER_MAINTENANCE";
inline constexpr const char* kLoggedInElsewhere = "UserLoggedInOtherDevice";

// A local server's line on its standard output once its seated players have played their day.
inline constexpr const char* kBotsPlayedLine = "vorendal-server: the seated players have played their day";

// Dates and StoredObjects travel as maps with a "__type", so that they arrive as what they were.
std::string Write(const Value& value);
// The same, with maps whose JSON is at hand written as their texts, which must have come from Write.
std::string Write(const Value& value, std::span<const WrittenMap> written);
Value Read(std::string_view json);  // throws FormatError

// A call id for a new press: 128 bits that no other press of any game shares, as hex.
std::string NewCallId();
// The press of a battle's end, which is the battle's own: every try of it, a result screen's retry or a resumed
// battle's end alike, is answered as the first that the server took. A battle that the server did not seed, and so
// has no end for it to take twice, gets a new one.
std::string BattleEndCallId(const std::string& battleSeedId);

}  // namespace BackendProtocol

// How the game sent a cloud call. Each road reads the changed player state from keys of its own.
enum class CallRoad {
  Direct,    // applies nothing
  Queue,     // UserInfo::CallCloudFunction
  Blocking,  // GameServerClient::CallCloudFunc
};
