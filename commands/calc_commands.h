// The two calculation commands of the calculator, over any store of field
// texts keyed by control identifier (the ids of res/form.h).
#pragma once

namespace tovel {

// Access to the text of the dialog's fields, shaped like the Win32 calls it
// stands for (GetDlgItem + GetWindowTextA / SetWindowTextA).
class FieldAccess {
 public:
  virtual ~FieldAccess() = default;

  // Copies at most capacity - 1 bytes of field id's text and a terminating
  // zero byte into buffer; returns the number of text bytes copied.
  virtual int GetFieldText(int id, char* buffer, int capacity) = 0;

  // Replaces the text of field id, also when it is unchanged.
  virtual void SetFieldText(int id, const char* text) = 0;
};

// "返済額計算": reads 1000, 1001 (decimal), 1002, 1003 (integer), computes
// the instalment, writes it to 1004 and the total repaid to 1007.
void CalcPayment(FieldAccess& fields);

// "元金計算": reads 1004, 1001 (decimal), 1002, 1003 (integer), computes
// the principal, writes it to 1000 and the total repaid to 1007.
void CalcPrincipal(FieldAccess& fields);

}  // namespace tovel
