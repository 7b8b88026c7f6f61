#include "winframe/cmd_target.h"

namespace winframe {

const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id) {
  for (; map != nullptr; map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry* entry = map->entries; entry->call != nullptr; ++entry) {
      if (entry->message == message && entry->code == code && entry->id == id) {
        return entry;
      }
    }
  }
  return nullptr;
}

}  // namespace winframe

const winframe::MessageMap* CCmdTarget::GetThisMessageMap() {
  static constexpr winframe::MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
  static constexpr winframe::MessageMap map = {nullptr, entries};
  return &map;
}

bool CCmdTarget::OnCmdMsg(UINT id, UINT code) {
  const winframe::MessageMapEntry* entry =
      winframe::FindMessageEntry(GetMessageMap(), WM_COMMAND, code, id);
  if (entry == nullptr) {
    return false;
  }
  entry->call(*this, MAKEWPARAM(id, code), 0);
  return true;
}
