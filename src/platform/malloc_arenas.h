#pragma once
// How much address space the C library's allocator reserves.
//
// By default every thread that allocates while others do may get an arena of its own, up to eight
// per processor, and each arena reserves 64 MB of address space. Under an address-space limit
// (ulimit -v) the reservations of a dozen threads take half of it before the program has made
// anything, and then even a small allocation, a thread or the window's picture fails.

// Bounds the number of arenas the allocator makes. Call it first thing in main, before any thread
// starts; it changes nothing that the program computes.
void BoundMallocArenas() noexcept;
