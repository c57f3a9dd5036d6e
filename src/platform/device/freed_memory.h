#pragma once

// How soon the allocator gives memory that the game freed back to the system.
namespace FreedMemory {

// While the game starts it makes and frees large blocks in bursts between the server's answers, and memory given back
// in a pause would only be asked for again: the allocator keeps what is freed for 25 ms, as it does by itself. Once
// the player is in the game, the frames and the graphics driver free large blocks many times a second and 15 MB and
// more of them would always be waiting out those 25 ms: after 5 ms they go back, at a cost that neither a battle nor a
// frame shows. Where the build has no such allocator this does nothing.
void KeepForTheStart();
void ReturnPromptly();

}  // namespace FreedMemory
