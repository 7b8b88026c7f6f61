// tovel-calc.exe's resources read from the built file by Windows itself: the
// version block through the version API (GetFileVersionInfo, VerQueryValue),
// the application manifest as the loader finds it and as an activation
// context made from it reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const char* utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text.data(), n);
  text.pop_back();  // the terminating zero
  return text;
}

std::string ReadBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program's version block as the version API returns it.
class VersionBlock {
 public:
  explicit VersionBlock(const std::wstring& path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) {
      return;
    }
    data_.resize(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) {
      data_.clear();
    }
  }

  bool found() const { return !data_.empty(); }

  const VS_FIXEDFILEINFO* Fixed() const {
    return static_cast<const VS_FIXEDFILEINFO*>(Query(L"\\"));
  }

  // A value of the Japanese Unicode string table; nullptr when absent.
  const wchar_t* String(const wchar_t* key) const {
    return static_cast<const wchar_t*>(Query(std::wstring(L"\\StringFileInfo\\041104b0\\") + key));
  }

  // The first translation entry: language, code page.
  std::pair<WORD, WORD> Translation() const {
    const WORD* entry = static_cast<const WORD*>(Query(L"\\VarFileInfo\\Translation"));
    return entry ? std::pair<WORD, WORD>(entry[0], entry[1]) : std::pair<WORD, WORD>(0, 0);
  }

 private:
  const void* Query(const std::wstring& path) const {
    void* value = nullptr;
    UINT length = 0;
    if (data_.empty() || !VerQueryValueW(data_.data(), path.c_str(), &value, &length) ||
        length == 0) {
      return nullptr;
    }
    return value;
  }

  std::vector<unsigned char> data_;
};

// The version the project names, "1.0.0.1", as the block's two 32-bit
// halves.
std::pair<DWORD, DWORD> ProjectVersion() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(std::sscanf(TOVEL_VERSION, "%u.%u.%u.%u", &a, &b, &c, &d), 4) << TOVEL_VERSION;
  return {(a << 16) | b, (c << 16) | d};
}

std::string ProjectVersionText() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(TOVEL_VERSION, "%u.%u.%u.%u", &a, &b, &c, &d);
  char text[64];
  std::snprintf(text, sizeof text, "%u, %u, %u, %u", a, b, c, d);
  return text;
}

TEST(TovelCalcResources, VersionBlockOfItsOwnWithTheProjectVersion) {
  const VersionBlock block(Wide(TOVEL_CALC_EXE));
  ASSERT_TRUE(block.found()) << "no version block in " << TOVEL_CALC_EXE;
  const VS_FIXEDFILEINFO* fixed = block.Fixed();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const auto [high, low] = ProjectVersion();
  EXPECT_EQ(fixed->dwFileVersionMS, high);
  EXPECT_EQ(fixed->dwFileVersionLS, low);
  EXPECT_EQ(fixed->dwProductVersionMS, high);
  EXPECT_EQ(fixed->dwProductVersionLS, low);
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);  // a release build
  EXPECT_EQ(fixed->dwFileOS, DWORD{VOS__WINDOWS32});
  EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
  EXPECT_EQ(block.Translation(), (std::pair<WORD, WORD>(0x0411, 1200)));

  const std::wstring version = Wide(ProjectVersionText().c_str());
  const struct {
    const char* key;
    std::wstring value;
  } strings[] = {
      {"CompanyName", L""},
      {"FileDescription", Wide("Tovel コマンドライン版")},
      {"FileVersion", version},
      {"InternalName", L"tovel-calc"},
      {"OriginalFilename", L"tovel-calc.exe"},
      {"ProductName", Wide("Tovel ｱﾌﾟﾘｹｰｼｮﾝ")},
      {"ProductVersion", version},
  };
  for (const auto& want : strings) {
    const wchar_t* got = block.String(Wide(want.key).c_str());
    // An empty value may come back as no value.
    EXPECT_EQ(std::wstring(got ? got : L""), want.value) << want.key;
  }
}

