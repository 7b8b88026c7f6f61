// The compiled form: what the resource compiler made of res/tovel.rc, read
// back with the portable reader and compared with the intended form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "calculator_cases.h"
#include "res/form.h"
#include "res_bytes.h"
#include "resfile/res_file.h"
#include "resfile/version_info.h"

namespace tovel::resfile {
namespace {

using test::CompiledRes;

// The reader's font bit is the form's, which the Windows build checks
// against the system's DS_SETFONT.
static_assert(kDsSetFont == form::style::kDsSetFont);

constexpr uint16_t kJapanese = 0x0411;

// The class atom the resource compiler writes for each kind of control.
uint16_t AtomOf(cases::Kind kind) {
  switch (kind) {
    case cases::Kind::kLabel:
      return kAtomStatic;
    case cases::Kind::kEdit:
      return kAtomEdit;
    case cases::Kind::kButton:
      return kAtomButton;
  }
  return 0;
}

class CompiledFormTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ParseResFile(CompiledRes(), file_, error)) << error;
  }

  const Resource& Get(uint16_t type, uint16_t name) {
    const Resource* resource = file_.Find(type, name);
    EXPECT_NE(resource, nullptr) << "no resource of type " << type << " named " << name;
    static const Resource kNone;
    return resource ? *resource : kNone;
  }

  ResFile file_;
};

// The form's resources are Japanese; the application manifest is
// language-neutral, the usual form for it.
TEST_F(CompiledFormTest, Languages) {
  ASSERT_FALSE(file_.resources.empty());
  for (const Resource& resource : file_.resources) {
    const bool manifest = resource.type == NameOrId{kTypeManifest, {}};
    EXPECT_EQ(resource.language, manifest ? 0 : kJapanese)
        << "type " << resource.type.id.value_or(0);
  }
  // The one manifest the loader reads at process start.
  EXPECT_FALSE(Get(kTypeManifest, 1).data.empty());
}

TEST_F(CompiledFormTest, DialogProperties) {
  const Resource& resource = Get(kTypeDialog, IDD_CALCULATOR);
  ASSERT_EQ(IDD_CALCULATOR, 102);
  DialogTemplate dialog;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplate(resource.data, dialog, error)) << error;

  EXPECT_TRUE(dialog.extended);
  EXPECT_EQ(dialog.style, 0x90C800C0u);
  EXPECT_EQ(dialog.ex_style, 0x00040000u);
  EXPECT_EQ(dialog.help_id, 0u);
  EXPECT_EQ(dialog.x, 0);
  EXPECT_EQ(dialog.y, 0);
  EXPECT_EQ(dialog.cx, 291);
  EXPECT_EQ(dialog.cy, 145);
  // No menu, the standard dialog class.
  EXPECT_EQ(dialog.menu, NameOrId{});
  EXPECT_EQ(dialog.window_class, NameOrId{});
  EXPECT_EQ(dialog.caption, u"Tovel");
  EXPECT_EQ(dialog.point_size, 9);
  EXPECT_EQ(dialog.weight, 400);
  EXPECT_FALSE(dialog.italic);
  EXPECT_EQ(dialog.charset, 1);
  EXPECT_EQ(ToUtf8(dialog.typeface), "ＭＳ Ｐゴシック");
}

TEST_F(CompiledFormTest, DialogControls) {
  DialogTemplate dialog;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplate(Get(kTypeDialog, IDD_CALCULATOR).data, dialog, error)) << error;

  ASSERT_EQ(dialog.controls.size(), std::size(cases::kControls));
  for (std::size_t i = 0; i < std::size(cases::kControls); ++i) {
    const cases::Control& want = cases::kControls[i];
    const DialogControl& got = dialog.controls[i];
    SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(want.id) + ")");
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.window_class.id, std::optional<uint16_t>(AtomOf(want.kind)));
    EXPECT_FALSE(got.text.id.has_value());
    EXPECT_EQ(ToUtf8(got.text.name), want.text);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.cx, want.cx);
    EXPECT_EQ(got.cy, want.cy);
    EXPECT_EQ(got.style, want.style) << std::hex << got.style;
    EXPECT_EQ(got.ex_style, 0u);
    EXPECT_EQ(got.help_id, 0u);
    EXPECT_TRUE(got.creation_data.empty());
  }

  // The controls that take the focus, in the order Tab visits them.
  std::vector<int32_t> tab_order;
  for (const DialogControl& control : dialog.controls) {
    if (control.style & form::style::kWsTabStop) {
      tab_order.push_back(control.id);
    }
  }
  EXPECT_EQ(tab_order,
            std::vector<int32_t>(std::begin(cases::kTabOrder), std::end(cases::kTabOrder)));
}

