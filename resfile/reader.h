// The bounds-checked little-endian cursor that the resource readers share.
// Internal to resfile/.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "resfile/res_file.h"

namespace tovel::resfile::internal {

inline std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

constexpr std::size_t AlignUp4(std::size_t offset) {
  return (offset + 3) & ~std::size_t{3};
}

// A little-endian cursor over one structure. Offsets in error texts are
// relative to the start of the structure's bytes. The reader never moves past
// its limit; the first failure is kept in error and every later read fails.
class Reader {
 public:
  Reader(std::span<const uint8_t> bytes, std::string_view what, std::string& error)
      : bytes_(bytes), limit_(bytes.size()), what_(what), error_(error) {}

  std::size_t pos() const { return pos_; }
  std::size_t limit() const { return limit_; }
  std::size_t remaining() const { return limit_ - pos_; }
  bool ok() const { return ok_; }

  // Restricts reading to [pos, limit); limit must not exceed the current one.
  void set_limit(std::size_t limit) { limit_ = limit; }
  void seek(std::size_t pos) { pos_ = std::min(pos, limit_); }

  bool Fail(const std::string& message) {
    if (ok_) {
      error_ = std::string(what_) + ": " + message;
      ok_ = false;
    }
    return false;
  }

  // Counts are 64-bit so that a size computed from a length field cannot
  // wrap around on a 32-bit target.
  bool Need(uint64_t count, std::string_view field) {
    if (!ok_) {
      return false;
    }
    if (count > remaining()) {
      return Fail(std::string(field) + " at offset " + Hex(pos_) + " needs " +
                  std::to_string(count) + " bytes but only " + std::to_string(remaining()) +
                  " remain");
    }
    return true;
  }

  bool Skip(uint64_t count, std::string_view field) {
    if (!Need(count, field)) {
      return false;
    }
    pos_ += static_cast<std::size_t>(count);
    return true;
  }

  // Moves to the next multiple of four; padding that the data ends in is
  // accepted (nothing follows it).
  void Align4() { pos_ = std::min(AlignUp4(pos_), limit_); }

  bool U8(uint8_t& out, std::string_view field) {
    if (!Need(1, field)) {
      return false;
    }
    out = bytes_[pos_++];
    return true;
  }
  bool U16(uint16_t& out, std::string_view field) {
    if (!Need(2, field)) {
      return false;
    }
    out = static_cast<uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t& out, std::string_view field) {
    if (!Need(4, field)) {
      return false;
    }
    out = static_cast<uint32_t>(bytes_[pos_]) | static_cast<uint32_t>(bytes_[pos_ + 1]) << 8 |
          static_cast<uint32_t>(bytes_[pos_ + 2]) << 16 |
          static_cast<uint32_t>(bytes_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool I16(int16_t& out, std::string_view field) {
    uint16_t raw = 0;
    if (!U16(raw, field)) {
      return false;
    }
    out = static_cast<int16_t>(raw);
    return true;
  }
  bool I32(int32_t& out, std::string_view field) {
    uint32_t raw = 0;
    if (!U32(raw, field)) {
      return false;
    }
    out = static_cast<int32_t>(raw);
    return true;
  }

  // A zero-terminated UTF-16 string.
  bool Sz(std::u16string& out, std::string_view field) {
    out.clear();
    const std::size_t start = pos_;
    for (;;) {
      uint16_t unit = 0;
      if (!ok_) {
        return false;
      }
      if (remaining() < 2) {
        return Fail(std::string(field) + " starting at offset " + Hex(start) +
                    " has no terminating zero before the end of the data");
      }
      U16(unit, field);
      if (unit == 0) {
        return true;
      }
      out.push_back(static_cast<char16_t>(unit));
    }
  }

  // 0xFFFF and a number, or a zero-terminated string (a lone zero word, the
  // empty string, stands for "none" in a dialog's menu and class fields).
  bool NameOrOrdinal(NameOrId& out, std::string_view field) {
    out = NameOrId{};
    uint16_t first = 0;
    if (!Need(2, field)) {
      return false;
    }
    const std::size_t start = pos_;
    U16(first, field);
    if (first == 0xFFFF) {
      uint16_t id = 0;
      if (!U16(id, field)) {
        return false;
      }
      out.id = id;
      return true;
    }
    pos_ = start;
    return Sz(out.name, field);
  }

  // The bytes [offset, offset + count) of the input; the caller has checked
  // that they lie within the limit.
  std::span<const uint8_t> Bytes(std::size_t offset, std::size_t count) const {
    return bytes_.subspan(offset, count);
  }

 private:
  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
  std::size_t limit_;
  std::string_view what_;
  std::string& error_;
  bool ok_ = true;
};

}  // namespace tovel::resfile::internal
