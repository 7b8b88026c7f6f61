# cmake -DINPUT=<file.res> -DOUTPUT=<file.cpp> -P embed_file.cmake
# Writes a C++ source defining the bytes of INPUT as
#   std::span<const uint8_t> tovel::form::EmbeddedResources()
# (declared in res/embedded_resources.h).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Break the initialiser into lines of 16 bytes.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
if(size EQUAL 0)
  set(bytes "0")
endif()
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT}; do not edit.
#include \"res/embedded_resources.h\"

#include <cstddef>

namespace tovel::form {
namespace {
const uint8_t kBytes[] = {
    ${bytes}
};
}  // namespace

std::span<const uint8_t> EmbeddedResources() { return {kBytes, std::size_t{${size}}}; }

}  // namespace tovel::form
")
# Written anew every time, so that the build sees it newer than its input.
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