#ifdef TOVEL_EXE
// The two programs of one release carry the same numbers and product, each
// with its own description and file names.
TEST(TovelCalcResources, SameVersionAsTovelExe) {
  const VersionBlock calc(Wide(TOVEL_CALC_EXE));
  const VersionBlock tovel(Wide(TOVEL_EXE));
  ASSERT_TRUE(calc.found() && tovel.found());
  EXPECT_EQ(calc.Fixed()->dwFileVersionMS, tovel.Fixed()->dwFileVersionMS);
  EXPECT_EQ(calc.Fixed()->dwFileVersionLS, tovel.Fixed()->dwFileVersionLS);
  EXPECT_EQ(calc.Fixed()->dwProductVersionMS, tovel.Fixed()->dwProductVersionMS);
  EXPECT_EQ(calc.Fixed()->dwProductVersionLS, tovel.Fixed()->dwProductVersionLS);
  for (const wchar_t* key : {L"FileVersion", L"ProductVersion", L"ProductName"}) {
    ASSERT_NE(tovel.String(key), nullptr);
    EXPECT_EQ(std::wstring(calc.String(key)), std::wstring(tovel.String(key)));
  }
  for (const wchar_t* key : {L"FileDescription", L"InternalName", L"OriginalFilename"}) {
    ASSERT_NE(tovel.String(key), nullptr);
    EXPECT_NE(std::wstring(calc.String(key)), std::wstring(tovel.String(key)));
  }
}
#endif

TEST(TovelCalcResources, ManifestAsTheLoaderFindsIt) {
  HMODULE file = LoadLibraryExA(TOVEL_CALC_EXE, nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(file, nullptr);
  HRSRC found = FindResourceExA(file, RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID,
                                MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  ASSERT_NE(found, nullptr) << "no language-neutral manifest (type 24, id 1)";
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(file, found)));
  const std::string embedded(bytes, SizeofResource(file, found));
  FreeLibrary(file);
  EXPECT_EQ(embedded, ReadBytes(TOVEL_CALC_MANIFEST)) << "differs from " << TOVEL_CALC_MANIFEST;
}

// The settings as Windows reads them: an activation context made from the
// program's manifest resource, as the loader makes one when it starts.
TEST(TovelCalcResources, ManifestSettings) {
  const std::wstring path = Wide(TOVEL_CALC_EXE);
  ACTCTXW request = {};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = CreateActCtxW(&request);
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << "the manifest does not parse: " << GetLastError();

  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION run_level = {};
  ASSERT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &run_level,
                           sizeof run_level, nullptr));
  EXPECT_EQ(run_level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
  EXPECT_EQ(run_level.UiAccess, 0u);

  // The supported systems: a count, then one entry per GUID (older layouts
  // GUID and type; newer ones 8-byte aligned, with a tested version).
  unsigned char buffer[512] = {};
  SIZE_T size = 0;
  ASSERT_TRUE(QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, buffer,
                           sizeof buffer, &size));
  DWORD count = 0;
  std::memcpy(&count, buffer, sizeof count);
  const std::size_t old_entry = sizeof(GUID) + sizeof(DWORD);
  const bool old_layout = count != 0 && size == sizeof(DWORD) + count * old_entry;
  const std::size_t header = old_layout ? sizeof(DWORD) : 8;
  const std::size_t entry = old_layout ? old_entry : 32;
  std::vector<std::wstring> systems;
  for (DWORD i = 0; i < count && header + (i + 1) * entry <= size; ++i) {
    GUID id;
    std::memcpy(&id, buffer + header + i * entry, sizeof id);
    wchar_t text[40] = {};
    StringFromGUID2(id, text, 40);
    systems.emplace_back(text);
  }
  // Windows 7, 8, 8.1, 10 and 11.
  EXPECT_EQ(systems, (std::vector<std::wstring>{L"{35138B9A-5D96-4FBD-8E2D-A2440225F93A}",
                                                L"{4A2F28E3-53B9-4441-BA9C-D69D4A4A6E38}",
                                                L"{1F676C76-80E1-4239-95BB-83D0F6D0DA78}",
                                                L"{8E0F7A12-BFB3-4FE8-B9A5-48FD50A15A9A}"}));

  // No ANSI code page of its own: its text does not go through it.
  wchar_t value[64] = {};
  SIZE_T written = 0;
  EXPECT_FALSE(QueryActCtxSettingsW(0, context,
                                    L"http://schemas.microsoft.com/SMI/2019/WindowsSettings",
                                    L"activeCodePage", value, 63, &written))
      << "activeCodePage is set";
  ReleaseActCtx(context);
}

}  // namespace
