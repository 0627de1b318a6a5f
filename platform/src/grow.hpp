// Room in a vector before the platform changes anything, grown geometrically: the
// services reserve before their first change so that running out of host memory refuses
// a call whole (see guard.hpp), and growing by doubling keeps a table that gains one
// element per call (kernel handles, subscriptions, registered services) from being copied
// whole every time.
#ifndef ZR_PLATFORM_GROW_HPP
#define ZR_PLATFORM_GROW_HPP

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zr {

// Capacity for at least n elements: twice the present capacity when that is not enough
// (at least 8). Throws std::bad_alloc with the vector unchanged.
template <class T, class A>
void reserve_at_least(std::vector<T, A>& v, std::size_t n) {
  if (v.capacity() >= n) return;
  std::size_t grown = v.capacity() * 2;
  if (grown > v.max_size()) grown = v.max_size();
  v.reserve(std::max<std::size_t>({n, grown, 8}));
}

// Room for one more element, so that the next push_back cannot fail.
template <class T, class A>
void reserve_one_more(std::vector<T, A>& v) {
  reserve_at_least(v, v.size() + 1);
}

}  // namespace zr

#endif  // ZR_PLATFORM_GROW_HPP
