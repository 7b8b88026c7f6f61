// Feeds arbitrary bytes to the .res reader: the whole file, then each
// resource it finds with the parser for its type, and the raw input with
// every type parser as well, so that each one is reached even when the file
// structure around it is broken.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "resfile/res_file.h"
#include "resfile/version_info.h"

namespace {

void ParseAs(uint16_t type, std::span<const uint8_t> data) {
  std::string error;
  bool ok = true;
  switch (type) {
    case tovel::resfile::kTypeDialog: {
      tovel::resfile::DialogTemplate dialog;
      ok = tovel::resfile::ParseDialogTemplate(data, dialog, error);
      break;
    }
    case tovel::resfile::kTypeGroupIcon: {
      tovel::resfile::IconGroup group;
      ok = tovel::resfile::ParseIconGroup(data, group, error);
      break;
    }
    case tovel::resfile::kTypeIcon: {
      tovel::resfile::IconImage image;
      ok = tovel::resfile::ParseIconImage(data, image, error);
      if (ok && image.argb.size() != static_cast<std::size_t>(image.width) *
                                         static_cast<std::size_t>(image.height)) {
        __builtin_trap();
      }
      break;
    }
    case tovel::resfile::kTypeVersion: {
      tovel::resfile::VersionInfo version;
      ok = tovel::resfile::ParseVersionInfo(data, version, error);
      break;
    }
    default:
      return;
  }
  // A rejection always says why.
  if (!ok && error.empty()) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  tovel::resfile::ResFile file;
  std::string error;
  if (tovel::resfile::ParseResFile(bytes, file, error)) {
    for (const tovel::resfile::Resource& resource : file.resources) {
      if (resource.type.id) {
        ParseAs(*resource.type.id, resource.data);
      }
      if (resource.type.name.size() > 0) {
        (void)tovel::resfile::ToUtf8(resource.type.name);
      }
    }
  } else if (error.empty()) {
    __builtin_trap();
  }
  for (uint16_t type : {tovel::resfile::kTypeDialog, tovel::resfile::kTypeGroupIcon,
                        tovel::resfile::kTypeIcon, tovel::resfile::kTypeVersion}) {
    ParseAs(type, bytes);
  }
  return 0;
}
