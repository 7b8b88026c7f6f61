// Test helpers: the compiled resource file of this build, and a little-endian
// writer for hand-made resource data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovel::resfile::test {

// The bytes of the .res file compiled from the resource script; empty (and
// a test failure) when it cannot be read.
const std::vector<uint8_t>& CompiledRes();

struct Bytes {
  std::vector<uint8_t> data;
  Bytes& U16(uint16_t v);
  Bytes& U32(uint32_t v);
  Bytes& Str(std::u16string_view s);  // with its terminating zero
  Bytes& Align4();
};

// Reads or overwrites a little-endian field in place.
uint32_t GetU32(const std::vector<uint8_t>& bytes, std::size_t offset);
void PutU16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value);
void PutU32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value);

}  // namespace tovel::resfile::test
