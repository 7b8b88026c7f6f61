#include "resfile/res_file.h"

namespace tovel::res {

// Placeholder until the reader lands.
const Resource* ResFile::Find(uint16_t, uint16_t) const { return nullptr; }
bool ParseResFile(std::span<const uint8_t>, ResFile&, std::string& e) { e = "unimplemented"; return false; }
bool ParseDialogTemplate(std::span<const uint8_t>, DialogTemplate&, std::string& e) { e = "unimplemented"; return false; }
bool ParseIconGroup(std::span<const uint8_t>, IconGroup&, std::string& e) { e = "unimplemented"; return false; }
bool ParseIconImage(std::span<const uint8_t>, IconImage&, std::string& e) { e = "unimplemented"; return false; }
bool ParseVersionInfo(std::span<const uint8_t>, VersionInfo&, std::string& e) { e = "unimplemented"; return false; }
std::string ToUtf8(std::u16string_view) { return {}; }

}  // namespace tovel::res
