#pragma once

// The frames between the room server and the game are JSON texts, one object each.
//
//   game to server   {"join": name, "how": "join" | "create" | "joinOrCreate", "options": {...}}
//                    {"join": roomId, "how": "id", "options": {...}}
//                    {"reconnect": roomId, "session": sessionId}
//                    {"send": type, "body": ...}
//                    {"leave": true}                       the player leaves of their own will
//   server to game   {"joined": roomId, "name": name, "session": sessionId, "state": [...]}
//                    {"patch": [...changes], "seq": n}     n counts the patches of this connection from 1
//                    {"message": type, "body": ...}
//                    {"error": code, "message": text}      a refused join; the connection then closes
//
// A connection carries one room. It ends with a close code: 1000 when the room or the player ends it normally, 1004
// when the room turns the player out or another connection takes the seat, anything else when it was lost.
namespace RoomProtocol {

constexpr int kNormalClose = 1000;
constexpr int kKicked = 1004;
constexpr int kLost = 1006;  // never sent: what the game reports when the connection broke

// Join errors, as the game's code reads them.
constexpr int kRoomNotFound = 4212;  // no room of that name or id
constexpr int kSeatNotFound = 4214;  // no seat held for that session: it expired, or the room is gone
constexpr int kJoinRefused = 4215;   // the room turned the join down: no valid ticket, full, or not now
constexpr int kNotMember = 4216;     // the room belongs to a guild that the player is not a member of

// WebSocket keeps 1004 back as reserved, so it travels as 4004.
constexpr int kKickedOnWire = 4004;
constexpr int ToWire(int code) { return code == kKicked ? kKickedOnWire : code; }
constexpr int FromWire(int code) { return code == kKickedOnWire ? kKicked : code; }

}  // namespace RoomProtocol
