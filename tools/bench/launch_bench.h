#pragma once

// In a process that the start benchmarks ran to play one start of their own: plays it, prints its seconds and resident
// megabytes and gives the exit status. -1 in any other process.
int PlayStartAsked();
