#pragma once
// The processor's vector-register state on the calling thread.

// Marks the upper halves of the AVX registers as unused (x86 processors with AVX; elsewhere it
// does nothing). Library code that leaves them in use (Qt's start-up does) makes every later call
// into the maths library's AVX routines pay a state change, which slows loops full of
// trigonometry many times over. Call it before such a loop on a thread that has run library
// code; results do not change.
void ClearUpperVectorState();
