/*
 * Checks that the lobby address call fails until room options are set and the service restarted,
 * then gives an address, scheme and ticket.
 */
#include "server/rooms/room_tickets.h"
#include "server/service_fixture.h"

namespace {

class LobbyAddressTest : public ServiceTest {};

TEST_F(LobbyAddressTest, GivesTheRoomsAddressAndATicketMadeOutToThePlayerOnlyWhileTheyRun) {
  EXPECT_EQ(Call("GetPvPLobbyAddress").error, "ROOMS_NOT_RUNNING");

  RoomTickets tickets;
  options.roomAddress = "127.0.0.1:4100";
  // Shared with the service by pointer, so `Holder` below can look up the ticket it issued.
  options.roomTickets = &tickets;
  Restart();
  const Answer first = Call("GetPvPLobbyAddress");
  ASSERT_EQ(first.error, "");
  EXPECT_EQ(first.result["address"], Value("127.0.0.1:4100"));
  EXPECT_EQ(first.result["scheme"], Value("ws"));
  EXPECT_EQ(tickets.Holder(first.result["ticket"].AsText()), playerId);
  // A second call for the same player must not repeat the first ticket.
  EXPECT_NE(Call("GetPvPLobbyAddress").result["ticket"], first.result["ticket"]);
}

}  // namespace