TEST_F(CompiledFormTest, IconGroupHasTwoSixteenColourImages) {
  IconGroup group;
  std::string error;
  ASSERT_TRUE(ParseIconGroup(Get(kTypeGroupIcon, IDR_MAINFRAME).data, group, error)) << error;
  ASSERT_EQ(IDR_MAINFRAME, 128);
  ASSERT_EQ(group.entries.size(), 2u);

  std::vector<int> sides;
  for (const IconGroupEntry& entry : group.entries) {
    SCOPED_TRACE("icon " + std::to_string(entry.icon_id));
    EXPECT_EQ(entry.width, entry.height);
    EXPECT_EQ(entry.color_count, 16);
    EXPECT_EQ(entry.planes, 1);
    EXPECT_EQ(entry.bit_count, 4);
    sides.push_back(entry.width);

    const Resource& image = Get(kTypeIcon, entry.icon_id);
    EXPECT_EQ(image.data.size(), entry.bytes_in_res);
    IconImage icon;
    ASSERT_TRUE(ParseIconImage(image.data, icon, error)) << error;
    EXPECT_EQ(icon.width, entry.width);
    EXPECT_EQ(icon.height, entry.height);
    EXPECT_EQ(icon.bit_count, 4);
    EXPECT_EQ(icon.palette_size, 16u);
    ASSERT_EQ(icon.argb.size(), std::size_t{entry.width} * entry.height);
    // Corners are cut out through the mask; the body is opaque.
    EXPECT_EQ(icon.argb.front() >> 24, 0u);
    EXPECT_EQ(icon.argb[icon.argb.size() / 2 + entry.width / 2] >> 24, 0xFFu);
  }
  std::sort(sides.begin(), sides.end());
  EXPECT_EQ(sides, (std::vector<int>{16, 32}));
}

// The 16 x 16 image decoded: a few pixels chosen so that a flipped row
// order, swapped nibbles or a wrong palette show (rows are top first).
TEST_F(CompiledFormTest, SmallIconPixels) {
  IconGroup group;
  std::string error;
  ASSERT_TRUE(ParseIconGroup(Get(kTypeGroupIcon, IDR_MAINFRAME).data, group, error)) << error;
  auto small = std::find_if(group.entries.begin(), group.entries.end(),
                            [](const IconGroupEntry& e) { return e.width == 16; });
  ASSERT_NE(small, group.entries.end());
  IconImage icon;
  ASSERT_TRUE(ParseIconImage(Get(kTypeIcon, small->icon_id).data, icon, error)) << error;
  ASSERT_EQ(icon.argb.size(), 256u);
  auto at = [&](int x, int y) { return icon.argb[static_cast<std::size_t>(y * 16 + x)]; };
  EXPECT_EQ(at(0, 0), 0x00000000u);    // transparent corner
  EXPECT_EQ(at(1, 0), 0xFF000000u);    // black outline
  EXPECT_EQ(at(1, 1), 0xFFC0C0C0u);    // light grey edge, right of the outline
  EXPECT_EQ(at(2, 2), 0xFF00FF00u);    // green display
  EXPECT_EQ(at(4, 3), 0xFF000000u);    // the yen sign's left arm
  EXPECT_EQ(at(11, 14), 0xFFFF0000u);  // the red key, bottom right
  EXPECT_EQ(at(15, 15), 0x00000000u);
}

TEST_F(CompiledFormTest, VersionBlock) {
  VersionInfo version;
  std::string error;
  ASSERT_TRUE(ParseVersionInfo(Get(kTypeVersion, 1).data, version, error)) << error;

  EXPECT_EQ(version.file_version_ms, 0x00010000u);
  EXPECT_EQ(version.file_version_ls, 0x00000001u);
  EXPECT_EQ(version.product_version_ms, 0x00010000u);
  EXPECT_EQ(version.product_version_ls, 0x00000001u);
  EXPECT_EQ(version.file_flags_mask, 0x3Fu);
  EXPECT_EQ(version.file_flags, 0u);
  EXPECT_EQ(version.file_os, 0x4u);
  EXPECT_EQ(version.file_type, 0x1u);
  EXPECT_EQ(version.file_subtype, 0u);

  ASSERT_EQ(version.string_tables.size(), 1u);
  EXPECT_EQ(version.string_tables[0].key, u"041104b0");
  const std::pair<std::u16string, std::u16string> expected[] = {
      {u"CompanyName", u""},
      // Half-width katakana, U+FF71 ... U+FF9D.
      {u"FileDescription", u"Tovel MFC \uFF71\uFF8C\uFF9F\uFF98\uFF79\uFF70\uFF7C\uFF6E\uFF9D"},
      {u"FileVersion", u"1, 0, 0, 1"},
      {u"InternalName", u"Tovel"},
      {u"OriginalFilename", u"Tovel.EXE"},
      {u"ProductName", u"Tovel \uFF71\uFF8C\uFF9F\uFF98\uFF79\uFF70\uFF7C\uFF6E\uFF9D"},
      {u"ProductVersion", u"1, 0, 0, 1"},
  };
  const auto& strings = version.string_tables[0].strings;
  ASSERT_EQ(strings.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(ToUtf8(strings[i].key), ToUtf8(expected[i].first));
    EXPECT_EQ(ToUtf8(strings[i].value), ToUtf8(expected[i].second)) << ToUtf8(strings[i].key);
  }
  EXPECT_EQ(version.translations, (std::vector<std::pair<uint16_t, uint16_t>>{{0x0411, 1200}}));
}

}  // namespace
}  // namespace tovel::resfile
