// The in-memory field store reads like GetWindowTextA: at most capacity - 1
// bytes and a terminating zero, whatever the text holds.
#include "memory_fields.h"

#include <gtest/gtest.h>

#include <cstring>

#include "calculator_cases.h"
#include "res/resource.h"

namespace tovel {
namespace {

TEST(MemoryFieldsTest, ReadCopiesAtMostCapacityLessOneBytesAndAZero) {
  MemoryFields fields;
  fields.SetText(IDC_PRINCIPAL, "12345");
  struct Case {
    int capacity;
    int copied;
    const char* text;
  };
  const Case cases[] = {{6, 5, "12345"}, {100, 5, "12345"}, {3, 2, "12"}, {1, 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capacity);
    char buffer[128];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(fields.GetFieldText(IDC_PRINCIPAL, buffer, c.capacity), c.copied);
    EXPECT_STREQ(buffer, c.text);
  }
  // No room even for the zero: nothing is written.
  char untouched = 'x';
  EXPECT_EQ(fields.GetFieldText(IDC_PRINCIPAL, &untouched, 0), 0);
  EXPECT_EQ(untouched, 'x');
}

TEST(MemoryFieldsTest, UnsetFieldsReadEmptyAndWritesReplaceTheWholeText) {
  MemoryFields fields;
  char buffer[16] = "junk";
  EXPECT_EQ(fields.GetFieldText(IDC_ANNUAL_RATE, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(fields.Text(IDC_ANNUAL_RATE), "");

  fields.SetText(IDC_ANNUAL_RATE, "long text");
  fields.SetFieldText(IDC_ANNUAL_RATE, "12");
  EXPECT_EQ(fields.Text(IDC_ANNUAL_RATE), "12");
}

// The commands over the store give the dialog's texts for every shared case
// and leave the fields they only read as they were.
TEST(MemoryFieldsTest, CommandsRunOverTheStore) {
  for (const cases::CommandCase& c : cases::kCommandCases) {
    SCOPED_TRACE(c.name);
    MemoryFields fields;
    for (const cases::FieldId& field : cases::kFieldIds) {
      fields.SetText(field.id, c.before.*field.text);
    }
    for (const cases::Step& step : {c.first, c.then}) {
      if (step.command == cases::Command::kPayment) {
        CalcPayment(fields);
      } else if (step.command == cases::Command::kPrincipal) {
        CalcPrincipal(fields);
      } else {
        continue;
      }
      for (const cases::FieldId& field : cases::kFieldIds) {
        EXPECT_EQ(fields.Text(field.id), step.want.*field.text) << "field " << field.id;
      }
    }
  }
}

}  // namespace
}  // namespace tovel
