// Replaces the global allocator of one test program so that a chosen allocation throws std::bad_alloc.
// Include from exactly one source file of the program.
#pragma once

#include <climits>
#include <cstdlib>
#include <new>

namespace failalloc {
// Number of allocations still allowed before one fails; negative means never fail.
inline thread_local long g_budget = -1;
inline thread_local bool g_failed = false;

// Runs body with allocation number n (counted from 0) failing; true when that allocation happened.
template <typename Body>
bool WithFailureAt(long n, Body&& body) {
  g_budget = n;
  g_failed = false;
  try {
    body();
  } catch (...) {
    g_budget = -1;
    throw;
  }
  g_budget = -1;
  return g_failed;
}

// Calls build with each of its allocations failing in turn, then once without a failure. A result that is
// not null goes to check (a gtest predicate). Returns how many results were null; a null result without a
// failed allocation counts as a fault of build and is reported as -1.
template <typename Build, typename Check>
long CountNullResults(Build&& build, Check&& check) {
  long nulls = 0;
  for (long n = 0;; ++n) {
    decltype(build()) result;
    const bool failed = WithFailureAt(n, [&] { result = build(); });
    if (!result) {
      if (!failed) return -1;
      ++nulls;
    } else if (!check(*result, n)) {
      return nulls;
    }
    if (!failed) return nulls;
  }
}
// How many allocations body makes.
template <typename Body>
long CountAllocations(Body&& body) {
  constexpr long kPlenty = LONG_MAX / 2;
  g_budget = kPlenty;
  g_failed = false;
  body();
  const long made = kPlenty - g_budget;
  g_budget = -1;
  return made;
}
}  // namespace failalloc

void* operator new(std::size_t size) {
  if (failalloc::g_budget == 0) {
    failalloc::g_budget = -1;
    failalloc::g_failed = true;
    throw std::bad_alloc();
  }
  if (failalloc::g_budget > 0) --failalloc::g_budget;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Not inlined: the compiler would otherwise pair the free with the caller's new and warn of a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
