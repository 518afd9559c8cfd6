#pragma once
// PackBits run-length coding of byte rows, as PSD files store their channel rows.
#include <cstddef>
#include <cstdint>
#include <vector>

// Appends the packing of the n bytes at src to out. Runs of 4 to 128 equal bytes become a header
// 1 - run (as a signed byte) and the byte; every other byte travels in literal packets of 1 to
// 128 bytes (header n - 1). The header 0x80 is never written.
void CompressBytes(const std::uint8_t* src, std::size_t n, std::vector<std::uint8_t>& out);

// Unpacks the n packed bytes at src into dst, which holds dst_size bytes; returns the number of
// bytes produced. A header h of 0 to 127 copies h + 1 bytes, 0x81 to 0xFF repeats the next byte
// 257 - h times, 0x80 produces nothing. Output beyond dst_size is dropped; a packet cut short by
// the end of the input yields what it holds.
std::size_t UnpackBits(const std::uint8_t* src, std::size_t n, std::uint8_t* dst, std::size_t dst_size);

// The fewest packed bytes that can unpack to size bytes (two per run of 128).
constexpr std::size_t PackBitsMinimum(std::size_t size) { return (size + 127) / 128 * 2; }
