#include "resfile/res_file.h"

#include <algorithm>
#include <cstring>

#include "resfile/reader.h"

namespace tovel::resfile {

namespace {

using internal::AlignUp4;
using internal::Hex;
using internal::Reader;

constexpr uint32_t kMaxIconSide = 1024;

}  // namespace

const Resource* ResFile::Find(uint16_t type, uint16_t name) const {
  for (const Resource& resource : resources) {
    if (resource.type.id == type && resource.name.id == name) {
      return &resource;
    }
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
    uint32_t data_size = 0, header_size = 0;
    if (!file.U32(data_size, where + " DataSize") ||
        !file.U32(header_size, where + " HeaderSize")) {
      return false;
    }
    // DataSize, HeaderSize, two ordinals and the 16 fixed bytes at least.
    if (header_size < 32 || header_size > bytes.size() - start) {
      return file.Fail(where + " at offset " + Hex(start) + " has a header size of " +
                       std::to_string(header_size) + " where " +
                       std::to_string(bytes.size() - start) + " bytes remain");
    }
    const std::size_t data_offset = start + header_size;
    if (data_size > bytes.size() - data_offset) {
      return file.Fail(where + " at offset " + Hex(start) + " has a data size of " +
                       std::to_string(data_size) + " where " +
                       std::to_string(bytes.size() - data_offset) + " bytes remain");
    }

    Resource resource;
    file.set_limit(data_offset);
    uint32_t data_version = 0, version = 0, characteristics = 0;
    if (!file.NameOrOrdinal(resource.type, where + " type") ||
        !file.NameOrOrdinal(resource.name, where + " name")) {
      return false;
    }
    file.Align4();
    if (!file.U32(data_version, where + " DataVersion") ||
        !file.U16(resource.memory_flags, where + " MemoryFlags") ||
        !file.U16(resource.language, where + " LanguageId") ||
        !file.U32(version, where + " Version") ||
        !file.U32(characteristics, where + " Characteristics")) {
      return false;
    }
    if (index == 0) {
      // A 32-bit .res file begins with an empty entry of type 0 and name 0.
      if (data_size != 0 || resource.type.id != 0 || resource.name.id != 0) {
        return file.Fail("the file does not begin with the empty entry of a 32-bit .res file");
      }
    } else {
      auto data = bytes.subspan(data_offset, data_size);
      resource.data.assign(data.begin(), data.end());
      out.resources.push_back(std::move(resource));
    }
    file.set_limit(bytes.size());
    file.seek(data_offset + data_size);
    file.Align4();
    ++index;
  }
  if (index == 0) {
    return file.Fail("the file is empty");
  }
  return true;
}

bool ParseDialogTemplate(std::span<const uint8_t> bytes, DialogTemplate& out, std::string& error) {
  out = DialogTemplate{};
  Reader reader(bytes, "dialog template", error);
  uint16_t version = 0, signature = 0, count = 0;
  if (!reader.U16(version, "dlgVer") || !reader.U16(signature, "signature")) {
    return false;
  }
  if (version != 1 || signature != 0xFFFF) {
    return reader.Fail("not an extended template (dlgVer " + std::to_string(version) +
                       ", signature " + Hex(signature) + ")");
  }
  out.extended = true;
  if (!reader.U32(out.help_id, "helpID") || !reader.U32(out.ex_style, "ex_style") ||
      !reader.U32(out.style, "style") || !reader.U16(count, "cDlgItems") ||
      !reader.I16(out.x, "x") || !reader.I16(out.y, "y") || !reader.I16(out.cx, "cx") ||
      !reader.I16(out.cy, "cy")) {
    return false;
  }
  // The menu and class: 0 for none, 0xFFFF and an ordinal, or a string.
  if (!reader.NameOrOrdinal(out.menu, "menu") ||
      !reader.NameOrOrdinal(out.window_class, "window class") ||
      !reader.Sz(out.caption, "caption")) {
    return false;
  }
  if (out.style & kDsSetFont) {
    uint8_t italic = 0;
    if (!reader.U16(out.point_size, "font point size") || !reader.U16(out.weight, "font weight") ||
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
    if (!reader.U32(control.help_id, where + " helpID") ||
        !reader.U32(control.ex_style, where + " ex_style") ||
        !reader.U32(control.style, where + " style") || !reader.I16(control.x, where + " x") ||
        !reader.I16(control.y, where + " y") || !reader.I16(control.cx, where + " cx") ||
        !reader.I16(control.cy, where + " cy") || !reader.I32(control.id, where + " id") ||
        !reader.NameOrOrdinal(control.window_class, where + " class") ||
        !reader.NameOrOrdinal(control.text, where + " text") ||
        !reader.U16(extra, where + " extraCount")) {
      return false;
    }
    const std::size_t data_offset = reader.pos();
    if (!reader.Skip(extra, where + " creation data")) {
      return false;
    }
    auto data = reader.Bytes(data_offset, extra);
    control.creation_data.assign(data.begin(), data.end());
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
    uint8_t entry_reserved = 0;
    reader.U8(entry.width, where);
    reader.U8(entry.height, where);
    reader.U8(entry.color_count, where);
    reader.U8(entry_reserved, where);
    reader.U16(entry.planes, where);
    reader.U16(entry.bit_count, where);
    reader.U32(entry.bytes_in_res, where);
    reader.U16(entry.icon_id, where);
  }
  return reader.ok();
}

bool ParseIconImage(std::span<const uint8_t> bytes, IconImage& out, std::string& error) {
  out = IconImage{};
  Reader reader(bytes, "icon image", error);
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    return reader.Fail("PNG-compressed images are not supported");
  }
  uint32_t header_size = 0, compression = 0, size_image = 0, clr_used = 0, clr_important = 0;
  int32_t width = 0, height = 0, x_pels = 0, y_pels = 0;
  uint16_t planes = 0;
  if (!reader.U32(header_size, "biSize") || !reader.I32(width, "biWidth") ||
      !reader.I32(height, "biHeight") || !reader.U16(planes, "biPlanes") ||
      !reader.U16(out.bit_count, "biBitCount") || !reader.U32(compression, "biCompression") ||
      !reader.U32(size_image, "biSizeImage") || !reader.I32(x_pels, "biXPelsPerMeter") ||
      !reader.I32(y_pels, "biYPelsPerMeter") || !reader.U32(clr_used, "biClrUsed") ||
      !reader.U32(clr_important, "biClrImportant")) {
    return false;
  }
  if (header_size < 40) {
    return reader.Fail("header size " + std::to_string(header_size) + " is below 40");
  }
  if (!reader.Skip(header_size - 40, "rest of the header")) {
    return false;
  }
  if (compression != 0) {
    return reader.Fail("compression " + std::to_string(compression) + " is not supported");
  }
  if (width <= 0 || height <= 0 || height % 2 != 0 || static_cast<uint32_t>(width) > kMaxIconSide ||
      static_cast<uint32_t>(height / 2) > kMaxIconSide) {
    return reader.Fail("size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is not that of an icon (positive, even height of colour and mask " +
                       "bitmaps together, at most " + std::to_string(kMaxIconSide) + " pixels)");
  }
  const uint16_t bits = out.bit_count;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
    return reader.Fail(std::to_string(bits) + " bits per pixel are not supported");
  }
  out.width = width;
  out.height = height / 2;

