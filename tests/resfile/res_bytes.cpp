#include "res_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tovel::resfile::test {

const std::vector<uint8_t>& CompiledRes() {
  static const std::vector<uint8_t> kBytes = [] {
    // C stdio: the C++ library of WASI builds has no file streams.
    std::vector<uint8_t> data;
    if (std::FILE* in = std::fopen(TOVEL_RES_PATH, "rb")) {
      for (int c = std::getc(in); c != EOF; c = std::getc(in)) {
        data.push_back(static_cast<uint8_t>(c));
      }
      std::fclose(in);
    }
    return data;
  }();
  EXPECT_FALSE(kBytes.empty()) << "cannot read " << TOVEL_RES_PATH;
  return kBytes;
}

Bytes& Bytes::U16(uint16_t v) {
  data.push_back(static_cast<uint8_t>(v));
  data.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

Bytes& Bytes::U32(uint32_t v) {
  return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
}

Bytes& Bytes::Str(std::u16string_view s) {
  for (char16_t c : s) {
    U16(c);
  }
  return U16(0);
}

Bytes& Bytes::Align4() {
  while (data.size() % 4 != 0) {
    data.push_back(0);
  }
  return *this;
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, std::size_t offset) {
  return static_cast<uint32_t>(bytes.at(offset)) |
         static_cast<uint32_t>(bytes.at(offset + 1)) << 8 |
         static_cast<uint32_t>(bytes.at(offset + 2)) << 16 |
         static_cast<uint32_t>(bytes.at(offset + 3)) << 24;
}

void PutU16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
  PutU16(bytes, offset, static_cast<uint16_t>(value));
  PutU16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

}  // namespace tovel::resfile::test
