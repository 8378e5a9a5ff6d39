#pragma once
// Included before every file of the browser build: what its libc++ 13 lacks of C++20 and of
// <charconv>, in the form the native standard library has it.
#include <bit>
#include <cstring>
#include <type_traits>

#include "engine/web/CharConv.h"

#if defined(_LIBCPP_VERSION) && !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
