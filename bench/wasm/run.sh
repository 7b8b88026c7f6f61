#!/usr/bin/env bash
# The level-payment benchmark (bench/level_payment_bench.cpp) for WebAssembly
# under node beside the native one: Google Benchmark from Debian's source
# package (apt-get source, through lists of its own in the work folder made
# from the system's Debian archives, so the system's apt configuration is
# left alone), built for wasm32-wasi with wasi_compat.h; the core from the
# wasm build; then both programs run, one after the other, and the ratio of
# their times is printed per benchmark.
#
# Usage: bench/wasm/run.sh [BENCHMARK_FILTER]   (after the wasm and linux builds)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
filter=${1:-BM_Compute|BM_Plain}
work=$root/build/wasm-bench
mkdir -p "$work/apt/lists/partial" "$work/obj"

if [ ! -d "$work/benchmark" ]; then
  # The system's own Debian archives (those signed with Debian's archive
  # key), asked for their source packages instead of their binaries.
  mkdir -p "$work/apt/sources.list.d"
  : >"$work/apt/sources.list"
  for list in /etc/apt/sources.list.d/*.sources; do
    grep -q '^Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' "$list" || continue
    sed 's/^Types:.*/Types: deb-src/' "$list" >"$work/apt/sources.list.d/$(basename "$list")"
  done
  apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list"
               -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
               -o "Dir::State::Lists=$work/apt/lists")
  apt-get "${apt_options[@]}" update -qq
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only benchmark >/dev/null)
  mkdir -p "$work/benchmark"
  tar -xzf "$work"/benchmark_*.orig.tar.gz -C "$work/benchmark" --strip-components=1
  # A cycle counter for wasm: the monotonic clock in nanoseconds.
  sed -i 's|^#elif defined(__hexagon__)|#elif defined(__wasm__)\n  return std::chrono::duration_cast<std::chrono::nanoseconds>(\n             std::chrono::steady_clock::now().time_since_epoch()).count();\n#elif defined(__hexagon__)|' \
    "$work/benchmark/src/cycleclock.h"
fi

cxx=(clang++-19 --target=wasm32-wasi --sysroot=/usr -O2 -DNDEBUG -fno-exceptions)
if [ ! -f "$work/obj/libbenchmark.a" ]; then
  for source in "$work"/benchmark/src/*.cc; do
    "${cxx[@]}" -std=c++17 -include "$root/bench/wasm/wasi_compat.h" -D_WASI_EMULATED_PROCESS_CLOCKS \
      -DHAVE_STD_REGEX -DBENCHMARK_STATIC_DEFINE -I "$work/benchmark/include" \
      -c "$source" -o "$work/obj/$(basename "$source" .cc).o"
  done
  llvm-ar-19 rcs "$work/obj/libbenchmark.a" $(ls "$work"/obj/*.o | grep -v benchmark_main)
  # sysinfo asks for the host name, which WASI does not have.
  printf '#include <string.h>\nextern "C" int gethostname(char* name, unsigned long size) {\n  if (size) { strncpy(name, "wasm", size); name[size - 1] = 0; }\n  return 0;\n}\n' \
    >"$work/hostname.cc"
  "${cxx[@]}" -c "$work/hostname.cc" -o "$work/hostname.o"
fi

cmake --build build/wasm --target tovel_arith tovel_commands >/dev/null
"${cxx[@]}" -std=c++20 -ffp-contract=off -I "$root" -I "$work/benchmark/include" -DBENCHMARK_STATIC_DEFINE \
  bench/level_payment_bench.cpp "$work/hostname.o" "$work/obj/benchmark_main.o" "$work/obj/libbenchmark.a" \
  build/wasm/commands/libtovel_commands.a build/wasm/arith/libtovel_arith.a \
  -lwasi-emulated-process-clocks -o "$work/level_payment_bench.wasm"

build/linux/bench/level_payment_bench --benchmark_filter="$filter" --benchmark_format=csv \
  2>/dev/null >"$work/native.csv"
node --no-warnings cmake/wasi-run.mjs "$work/level_payment_bench.wasm" --benchmark_filter="$filter" \
  --benchmark_format=csv 2>/dev/null >"$work/wasm.csv"
# CSV columns: name, iterations, real_time, cpu_time, time_unit, ...
join -t, <(grep '^"BM_' "$work/native.csv" | cut -d, -f1,3,5 | sort) \
         <(grep '^"BM_' "$work/wasm.csv" | cut -d, -f1,3,5 | sort) |
  awk -F, '{ f["ns"] = 1; f["us"] = 1e3; f["ms"] = 1e6;
             n = $2 * f[$3]; w = $4 * f[$5];
             printf "%-28s native %12.1f ns  wasm %12.1f ns  wasm/native %.2f\n", $1, n, w, w / n }'
