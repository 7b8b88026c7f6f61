// Force-included into Google Benchmark's sources (and nothing of Tovel's) to
// build them for wasm32-wasi, whose C++ library is built without threads and
// without file streams: single-threaded stand-ins for the thread types (only
// one-thread runs are measured) and file streams that never open (no
// --benchmark_out, no /proc/cpuinfo).
#pragma once

#ifdef __cplusplus
#include <__config>
#include <istream>
#include <ostream>
#include <string>
#include <utility>

namespace std {
struct mutex {
  void lock() {}
  void unlock() {}
  bool try_lock() { return true; }
};
template <class M>
struct unique_lock {
  M* held;
  explicit unique_lock(M& m) : held(&m) {}
  void lock() {}
  void unlock() {}
  M* mutex() const { return held; }
};
template <class M>
struct lock_guard {
  explicit lock_guard(M&) {}
};
struct condition_variable {
  void notify_all() {}
  void notify_one() {}
  template <class L>
  void wait(L&) {}
  template <class L, class P>
  void wait(L&, P) {}
};
struct thread {
  thread() = default;
  template <class F, class... A>
  explicit thread(F&& f, A&&... a) {
    std::forward<F>(f)(std::forward<A>(a)...);
  }
  void join() {}
  bool joinable() const { return false; }
};
}  // namespace std

_LIBCPP_BEGIN_NAMESPACE_STD
template <class C, class T>
class basic_ifstream : public basic_istream<C, T> {
 public:
  basic_ifstream() : basic_istream<C, T>(nullptr) {}
  explicit basic_ifstream(const char*, ios_base::openmode = ios_base::in)
      : basic_istream<C, T>(nullptr) {}
  bool is_open() const { return false; }
  void close() {}
};
template <class C, class T>
class basic_ofstream : public basic_ostream<C, T> {
 public:
  basic_ofstream() : basic_ostream<C, T>(nullptr) {}
  bool is_open() const { return false; }
  void open(const string&, ios_base::openmode = ios_base::out) {
    this->setstate(ios_base::failbit);
  }
  void close() {}
};
_LIBCPP_END_NAMESPACE_STD
#endif
