#include "resfile/res_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tovel::res {

namespace {

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

constexpr std::size_t AlignUp4(std::size_t offset) {
  return (offset + 3) & ~std::size_t{3};
}

// A little-endian cursor over one structure. Offsets in error texts are
// relative to the start of the structure's bytes. The reader never moves past
// its limit; the first failure is kept in *error and every later read fails.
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
    if (!ok_)
      return false;
    if (count > remaining()) {
      return Fail(std::string(field) + " at offset " + Hex(pos_) + " needs " +
                  std::to_string(count) + " bytes but only " + std::to_string(remaining()) +
                  " remain");
    }
    return true;
  }

  bool Skip(uint64_t count, std::string_view field) {
    if (!Need(count, field))
      return false;
    pos_ += static_cast<std::size_t>(count);
    return true;
  }

  // Moves to the next multiple of four; padding that the data ends in is
  // accepted (nothing follows it).
  void Align4() { pos_ = std::min(AlignUp4(pos_), limit_); }

  bool U8(uint8_t& out, std::string_view field) {
    if (!Need(1, field))
      return false;
    out = bytes_[pos_++];
    return true;
  }
  bool U16(uint16_t& out, std::string_view field) {
    if (!Need(2, field))
      return false;
    out = static_cast<uint16_t>(bytes_[pos_] | bytes_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t& out, std::string_view field) {
    if (!Need(4, field))
      return false;
    out = static_cast<uint32_t>(bytes_[pos_]) | static_cast<uint32_t>(bytes_[pos_ + 1]) << 8 |
          static_cast<uint32_t>(bytes_[pos_ + 2]) << 16 |
          static_cast<uint32_t>(bytes_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool I16(int16_t& out, std::string_view field) {
    uint16_t raw = 0;
    if (!U16(raw, field))
      return false;
    out = static_cast<int16_t>(raw);
    return true;
  }
  bool I32(int32_t& out, std::string_view field) {
    uint32_t raw = 0;
    if (!U32(raw, field))
      return false;
    out = static_cast<int32_t>(raw);
    return true;
  }

  // A zero-terminated UTF-16 string.
  bool Sz(std::u16string& out, std::string_view field) {
    out.clear();
    const std::size_t start = pos_;
    for (;;) {
      uint16_t unit = 0;
      if (!ok_)
        return false;
      if (remaining() < 2) {
        return Fail(std::string(field) + " starting at offset " + Hex(start) +
                    " has no terminating zero before the end of the data");
      }
      U16(unit, field);
      if (unit == 0)
        return true;
      out.push_back(static_cast<char16_t>(unit));
    }
  }

  // 0xFFFF and a number, or a zero-terminated string (a lone zero word, the
  // empty string, stands for "none" in a dialog's menu and class fields).
  bool NameOrOrdinal(NameOrId& out, std::string_view field) {
    out = NameOrId{};
    uint16_t first = 0;
    if (!Need(2, field))
      return false;
    const std::size_t start = pos_;
    U16(first, field);
    if (first == 0xFFFF) {
      uint16_t id = 0;
      if (!U16(id, field))
        return false;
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

std::string Describe(const NameOrId& value) {
  if (value.id)
    return std::to_string(*value.id);
  return "\"" + ToUtf8(value.name) + "\"";
}

// --- Version block -------------------------------------------------------

// One node of a version block: wLength, wValueLength, wType, szKey, padding,
// value, padding, children. Offsets are within the whole version resource,
// where the DWORD alignment is counted from.
struct VersionNode {
  std::u16string key;
  uint16_t type = 0;
  std::size_t valueOffset = 0;
  std::size_t valueBytes = 0;
  std::size_t childrenOffset = 0;
  std::size_t end = 0;
};

// Reads the node at reader.pos(), which must end by reader.limit(); leaves
// the reader at the node's first child with the limit set to the node's end.
bool ReadVersionNode(Reader& reader, bool textValue, VersionNode& node, const std::string& where) {
  const std::size_t start = reader.pos();
  uint16_t length = 0, valueLength = 0;
  if (!reader.U16(length, where + " wLength") ||
      !reader.U16(valueLength, where + " wValueLength") ||
      !reader.U16(node.type, where + " wType")) {
    return false;
  }
  if (length < 6 || length > reader.limit() - start) {
    return reader.Fail(where + " at offset " + Hex(start) + " claims " + std::to_string(length) +
                       " bytes where " + std::to_string(reader.limit() - start) + " are available");
  }
  node.end = start + length;
  reader.set_limit(node.end);
  if (!reader.Sz(node.key, where + " key"))
    return false;
  reader.Align4();
  // Text values count UTF-16 units, binary values bytes.
  const bool isText = textValue && node.type == 1;
  node.valueBytes = isText ? std::size_t{valueLength} * 2 : valueLength;
  node.valueOffset = reader.pos();
  if (!reader.Skip(node.valueBytes, where + " value"))
    return false;
  reader.Align4();
  node.childrenOffset = reader.pos();
  return true;
}

// A text value up to its first zero unit.
std::u16string TextValue(const Reader& reader, const VersionNode& node) {
  std::u16string text;
  auto bytes = reader.Bytes(node.valueOffset, node.valueBytes);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    if (unit == 0)
      break;
    text.push_back(unit);
  }
  return text;
}

// --- Icon images -----------------------------------------------------------

constexpr uint32_t kMaxIconSide = 1024;

}  // namespace

const Resource* ResFile::Find(uint16_t type, uint16_t name) const {
  for (const Resource& resource : resources) {
    if (resource.type.id == type && resource.name.id == name)
      return &resource;
  }
  return nullptr;
}

bool ParseResFile(std::span<const uint8_t> bytes, ResFile& out, std::string& error) {
  out.resources.clear();
  Reader file(bytes, ".res file", error);
  std::size_t index = 0;
  while (file.pos() < bytes.size()) {
    const std::size_t start = file.pos();
    const std::string where = "entry " + std::to_string(index);
    uint32_t dataSize = 0, headerSize = 0;
    if (!file.U32(dataSize, where + " DataSize") || !file.U32(headerSize, where + " HeaderSize")) {
      return false;
    }
    // DataSize, HeaderSize, two ordinals and the 16 fixed bytes at least.
    if (headerSize < 32 || headerSize > bytes.size() - start) {
      return file.Fail(where + " at offset " + Hex(start) + " has a header size of " +
                       std::to_string(headerSize) + " where " +
                       std::to_string(bytes.size() - start) + " bytes remain");
    }
    const std::size_t dataOffset = start + headerSize;
    if (dataSize > bytes.size() - dataOffset) {
      return file.Fail(where + " at offset " + Hex(start) + " has a data size of " +
                       std::to_string(dataSize) + " where " +
                       std::to_string(bytes.size() - dataOffset) + " bytes remain");
    }

    Resource resource;
    file.set_limit(dataOffset);
    uint32_t dataVersion = 0, version = 0, characteristics = 0;
    if (!file.NameOrOrdinal(resource.type, where + " type") ||
        !file.NameOrOrdinal(resource.name, where + " name")) {
      return false;
    }
    file.Align4();
    if (!file.U32(dataVersion, where + " DataVersion") ||
        !file.U16(resource.memoryFlags, where + " MemoryFlags") ||
        !file.U16(resource.language, where + " LanguageId") ||
        !file.U32(version, where + " Version") ||
        !file.U32(characteristics, where + " Characteristics")) {
      return false;
    }
    if (index == 0) {
      // A 32-bit .res file begins with an empty entry of type 0 and name 0.
      if (dataSize != 0 || resource.type.id != 0 || resource.name.id != 0) {
        return file.Fail("the file does not begin with the empty entry of a 32-bit .res file");
      }
    } else {
      auto data = bytes.subspan(dataOffset, dataSize);
      resource.data.assign(data.begin(), data.end());
      out.resources.push_back(std::move(resource));
    }
    file.set_limit(bytes.size());
    file.seek(dataOffset + dataSize);
    file.Align4();
    ++index;
  }
  if (index == 0)
    return file.Fail("the file is empty");
  return true;
}

bool ParseDialogTemplate(std::span<const uint8_t> bytes, DialogTemplate& out, std::string& error) {
  out = DialogTemplate{};
  Reader reader(bytes, "dialog template", error);
  uint16_t version = 0, signature = 0, count = 0;
  if (!reader.U16(version, "dlgVer") || !reader.U16(signature, "signature"))
    return false;
  if (version != 1 || signature != 0xFFFF) {
    return reader.Fail("not an extended template (dlgVer " + std::to_string(version) +
                       ", signature " + Hex(signature) + ")");
  }
  out.extended = true;
  if (!reader.U32(out.helpId, "helpID") || !reader.U32(out.exStyle, "exStyle") ||
      !reader.U32(out.style, "style") || !reader.U16(count, "cDlgItems") ||
      !reader.I16(out.x, "x") || !reader.I16(out.y, "y") || !reader.I16(out.cx, "cx") ||
      !reader.I16(out.cy, "cy")) {
    return false;
  }
  // The menu and class: 0 for none, 0xFFFF and an ordinal, or a string.
  if (!reader.NameOrOrdinal(out.menu, "menu") ||
      !reader.NameOrOrdinal(out.windowClass, "window class") ||
      !reader.Sz(out.caption, "caption")) {
    return false;
  }
  constexpr uint32_t kDsSetFont = 0x40;
  if (out.style & kDsSetFont) {
    uint8_t italic = 0;
    if (!reader.U16(out.pointSize, "font point size") || !reader.U16(out.weight, "font weight") ||
        !reader.U8(italic, "font italic flag") || !reader.U8(out.charset, "font character set") ||
        !reader.Sz(out.typeface, "typeface")) {
      return false;
    }
    out.italic = italic != 0;
  }
  // Each item is at least 26 bytes, so the count cannot claim more items
  // than the data could hold before the loop finds out.
  out.controls.reserve(std::min<std::size_t>(count, bytes.size() / 26));
  for (uint16_t i = 0; i < count; ++i) {
    const std::string where = "control " + std::to_string(i);
    reader.Align4();
    DialogControl control;
    uint16_t extra = 0;
    if (!reader.U32(control.helpId, where + " helpID") ||
        !reader.U32(control.exStyle, where + " exStyle") ||
        !reader.U32(control.style, where + " style") || !reader.I16(control.x, where + " x") ||
        !reader.I16(control.y, where + " y") || !reader.I16(control.cx, where + " cx") ||
        !reader.I16(control.cy, where + " cy") || !reader.I32(control.id, where + " id") ||
        !reader.NameOrOrdinal(control.windowClass, where + " class") ||
        !reader.NameOrOrdinal(control.text, where + " text") ||
        !reader.U16(extra, where + " extraCount")) {
      return false;
    }
    const std::size_t dataOffset = reader.pos();
    if (!reader.Skip(extra, where + " creation data"))
      return false;
    auto data = reader.Bytes(dataOffset, extra);
    control.creationData.assign(data.begin(), data.end());
    out.controls.push_back(std::move(control));
  }
  return true;
}

bool ParseIconGroup(std::span<const uint8_t> bytes, IconGroup& out, std::string& error) {
  out = IconGroup{};
  Reader reader(bytes, "icon group", error);
  uint16_t reserved = 0, type = 0, count = 0;
  if (!reader.U16(reserved, "idReserved") || !reader.U16(type, "idType") ||
      !reader.U16(count, "idCount")) {
    return false;
  }
  if (reserved != 0 || type != 1) {
    return reader.Fail("not an icon directory (reserved " + std::to_string(reserved) + ", type " +
                       std::to_string(type) + ")");
  }
  constexpr std::size_t kEntrySize = 14;
  if (!reader.Need(uint64_t{count} * kEntrySize, std::to_string(count) + " entries")) {
    return false;
  }
  out.entries.resize(count);
  for (uint16_t i = 0; i < count; ++i) {
    IconGroupEntry& entry = out.entries[i];
    const std::string where = "entry " + std::to_string(i);
    uint8_t entryReserved = 0;
    reader.U8(entry.width, where);
    reader.U8(entry.height, where);
    reader.U8(entry.colorCount, where);
    reader.U8(entryReserved, where);
    reader.U16(entry.planes, where);
    reader.U16(entry.bitCount, where);
    reader.U32(entry.bytesInRes, where);
    reader.U16(entry.iconId, where);
  }
  return reader.ok();
}

bool ParseIconImage(std::span<const uint8_t> bytes, IconImage& out, std::string& error) {
  out = IconImage{};
  Reader reader(bytes, "icon image", error);
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    return reader.Fail("PNG-compressed images are not supported");
  }
  uint32_t headerSize = 0, compression = 0, sizeImage = 0, clrUsed = 0, clrImportant = 0;
  int32_t width = 0, height = 0, xPels = 0, yPels = 0;
  uint16_t planes = 0;
  if (!reader.U32(headerSize, "biSize") || !reader.I32(width, "biWidth") ||
      !reader.I32(height, "biHeight") || !reader.U16(planes, "biPlanes") ||
      !reader.U16(out.bitCount, "biBitCount") || !reader.U32(compression, "biCompression") ||
      !reader.U32(sizeImage, "biSizeImage") || !reader.I32(xPels, "biXPelsPerMeter") ||
      !reader.I32(yPels, "biYPelsPerMeter") || !reader.U32(clrUsed, "biClrUsed") ||
      !reader.U32(clrImportant, "biClrImportant")) {
    return false;
  }
  if (headerSize < 40) {
    return reader.Fail("header size " + std::to_string(headerSize) + " is below 40");
  }
  if (!reader.Skip(headerSize - 40, "rest of the header"))
    return false;
  if (compression != 0) {
    return reader.Fail("compression " + std::to_string(compression) + " is not supported");
  }
  if (width <= 0 || height <= 0 || height % 2 != 0 || static_cast<uint32_t>(width) > kMaxIconSide ||
      static_cast<uint32_t>(height / 2) > kMaxIconSide) {
    return reader.Fail("size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is not that of an icon (positive, even height of colour and mask " +
                       "bitmaps together, at most " + std::to_string(kMaxIconSide) + " pixels)");
  }
  const uint16_t bits = out.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return reader.Fail(std::to_string(bits) + " bits per pixel are not supported");
  }
  out.width = width;
  out.height = height / 2;

  // Palette: for up to 8 bits every colour unless biClrUsed says fewer.
  const uint32_t maxColours = bits <= 8 ? (1u << bits) : 0;
  uint32_t colours = bits <= 8 ? (clrUsed != 0 ? clrUsed : maxColours) : clrUsed;
  if (bits <= 8 && colours > maxColours) {
    return reader.Fail(std::to_string(colours) + " palette colours for " + std::to_string(bits) +
                       " bits per pixel");
  }
  if (!reader.Need(uint64_t{colours} * 4, "palette"))
    return false;
  out.paletteSize = colours;
  std::vector<uint32_t> palette(bits <= 8 ? colours : 0);
  for (uint32_t& colour : palette) {
    uint8_t b = 0, g = 0, r = 0, unused = 0;
    reader.U8(b, "palette");
    reader.U8(g, "palette");
    reader.U8(r, "palette");
    reader.U8(unused, "palette");
    colour = 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
  }
  if (bits > 8)
    reader.Skip(uint64_t{colours} * 4, "palette");

  // Rows are bottom-up and padded to four bytes; the 1-bit AND mask follows.
  const std::size_t w = static_cast<std::size_t>(out.width);
  const std::size_t h = static_cast<std::size_t>(out.height);
  const std::size_t xorStride = (w * bits + 31) / 32 * 4;
  const std::size_t andStride = (w + 31) / 32 * 4;
  const std::size_t xorOffset = reader.pos();
  if (!reader.Skip(xorStride * h, "colour bitmap"))
    return false;
  const std::size_t andOffset = reader.pos();
  if (!reader.Skip(andStride * h, "mask bitmap"))
    return false;
  auto xorBits = reader.Bytes(xorOffset, xorStride * h);
  auto andBits = reader.Bytes(andOffset, andStride * h);

  out.argb.assign(w * h, 0);
  bool anyAlpha = false;
  for (std::size_t row = 0; row < h; ++row) {
    const uint8_t* line = xorBits.data() + (h - 1 - row) * xorStride;
    for (std::size_t x = 0; x < w; ++x) {
      uint32_t pixel = 0;
      if (bits <= 8) {
        const std::size_t bit = x * bits;
        const uint32_t index = (line[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= palette.size()) {
          return reader.Fail("pixel " + std::to_string(x) + ", " + std::to_string(row) +
                             " uses colour " + std::to_string(index) + " of a " +
                             std::to_string(palette.size()) + "-colour palette");
        }
        pixel = palette[index];
      } else if (bits == 24) {
        const uint8_t* p = line + x * 3;
        pixel = 0xFF000000u | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
      } else {
        const uint8_t* p = line + x * 4;
        pixel = uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        anyAlpha = anyAlpha || p[3] != 0;
      }
      out.argb[row * w + x] = pixel;
    }
  }
  // The mask gives transparency, except for 32-bit images that carry their
  // own alpha channel.
  if (bits == 32 && anyAlpha)
    return true;
  for (std::size_t row = 0; row < h; ++row) {
    const uint8_t* mask = andBits.data() + (h - 1 - row) * andStride;
    for (std::size_t x = 0; x < w; ++x) {
      uint32_t& pixel = out.argb[row * w + x];
      pixel = (mask[x / 8] & (0x80 >> (x % 8))) ? 0 : (pixel | 0xFF000000u);
    }
  }
  return true;
}

bool ParseVersionInfo(std::span<const uint8_t> bytes, VersionInfo& out, std::string& error) {
  out = VersionInfo{};
  Reader reader(bytes, "version block", error);
  VersionNode root;
  if (!ReadVersionNode(reader, false, root, "VS_VERSIONINFO"))
    return false;
  if (root.key != u"VS_VERSION_INFO") {
    return reader.Fail("the root key is " + Describe(NameOrId{{}, root.key}) +
                       ", not \"VS_VERSION_INFO\"");
  }
  constexpr std::size_t kFixedSize = 52;
  if (root.valueBytes < kFixedSize) {
    return reader.Fail("VS_FIXEDFILEINFO has " + std::to_string(root.valueBytes) +
                       " bytes, not 52");
  }
  {
    Reader fixed(reader.Bytes(root.valueOffset, root.valueBytes), "VS_FIXEDFILEINFO", error);
    uint32_t signature = 0, structVersion = 0, dateMS = 0, dateLS = 0;
    fixed.U32(signature, "dwSignature");
    fixed.U32(structVersion, "dwStrucVersion");
    fixed.U32(out.fileVersionMS, "dwFileVersionMS");
    fixed.U32(out.fileVersionLS, "dwFileVersionLS");
    fixed.U32(out.productVersionMS, "dwProductVersionMS");
    fixed.U32(out.productVersionLS, "dwProductVersionLS");
    fixed.U32(out.fileFlagsMask, "dwFileFlagsMask");
    fixed.U32(out.fileFlags, "dwFileFlags");
    fixed.U32(out.fileOS, "dwFileOS");
    fixed.U32(out.fileType, "dwFileType");
    fixed.U32(out.fileSubtype, "dwFileSubtype");
    fixed.U32(dateMS, "dwFileDateMS");
    fixed.U32(dateLS, "dwFileDateLS");
    if (!fixed.ok())
      return false;
    if (signature != 0xFEEF04BD) {
      return fixed.Fail("signature " + Hex(signature) + " is not 0xFEEF04BD");
    }
  }

  // Three fixed levels below the root: StringFileInfo > string table >
  // string, and VarFileInfo > Var. Other blocks are checked and skipped.
  while (reader.pos() < root.end) {
    VersionNode info;
    if (!ReadVersionNode(reader, true, info, "block"))
      return false;
    const bool isStrings = info.key == u"StringFileInfo";
    const bool isVars = info.key == u"VarFileInfo";
    while (reader.pos() < info.end) {
      VersionNode child;
      if (!ReadVersionNode(reader, true, child, ToUtf8(info.key) + " child"))
        return false;
      if (isStrings) {
        VersionStringTable table;
        table.key = child.key;
        while (reader.pos() < child.end) {
          VersionNode entry;
          const std::string where = "string table " + ToUtf8(child.key) + " entry";
          if (!ReadVersionNode(reader, true, entry, where))
            return false;
          table.strings.push_back({entry.key, TextValue(reader, entry)});
          reader.set_limit(child.end);
          reader.seek(AlignUp4(entry.end));
        }
        out.stringTables.push_back(std::move(table));
      } else if (isVars && child.key == u"Translation") {
        Reader value(reader.Bytes(child.valueOffset, child.valueBytes), "Translation", error);
        while (value.remaining() >= 4) {
          uint16_t language = 0, codePage = 0;
          value.U16(language, "language");
          value.U16(codePage, "code page");
          out.translations.emplace_back(language, codePage);
        }
        if (value.remaining() != 0) {
          return value.Fail("value of " + std::to_string(child.valueBytes) +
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

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    uint32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | code >> 6));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | code >> 12));
      out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | code >> 18));
      out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

}  // namespace tovel::res
