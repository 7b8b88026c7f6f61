// The reader on damaged input: cut short, lying lengths, broken alignment.
// Every case must come back as false with an error text (and, under the
// sanitizers, without reading a byte outside the input).
#include "resfile/res_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "res/form.h"
#include "res_bytes.h"
#include "resfile/version_info.h"

namespace tovel::resfile {
namespace {

using test::Bytes;
using test::CompiledRes;
using test::GetU32;
using test::PutU16;
using test::PutU32;

// Parses one resource with the parser for its type; nothing for a type
// that has none (the manifest, a string type).
std::optional<bool> ParseByType(const Resource& resource, std::string& error) {
  if (!resource.type.id) {
    return std::nullopt;
  }
  switch (*resource.type.id) {
    case kTypeDialog: {
      DialogTemplate dialog;
      return ParseDialogTemplate(resource.data, dialog, error);
    }
    case kTypeGroupIcon: {
      IconGroup group;
      return ParseIconGroup(resource.data, group, error);
    }
    case kTypeIcon: {
      IconImage image;
      return ParseIconImage(resource.data, image, error);
    }
    case kTypeVersion: {
      VersionInfo version;
      return ParseVersionInfo(resource.data, version, error);
    }
    default:
      return std::nullopt;
  }
}

// Offset of the header of entry `index` (0 is the leading empty entry).
std::size_t EntryOffset(const std::vector<uint8_t>& res, std::size_t index) {
  std::size_t offset = 0;
  for (std::size_t i = 0; i < index; ++i) {
    offset += GetU32(res, offset + 4) + GetU32(res, offset);
    offset = (offset + 3) & ~std::size_t{3};
  }
  return offset;
}

// Offset of the data of the first entry with this numeric type and name.
std::size_t DataOffset(const std::vector<uint8_t>& res, uint16_t type, uint16_t name) {
  for (std::size_t offset = 0; offset + 16 <= res.size();) {
    const uint32_t data_size = GetU32(res, offset);
    const uint32_t header_size = GetU32(res, offset + 4);
    if (GetU32(res, offset + 8) == (0xFFFFu | uint32_t{type} << 16) &&
        GetU32(res, offset + 12) == (0xFFFFu | uint32_t{name} << 16)) {
      return offset + header_size;
    }
    offset = (offset + header_size + data_size + 3) & ~std::size_t{3};
  }
  ADD_FAILURE() << "no resource " << type << "/" << name;
  return 0;
}

TEST(ResFileTest, EveryCutOfTheFileFailsOrEndsAtAnEntry) {
  const std::vector<uint8_t>& res = CompiledRes();
  ResFile full;
  std::string error;
  ASSERT_TRUE(ParseResFile(res, full, error)) << error;
  for (std::size_t length = 0; length < res.size(); ++length) {
    ResFile cut;
    error.clear();
    const bool ok = ParseResFile(std::span(res).first(length), cut, error);
    if (ok) {
      // Only a cut between whole entries (possibly inside the padding that
      // ends one, also the last) leaves a valid file, of fewer entries or
      // without the last padding.
      EXPECT_LE(cut.resources.size(), full.resources.size()) << "length " << length;
      EXPECT_EQ((length + 3) & ~std::size_t{3}, EntryOffset(res, cut.resources.size() + 1))
          << "length " << length;
    } else {
      EXPECT_FALSE(error.empty()) << "length " << length;
    }
  }
}

TEST(ResFileTest, EveryCutOfEachResourceFails) {
  ResFile file;
  std::string error;
  ASSERT_TRUE(ParseResFile(CompiledRes(), file, error)) << error;
  for (const Resource& resource : file.resources) {
    const std::optional<bool> parsed = ParseByType(resource, error);
    if (!parsed) {
      continue;
    }
    ASSERT_TRUE(*parsed) << error;
    for (std::size_t length = 0; length < resource.data.size(); ++length) {
      Resource cut = resource;
      cut.data.resize(length);
      error.clear();
      EXPECT_EQ(ParseByType(cut, error), std::optional<bool>(false))
          << "type " << *resource.type.id << " cut at " << length << " of " << resource.data.size();
      EXPECT_FALSE(error.empty());
    }
  }
}

// Mutations of the real file, each making one length or field lie.
TEST(ResFileTest, LyingFieldsAreRejected) {
  using Mutation = std::function<void(std::vector<uint8_t>&)>;
  const std::vector<uint8_t>& res = CompiledRes();
  ResFile full;
  std::string parse_error;
  ASSERT_TRUE(ParseResFile(res, full, parse_error)) << parse_error;
  const std::size_t dialog = DataOffset(res, kTypeDialog, IDD_CALCULATOR);
  const std::size_t group = DataOffset(res, kTypeGroupIcon, IDR_MAINFRAME);
  const std::size_t version = DataOffset(res, kTypeVersion, 1);
  const std::size_t entry_header = EntryOffset(res, 1);  // the first real entry
  const Resource* dialog_resource = full.Find(kTypeDialog, IDD_CALCULATOR);
  ASSERT_NE(dialog_resource, nullptr);
  // The last control ends the template with its extraCount.
  const std::size_t dialog_end = dialog + dialog_resource->data.size();
  ASSERT_NE(dialog, 0u);
  ASSERT_NE(group, 0u);
  ASSERT_NE(version, 0u);
  // The first icon image named by the group.
  const uint16_t first_icon =
      static_cast<uint16_t>(res.at(group + 6 + 12) | res.at(group + 19) << 8);
  const std::size_t icon = DataOffset(res, kTypeIcon, first_icon);

  struct Case {
    const char* name;
    Mutation mutate;
    const char* error;  // a fragment of the expected error text
  };
  const Case cases[] = {
      {"no leading empty entry", [](auto& b) { PutU32(b, 0, 4); }, "empty entry"},
      {"data size past the end", [&](auto& b) { PutU32(b, entry_header, 0x7FFFFFF0); },
       "data size"},
      {"header size past the end", [&](auto& b) { PutU32(b, entry_header + 4, 0xFFFFFFF0); },
       "header size"},
      {"header size too small for its fields", [&](auto& b) { PutU32(b, entry_header + 4, 24); },
       "header size"},
      {"dialog: not extended", [&](auto& b) { PutU16(b, dialog + 2, 0); }, "not an extended"},
      {"dialog: one control too many", [&](auto& b) { PutU16(b, dialog + 16, 16); }, "control 15"},
      {"dialog: creation data past the end", [&](auto& b) { PutU16(b, dialog_end - 2, 0x100); },
       "creation data"},
      {"icon group: cursor type", [&](auto& b) { PutU16(b, group + 2, 2); }, "not an icon"},
      {"icon group: more entries than data", [&](auto& b) { PutU16(b, group + 4, 3); }, "entries"},
      {"icon: odd height", [&](auto& b) { PutU32(b, icon + 8, 63); }, "size"},
      {"icon: huge width", [&](auto& b) { PutU32(b, icon + 4, 0x40000000); }, "size"},
      {"icon: 16 bits per pixel", [&](auto& b) { PutU16(b, icon + 14, 16); }, "bits per pixel"},
      {"icon: compressed", [&](auto& b) { PutU32(b, icon + 16, 2); }, "compression"},
      {"icon: palette larger than the depth allows", [&](auto& b) { PutU32(b, icon + 32, 17); },
       "palette"},
      {"icon: header size past the end", [&](auto& b) { PutU32(b, icon, 0x10000); },
       "rest of the header"},
      {"version: root length past the end", [&](auto& b) { PutU16(b, version, 0xFFF0); }, "claims"},
      {"version: fixed info too short", [&](auto& b) { PutU16(b, version + 2, 40); }, "not 52"},
      {"version: bad signature", [&](auto& b) { PutU32(b, version + 40, 0xFEEF04BE); },
       "signature"},
      {"version: StringFileInfo longer than the root",
       [&](auto& b) { PutU16(b, version + 92, 0xF000); }, "claims"},
      // The first string ("CompanyName") sits at offset 152: root header and
      // fixed info (92), StringFileInfo header (36), string table header (24).
      {"version: string value longer than its block",
       [&](auto& b) { PutU16(b, version + 154, 0x1000); }, "entry value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = res;
    c.mutate(bytes);
    ResFile file;
    std::string error;
    bool ok = ParseResFile(bytes, file, error);
    for (const Resource& resource : file.resources) {
      if (!ok) {
        break;
      }
      ok = ParseByType(resource, error).value_or(true);
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Entries are DWORD-aligned: a string name of odd length is padded before
// the fixed fields, and each entry starts on a multiple of four.
TEST(ResFileTest, StringNamesAndAlignment) {
  auto entry = [](bool padded) {
    Bytes header;
    header.U32(3).U32(0);  // DataSize, HeaderSize (filled in below)
    header.Str(u"TOVEL").Str(u"AB");
    if (padded) {
      header.Align4();
    }
    header.U32(0).U16(0x1030).U16(0x0411).U32(0).U32(0);
    PutU32(header.data, 4, static_cast<uint32_t>(header.data.size()));
    header.data.insert(header.data.end(), {'x', 'y', 'z'});
    return header.data;
  };
  Bytes empty;
  empty.U32(0).U32(32).U16(0xFFFF).U16(0).U16(0xFFFF).U16(0).U32(0).U32(0).U32(0).U32(0);

  std::vector<uint8_t> good = empty.data;
  for (int i = 0; i < 2; ++i) {
    std::vector<uint8_t> e = entry(true);
    good.insert(good.end(), e.begin(), e.end());
    if (i == 0) {
      good.push_back(0);  // pad the 3 data bytes to the next entry
    }
  }
  ResFile file;
  std::string error;
  ASSERT_TRUE(ParseResFile(good, file, error)) << error;
  ASSERT_EQ(file.resources.size(), 2u);
  EXPECT_EQ(file.resources[1].type.name, u"TOVEL");
  EXPECT_EQ(file.resources[1].name.name, u"AB");
  EXPECT_EQ(file.resources[1].language, 0x0411);
  EXPECT_EQ(file.resources[1].data, (std::vector<uint8_t>{'x', 'y', 'z'}));

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> unpadded_header = empty.data;
  std::vector<uint8_t> e = entry(false);
  unpadded_header.insert(unpadded_header.end(), e.begin(), e.end());
  std::vector<uint8_t> unpadded_entry = good;
  // Drop the byte that pads the first entry's data.
  unpadded_entry.erase(unpadded_entry.begin() +
                       static_cast<std::ptrdiff_t>(empty.data.size() + entry(true).size()));
  std::vector<uint8_t> unterminated = empty.data;
  Bytes name;
  name.U32(0).U32(40).U16('A').U16('B').U16('C').U16('D').U16('E').U16('F').U16('G').U16('H');
  name.U16('I').U16('J').U16('K').U16('L').U16('M').U16('N').U16('O').U16('P');
  unterminated.insert(unterminated.end(), name.data.begin(), name.data.end());
  const Case cases[] = {
      {"header not padded after the names", unpadded_header},
      {"second entry not on a multiple of four", unpadded_entry},
      {"name without terminating zero", unterminated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResFile broken;
    error.clear();
    EXPECT_FALSE(ParseResFile(c.bytes, broken, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(ResFileTest, Utf16ToUtf8) {
  EXPECT_EQ(ToUtf8(u"Tovel"), "Tovel");
  EXPECT_EQ(ToUtf8(u"元金[円]"), "\xE5\x85\x83\xE9\x87\x91[\xE5\x86\x86]");
  EXPECT_EQ(ToUtf8(u"\u00A5"), "\xC2\xA5");
  EXPECT_EQ(ToUtf8(u"\U0001F4B4"), "\xF0\x9F\x92\xB4");  // a surrogate pair
  // Unpaired surrogates, leading and trailing.
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD83D)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xDCB4))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tovel::resfile