  // Palette: for up to 8 bits every colour unless biClrUsed says fewer.
  const uint32_t max_colours = bits <= 8 ? (1u << bits) : 0;
  uint32_t colours = bits <= 8 ? (clr_used != 0 ? clr_used : max_colours) : clr_used;
  if (bits <= 8 && colours > max_colours) {
    return reader.Fail(std::to_string(colours) + " palette colours for " + std::to_string(bits) +
                       " bits per pixel");
  }
  if (!reader.Need(uint64_t{colours} * 4, "palette")) {
    return false;
  }
  out.palette_size = colours;
  std::vector<uint32_t> palette(bits <= 8 ? colours : 0);
  for (uint32_t& colour : palette) {
    uint8_t b = 0, g = 0, r = 0, unused = 0;
    reader.U8(b, "palette");
    reader.U8(g, "palette");
    reader.U8(r, "palette");
    reader.U8(unused, "palette");
    colour = 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
  }
  if (bits > 8) {
    reader.Skip(uint64_t{colours} * 4, "palette");
  }

  // Rows are bottom-up and padded to four bytes; the 1-bit AND mask follows.
  const std::size_t w = static_cast<std::size_t>(out.width);
  const std::size_t h = static_cast<std::size_t>(out.height);
  const std::size_t xor_stride = (w * bits + 31) / 32 * 4;
  const std::size_t and_stride = (w + 31) / 32 * 4;
  const std::size_t xor_offset = reader.pos();
  if (!reader.Skip(xor_stride * h, "colour bitmap")) {
    return false;
  }
  const std::size_t and_offset = reader.pos();
  if (!reader.Skip(and_stride * h, "mask bitmap")) {
    return false;
  }
  auto xor_bits = reader.Bytes(xor_offset, xor_stride * h);
  auto and_bits = reader.Bytes(and_offset, and_stride * h);

  out.argb.assign(w * h, 0);
  bool any_alpha = false;
  for (std::size_t row = 0; row < h; ++row) {
    const uint8_t* line = xor_bits.data() + (h - 1 - row) * xor_stride;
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
        any_alpha = any_alpha || p[3] != 0;
      }
      out.argb[row * w + x] = pixel;
    }
  }
  // The mask gives transparency, except for 32-bit images that carry their
  // own alpha channel.
  if (bits == 32 && any_alpha) {
    return true;
  }
  for (std::size_t row = 0; row < h; ++row) {
    const uint8_t* mask = and_bits.data() + (h - 1 - row) * and_stride;
    for (std::size_t x = 0; x < w; ++x) {
      uint32_t& pixel = out.argb[row * w + x];
      pixel = (mask[x / 8] & (0x80 >> (x % 8))) ? 0 : (pixel | 0xFF000000u);
    }
  }
  return true;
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

}  // namespace tovel::resfile
