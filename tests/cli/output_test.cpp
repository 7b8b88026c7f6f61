// The output buffer hands the system whole UTF-8 sequences, whatever the
// buffer's size cuts, and takes nothing more once a write has failed. The
// system's write is replaced by a recorder handed to each Output.
#include "cli/output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cli/utf8.h"

namespace tovel::cli {

namespace {

std::vector<std::string> written;  // one entry for each call
WriteResult next_result = WriteResult::kOk;

WriteResult Record(Stream, const char* data, std::size_t size, int& error) {
  written.emplace_back(data, size);
  error = 32;
  return next_result;
}

// 1-, 2-, 3- and 4-byte sequences in random order, long enough to fill the
// buffer many times, so that its end falls inside each kind of sequence.
std::string MixedText() {
  const char* const pieces[] = {"a", "\xC3\xA9", "\xE5\x90\x88", "\xF0\x9F\x98\x80", "12.00\n"};
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < 1000000) {
    text += pieces[rng() % 5];
  }
  return text;
}

TEST(OutputTest, HandsOverWholeUtf8Sequences) {
  for (std::size_t chunk :
       {std::size_t{1}, std::size_t{7}, std::size_t{65536}, std::size_t{100000}}) {
    SCOPED_TRACE(chunk);
    written.clear();
    next_result = WriteResult::kOk;
    const std::string text = MixedText();
    Output out(Stream::kOut, Record);
    for (std::size_t at = 0; at < text.size(); at += chunk) {
      out.Write(std::string_view(text).substr(at, chunk));
    }
    EXPECT_TRUE(out.Flush());
    std::string joined;
    for (const std::string& w : written) {
      ASSERT_EQ(CompleteUtf8Length(w.data(), w.size()), w.size());
      // A piece never starts with a continuation byte either.
      ASSERT_NE(static_cast<unsigned char>(w[0]) & 0xC0, 0x80);
      joined += w;
    }
    EXPECT_EQ(joined, text);
    EXPECT_GT(written.size(), 3u);
  }
}

TEST(OutputTest, IncompleteLengthAtTheEnd) {
  EXPECT_EQ(CompleteUtf8Length("ab", 2), 2u);
  EXPECT_EQ(CompleteUtf8Length("a\xE5\x90", 3), 1u);
  EXPECT_EQ(CompleteUtf8Length("a\xE5\x90\x88", 4), 4u);
  EXPECT_EQ(CompleteUtf8Length("\xF0\x9F\x98", 3), 0u);
  EXPECT_EQ(CompleteUtf8Length("a\xC3", 2), 1u);
  // Stray continuation bytes are nobody's tail: they go as they are.
  EXPECT_EQ(CompleteUtf8Length("\x80\x80\x80\x80", 4), 4u);
  // The very end is written by Flush even when it is incomplete.
  written.clear();
  next_result = WriteResult::kOk;
  Output out(Stream::kErr, Record);
  out.Write("x\xE5\x90");
  EXPECT_TRUE(out.Flush());
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], "x\xE5\x90");
}

TEST(OutputTest, AFailedWriteStopsTheStream) {
  written.clear();
  next_result = WriteResult::kClosed;
  Output out(Stream::kOut, Record);
  out.Write(std::string(70000, 'x'));
  EXPECT_FALSE(out.ok());
  EXPECT_EQ(out.result(), WriteResult::kClosed);
  out.Write(std::string(200000, 'y'));
  EXPECT_FALSE(out.Flush());
  EXPECT_EQ(written.size(), 1u);  // nothing after the failure
  next_result = WriteResult::kOk;
}

}  // namespace
}  // namespace tovel::cli
