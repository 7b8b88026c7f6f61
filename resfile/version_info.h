// The version block of a compiled resource file (VS_VERSIONINFO), read back
// by the tests and the fuzzer to check what the resource compiler made of the
// script; neither program reads it. Checked like the readers of
// resfile/res_file.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tovel::resfile {

struct VersionString {
  std::u16string key;
  std::u16string value;
};

struct VersionStringTable {
  std::u16string key;  // e.g. u"041104b0"
  std::vector<VersionString> strings;
};

struct VersionInfo {
  uint32_t file_version_ms = 0, file_version_ls = 0;
  uint32_t product_version_ms = 0, product_version_ls = 0;
  uint32_t file_flags_mask = 0, file_flags = 0;
  uint32_t file_os = 0, file_type = 0, file_subtype = 0;
  std::vector<VersionStringTable> string_tables;
  // Translation pairs of VarFileInfo: language, code page.
  std::vector<std::pair<uint16_t, uint16_t>> translations;
};

// False with error set (a sentence naming what is wrong and where) when the
// block is malformed; out is then unspecified.
bool ParseVersionInfo(std::span<const uint8_t> bytes, VersionInfo& out, std::string& error);

}  // namespace tovel::resfile
