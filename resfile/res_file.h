// A reader of compiled Win32 resource files (.res, as llvm-rc and windres -O
// res write them): the resource directory, extended dialog templates, and
// icon groups with their images (version blocks: resfile/version_info.h).
// Portable: no platform headers. Every parser checks each length and offset
// against its input and reports malformed or truncated data with an error
// text instead of reading out of bounds.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovel::resfile {

// Standard resource types.
constexpr uint16_t kTypeIcon = 3;
constexpr uint16_t kTypeDialog = 5;
constexpr uint16_t kTypeGroupIcon = 14;
constexpr uint16_t kTypeVersion = 16;
constexpr uint16_t kTypeManifest = 24;

// The dialog style bit DS_SETFONT: the template carries a font.
constexpr uint32_t kDsSetFont = 0x40;

// Standard control class atoms of dialog templates.
constexpr uint16_t kAtomButton = 0x0080;
constexpr uint16_t kAtomEdit = 0x0081;
constexpr uint16_t kAtomStatic = 0x0082;

// A resource type or name: a number, or a UTF-16 string. In a dialog's menu
// and class fields, no number and an empty string mean "none".
struct NameOrId {
  std::optional<uint16_t> id;  // set for a numeric name
  std::u16string name;         // used when id is empty
  bool operator==(const NameOrId&) const = default;
};

struct Resource {
  NameOrId type;
  NameOrId name;
  uint16_t language = 0;
  uint16_t memory_flags = 0;
  std::vector<uint8_t> data;
};

// The entries of a .res file, in file order (the leading empty entry that
// marks a 32-bit .res file is not listed).
struct ResFile {
  std::vector<Resource> resources;

  // The first resource of this numeric type and name, any language.
  const Resource* Find(uint16_t type, uint16_t name) const;
};

struct DialogControl {
  uint32_t help_id = 0;
  uint32_t ex_style = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  int32_t id = 0;
  NameOrId window_class;  // an atom such as kAtomEdit, or a class name
  NameOrId text;          // the control's text, or a resource ordinal
  std::vector<uint8_t> creation_data;
};

struct DialogTemplate {
  bool extended = false;  // DLGTEMPLATEEX (the only form accepted so far)
  uint32_t help_id = 0;
  uint32_t ex_style = 0;
  uint32_t style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrId menu;
  NameOrId window_class;
  std::u16string caption;
  // Present when the style has kDsSetFont.
  uint16_t point_size = 0;
  uint16_t weight = 0;
  bool italic = false;
  uint8_t charset = 0;
  std::u16string typeface;
  std::vector<DialogControl> controls;
};

// One entry of an icon group (GRPICONDIR / GRPICONDIRENTRY).
struct IconGroupEntry {
  uint8_t width = 0, height = 0;  // 0 means 256
  uint8_t color_count = 0;
  uint16_t planes = 0;
  uint16_t bit_count = 0;
  uint32_t bytes_in_res = 0;
  uint16_t icon_id = 0;  // the RT_ICON resource holding the image
};

struct IconGroup {
  std::vector<IconGroupEntry> entries;
};

// The header of one RT_ICON image (a BITMAPINFOHEADER whose height counts
// the colour and mask bitmaps together), and its pixels decoded.
struct IconImage {
  int32_t width = 0;
  int32_t height = 0;  // of the image itself, half the header's height
  uint16_t bit_count = 0;
  uint32_t palette_size = 0;
  // width * height pixels, top row first, each 0xAARRGGBB: opaque colours,
  // and 0 where the AND mask is set. A 32-bit image with any non-zero alpha
  // keeps its own alpha channel instead. Filled for 1, 4, 8, 24 and 32 bits
  // per pixel; other depths and compressed (or PNG) images are rejected.
  std::vector<uint32_t> argb;
};

// Each parser returns false and sets error (a sentence naming what is wrong
// and where) when the input is malformed; out is then unspecified.
bool ParseResFile(std::span<const uint8_t> bytes, ResFile& out, std::string& error);
bool ParseDialogTemplate(std::span<const uint8_t> bytes, DialogTemplate& out, std::string& error);
bool ParseIconGroup(std::span<const uint8_t> bytes, IconGroup& out, std::string& error);
bool ParseIconImage(std::span<const uint8_t> bytes, IconImage& out, std::string& error);

// UTF-16 to UTF-8 (unpaired surrogates become U+FFFD).
std::string ToUtf8(std::u16string_view text);

}  // namespace tovel::resfile
