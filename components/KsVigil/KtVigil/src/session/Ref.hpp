// A counted reference to one of the alarm core's own counted objects (sessions,
// property sets, attached-value containers and definitions): the platform's intrusive
// pointer. These objects count themselves through addRef/release and answer acquire
// as addRef, so the one pointer serves them and the platform's objects alike.
#pragma once
#include "kest/platform/Pointer.hpp"

namespace kest {
namespace KsAlarm {

template <class T>
using Ref = Tavik::Pointer<T>;

}  // namespace KsAlarm
}  // namespace kest
