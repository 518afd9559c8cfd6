#pragma once
// How much address space the C library's allocator takes and keeps.
//
// By default every thread that allocates while others do may get an arena of its own, up to eight
// per processor, and each arena reserves 64 MB of address space. Under an address-space limit
// (ulimit -v) the reservations of a dozen threads take half of it before the program has made
// anything, and then even a small allocation, a thread or the window's picture fails.
//
// By default, too, a large block that was freed raises the size from which blocks are mapped on
// their own, up to 32 MB: after the first texture set has gone, the layers of the next come from
// the arenas, which keep their address space when the layers are freed. The memory then goes
// back, but the address space does not, and a later size change or bake finds it taken.

// Bounds the number of arenas the allocator makes and, when the process runs under an
// address-space limit (a finite soft RLIMIT_AS, read once here), has every block of a megabyte or
// more mapped on its own, so that its address space goes back when it is freed. Call it first
// thing in main, before any thread starts; it changes nothing that the program computes.
void BoundMallocAddressSpace() noexcept;
