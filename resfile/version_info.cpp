#include "resfile/version_info.h"

#include "resfile/reader.h"
#include "resfile/res_file.h"

namespace tovel::resfile {

namespace {

using internal::AlignUp4;
using internal::Hex;
using internal::Reader;

// One node of a version block: wLength, wValueLength, wType, szKey, padding,
// value, padding, children. Offsets are within the whole version resource,
// where the DWORD alignment is counted from.
struct VersionNode {
  std::u16string key;
  uint16_t type = 0;
  std::size_t value_offset = 0;
  std::size_t value_bytes = 0;
  std::size_t children_offset = 0;
  std::size_t end = 0;
};

// Reads the node at reader.pos(), which must end by reader.limit(); leaves
// the reader at the node's first child with the limit set to the node's end.
bool ReadVersionNode(Reader& reader, bool text_value, VersionNode& node, const std::string& where) {
  const std::size_t start = reader.pos();
  uint16_t length = 0, value_length = 0;
  if (!reader.U16(length, where + " wLength") ||
      !reader.U16(value_length, where + " wValueLength") ||
      !reader.U16(node.type, where + " wType")) {
    return false;
  }
  if (length < 6 || length > reader.limit() - start) {
    return reader.Fail(where + " at offset " + Hex(start) + " claims " + std::to_string(length) +
                       " bytes where " + std::to_string(reader.limit() - start) + " are available");
  }
  node.end = start + length;
  reader.set_limit(node.end);
  if (!reader.Sz(node.key, where + " key")) {
    return false;
  }
  reader.Align4();
  // Text values count UTF-16 units, binary values bytes.
  const bool is_text = text_value && node.type == 1;
  node.value_bytes = is_text ? std::size_t{value_length} * 2 : value_length;
  node.value_offset = reader.pos();
  if (!reader.Skip(node.value_bytes, where + " value")) {
    return false;
  }
  reader.Align4();
  node.children_offset = reader.pos();
  return true;
}

// A text value up to its first zero unit.
std::u16string TextValue(const Reader& reader, const VersionNode& node) {
  std::u16string text;
  auto bytes = reader.Bytes(node.value_offset, node.value_bytes);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0) {
      break;
    }
    text.push_back(unit);
  }
  return text;
}

}  // namespace

bool ParseVersionInfo(std::span<const uint8_t> bytes, VersionInfo& out, std::string& error) {
  out = VersionInfo{};
  Reader reader(bytes, "version block", error);
  VersionNode root;
  if (!ReadVersionNode(reader, false, root, "VS_VERSIONINFO")) {
    return false;
  }
  if (root.key != u"VS_VERSION_INFO") {
    return reader.Fail("the root key is \"" + ToUtf8(root.key) + "\", not \"VS_VERSION_INFO\"");
  }
  constexpr std::size_t kFixedSize = 52;
  if (root.value_bytes < kFixedSize) {
    return reader.Fail("VS_FIXEDFILEINFO has " + std::to_string(root.value_bytes) +
                       " bytes, not 52");
  }
  {
    Reader fixed(reader.Bytes(root.value_offset, root.value_bytes), "VS_FIXEDFILEINFO", error);
    uint32_t signature = 0, struct_version = 0, date_ms = 0, date_ls = 0;
    fixed.U32(signature, "dwSignature");
    fixed.U32(struct_version, "dwStrucVersion");
    fixed.U32(out.file_version_ms, "dwFileVersionMS");
    fixed.U32(out.file_version_ls, "dwFileVersionLS");
    fixed.U32(out.product_version_ms, "dwProductVersionMS");
    fixed.U32(out.product_version_ls, "dwProductVersionLS");
    fixed.U32(out.file_flags_mask, "dwFileFlagsMask");
    fixed.U32(out.file_flags, "dwFileFlags");
    fixed.U32(out.file_os, "dwFileOS");
    fixed.U32(out.file_type, "dwFileType");
    fixed.U32(out.file_subtype, "dwFileSubtype");
    fixed.U32(date_ms, "dwFileDateMS");
    fixed.U32(date_ls, "dwFileDateLS");
    if (!fixed.ok()) {
      return false;
    }
    if (signature != 0xFEEF04BD) {
      return fixed.Fail("signature " + Hex(signature) + " is not 0xFEEF04BD");
    }
  }

  // Three fixed levels below the root: StringFileInfo > string table >
  // string, and VarFileInfo > Var. Other blocks are checked and skipped.
  while (reader.pos() < root.end) {
    VersionNode info;
    if (!ReadVersionNode(reader, true, info, "block")) {
      return false;
    }
    const bool is_strings = info.key == u"StringFileInfo";
    const bool is_vars = info.key == u"VarFileInfo";
    while (reader.pos() < info.end) {
      VersionNode child;
      if (!ReadVersionNode(reader, true, child, ToUtf8(info.key) + " child")) {
        return false;
      }
      if (is_strings) {
        VersionStringTable table;
        table.key = child.key;
        while (reader.pos() < child.end) {
          VersionNode entry;
          const std::string where = "string table " + ToUtf8(child.key) + " entry";
          if (!ReadVersionNode(reader, true, entry, where)) {
            return false;
          }
          table.strings.push_back({entry.key, TextValue(reader, entry)});
          reader.set_limit(child.end);
          reader.seek(AlignUp4(entry.end));
        }
        out.string_tables.push_back(std::move(table));
      } else if (is_vars && child.key == u"Translation") {
        Reader value(reader.Bytes(child.value_offset, child.value_bytes), "Translation", error);
        while (value.remaining() >= 4) {
          uint16_t language = 0, code_page = 0;
          value.U16(language, "language");
          value.U16(code_page, "code page");
          out.translations.emplace_back(language, code_page);
        }
        if (value.remaining() != 0) {
          return value.Fail("value of " + std::to_string(child.value_bytes) +
                            " bytes is not a list of language and code page pairs");
        }
      }
      reader.set_limit(info.end);
      reader.seek(AlignUp4(child.end));
    }
    reader.set_limit(root.end);
    reader.seek(AlignUp4(info.end));
  }
  return reader.ok();
}

}  // namespace tovel::resfile
