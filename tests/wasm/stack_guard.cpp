// Goes as deep as it is told, one 1 KiB frame a level (each written), and
// then checks its static data: "intact" and status 0 when every byte is as
// it was, "corrupted" and status 3 otherwise. Its run past the stack's end
// (stack_guard.cmake) shows what an overflow does to a program of this
// build: it must trap before any write lands anywhere else.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kFrame = 1024;
constexpr unsigned char kMark = 0xA5;

// In the static data, where a stack that grows into the data reaches first.
unsigned char marks[64 * 1024];

__attribute__((noinline)) int Descend(long depth) {
  volatile unsigned char frame[kFrame];
  for (std::size_t i = 0; i < kFrame; ++i) {
    frame[i] = static_cast<unsigned char>(depth + static_cast<long>(i));
  }
  if (depth <= 1) {
    return frame[0];
  }
  // Not a tail call: the frame stays until the level below returns.
  return Descend(depth - 1) + frame[static_cast<std::size_t>(depth) % kFrame];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stack_guard DEPTH (levels of %zu bytes)\n", kFrame);
    return 2;
  }
  std::memset(marks, kMark, sizeof marks);
  const long depth = std::strtol(argv[1], nullptr, 10);
  const int sum = Descend(depth);
  for (unsigned char m : marks) {
    if (m != kMark) {
      std::printf("corrupted\n");
      return 3;
    }
  }
  std::printf("intact (%d)\n", sum & 0xFF);
  return 0;
}
