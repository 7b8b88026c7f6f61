// A store of field texts held in memory, keyed by control identifier: the
// dialog's fields as the calculation commands reach them, for tests that run
// the commands without a dialog.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "commands/calc_commands.h"

namespace tovel {

// Behaves like the dialog's controls as the commands reach them: a read
// copies at most capacity - 1 bytes and a terminating zero byte, as
// GetWindowTextA does, and a write replaces the whole text. A field that was
// never set reads as empty.
class MemoryFields : public FieldAccess {
 public:
  // Sets the text of field id (any bytes; a read stops at the buffer's end).
  void SetText(int id, std::string_view text);

  // The current text of field id; empty for a field never set.
  const std::string& Text(int id) const;

  int GetFieldText(int id, char* buffer, int capacity) override;
  void SetFieldText(int id, const char* text) override;

 private:
  std::map<int, std::string> texts_;
};

}  // namespace tovel
