#include "memory_fields.h"

#include <algorithm>
#include <cstring>

namespace tovel {

void MemoryFields::SetText(int id, std::string_view text) {
  texts_[id].assign(text.data(), text.size());
}

const std::string& MemoryFields::Text(int id) const {
  static const std::string kEmpty;
  const auto it = texts_.find(id);
  return it != texts_.end() ? it->second : kEmpty;
}

int MemoryFields::GetFieldText(int id, char* buffer, int capacity) {
  if (capacity <= 0) {
    return 0;  // No room even for the terminating zero.
  }
  const std::string& text = Text(id);
  const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(capacity) - 1);
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return static_cast<int>(copied);
}

void MemoryFields::SetFieldText(int id, const char* text) {
  texts_[id] = text;
}

}  // namespace tovel
