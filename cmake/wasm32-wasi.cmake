# Cross-compiles for WebAssembly (wasm32-wasi) with Debian's clang-19, lld-19,
# libc++ for wasm32 and wasi-libc, all found under /usr. CTest runs the
# programs, which are WASI command modules, under node's WASI
# (cmake/wasi-run.mjs).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# Read by the project: a WASI build (no processes, no signals, no threads).
set(TOVEL_WASI ON)

set(triple wasm32-wasi)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_SYSROOT /usr)
set(CMAKE_AR llvm-ar-19)
set(CMAKE_RANLIB llvm-ranlib-19)

# wasi-libc keeps its headers and libraries in the target's folders under
# /usr; clang links with its own wasm-ld. C++ exceptions do not
# exist in this runtime: nothing of ours throws, and the library's throwing
# paths abort instead.
set(CMAKE_C_FLAGS_INIT "-fno-exceptions")
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# --no-warnings: node's WASI announces itself as experimental on every start.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-warnings "${CMAKE_CURRENT_LIST_DIR}/wasi-run.mjs")
