# Compiler settings shared by every target of the project.

# Floating point must be plain IEEE double everywhere, so that every target
# gives the same bits. -ffp-contract=off: GCC otherwise fuses a * b + c into
# one fused multiply-add wherever the processor has one (always on aarch64,
# on x86-64 with -march=native or -mfma), rounding the exact a * b + c once
# where the source and every other target round the product and then the
# sum. On aarch64 that would fuse the product code's exact-split and
# error-term arithmetic and a scaled sum of the wide format, whose exactness
# is argued for separately rounded operations; which sites fuse is up to the
# compiler. On 32-bit x86, SSE2 instead of the x87 stack, whose excess
# precision would change results.
add_compile_options(-ffp-contract=off)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()
# WebAssembly (wasm32): f32/f64 operations are IEEE binary32/binary64 with
# round-to-nearest-even and no excess precision, and the base instruction set
# has no fused multiply-add, so -ffp-contract=off changes no code today; it
# stays so that enabling a feature with fused operations (relaxed SIMD) could
# not fuse either. The one freedom the engine keeps is the sign and payload
# of a NaN an operation makes: the arithmetic makes its NaNs explicitly (the
# x86 default NaN) instead of taking the processor's, so Arm phones show what
# x86 desktops show. No -msimd128: the loop is serial.

# WebAssembly: the stack of every program and of the page's module is 1 MiB,
# below the static data (--stack-first). wasm-ld's default is 64 KiB above
# the data, where an overflow silently overwrites the data and the C
# library's state; below the data, the first push past its end leaves
# linear memory at address 0 and traps at once. 1 MiB is what the Windows
# builds' main threads get (the PE default reserve), so code that runs there
# has the same room here; the deepest use measured, by the plan tests, is
# about 7 KiB. The engine commits linear memory as it is touched, so the
# stack's untouched part costs nothing. tests/wasm checks the layout and
# that an overflow traps.
if(TOVEL_WASI)
  set(TOVEL_WASM_STACK_SIZE 1048576)
  add_link_options(-Wl,--stack-first -Wl,-z,stack-size=${TOVEL_WASM_STACK_SIZE})
endif()

# The hardening a Debian package is built with (dpkg-buildflags with
# hardening=+all): checked string and memory functions, and a read-only
# relocation table bound at start-up. Not where sanitizers instrument the
# same calls, and not in unoptimised builds, where the checks do not exist.
# wasm32-wasi has neither (no fortified libc, no dynamic relocations).
if(NOT WIN32 AND NOT TOVEL_WASI AND NOT TOVEL_SANITIZE AND NOT TOVEL_BUILD_FUZZ)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

if(TOVEL_SANITIZE)
  add_compile_options(-fsanitize=${TOVEL_SANITIZE} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${TOVEL_SANITIZE})
endif()

# tovel_strict(target): the project's warning set on one of our own targets
# (third-party code such as GoogleTest built from source does not get it).
function(tovel_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wconversion
                                           -Wsign-conversion -Wshadow)
  if(TOVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tovel_library(target): tovel_strict, and in a build with the fuzz targets
# the instrumentation they need in the code under test: libFuzzer's coverage
# (fuzzer-no-link) with AddressSanitizer and UndefinedBehaviorSanitizer. The
# sanitizer runtimes then come with the library to every program that links
# it, so the tests of such a build run the same checks.
if(TOVEL_BUILD_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "The fuzz targets (TOVEL_BUILD_FUZZ) need clang: libFuzzer")
endif()
function(tovel_library target)
  tovel_strict(${target})
  if(TOVEL_BUILD_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                             -fno-sanitize-recover=undefined
                                             -fno-omit-frame-pointer)
    target_link_options(${target} INTERFACE -fsanitize=address,undefined)
  endif()
endfunction()

# tovel_hot_loops(target): every loop of the target starts on a 64-byte
# boundary and, on x86, no branch crosses or ends on a 32-byte one, because
# the discount loop's speed otherwise depended on where each link happened to
# put it (the same object's loop sat at four different offsets in tovel-calc,
# tovel, Tovel.exe and tovel-calc.exe, and the processors' decoded-code caches
# work in such windows: AMD's op cache, and Intel's since its microcode fix of
# the jump erratum); the eight-pass loop body of arith/discount_loop.cpp does
# the rest, for gcc and clang alike. WebAssembly has no placement of its own:
# the engine compiles the module.
function(tovel_hot_loops target)
  if(TOVEL_WASI)
    return()
  endif()
  target_compile_options(${target} PRIVATE -falign-loops=64)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|x86_64|AMD64)$")
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      target_compile_options(${target} PRIVATE -mbranches-within-32B-boundaries)
    else()
      target_compile_options(${target} PRIVATE -Wa,-mbranches-within-32B-boundaries)
    endif()
  endif()
endfunction()
