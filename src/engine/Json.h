#pragma once
// Record <-> JSON text in the form the game's stored and wire records bind: keys as declared, in
// declaration order, no whitespace; floats in their shortest single-precision form; reading by key
// name, missing keys leave the constructed value, unknown keys are ignored, and a value of the
// wrong type fails the whole read (the target is left untouched).
//
// Declare a record's fields with one line inside the struct:
//     struct VideoData { int id = 0; float Progress = 0; bool Finished = false;
//                        PINTU_JSON(VideoData, id, Progress, Finished) };
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/JsonMacros.h"

namespace eng::json {

template <class C, class M>
struct FieldDesc {
    const char* name;
    M C::*member;
};
template <class C, class M>
constexpr FieldDesc<C, M> Field(const char* name, M C::*member) {
    return {name, member};
}

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(T::JsonFields())>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void WriteString(std::string& out, std::string_view s);
// A record's key: written as it is when it needs no escaping (every key the game declares).
void WriteKey(std::string& out, const char* name);
void WriteInteger(std::string& out, int64_t v);
void WriteUnsigned(std::string& out, uint64_t v);
void WriteFloat(std::string& out, float v);
void WriteDouble(std::string& out, double v);

template <class T>
void WriteValue(std::string& out, const T& v);

// A record's keys as written, each with its quotes and colon, the second on with the comma
// before it: made once per type, so a record is written without looking at its keys again.
template <class T>
const std::vector<std::string>& WrittenKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        std::apply(
            [&](const auto&... f) {
                ((k.emplace_back(k.empty() ? "" : ","), WriteKey(k.back(), f.name)), ...);
            },
            T::JsonFields());
        return k;
    }();
    return keys;
}

template <class T>
void WriteRecord(std::string& out, const T& rec) {
    const std::vector<std::string>& keys = WrittenKeys<T>();
    out.push_back('{');
    size_t i = 0;
    std::apply([&](const auto&... f) { ((out.append(keys[i++]), WriteValue(out, rec.*(f.member))), ...); },
               T::JsonFields());
    out.push_back('}');
}

template <class T>
void WriteValue(std::string& out, const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        out += v ? "true" : "false";
    } else if constexpr (std::is_same_v<T, float>) {
        WriteFloat(out, v);
    } else if constexpr (std::is_floating_point_v<T>) {
        WriteDouble(out, static_cast<double>(v));
    } else if constexpr (std::is_enum_v<T>) {
        WriteInteger(out, static_cast<int64_t>(v));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        WriteInteger(out, static_cast<int64_t>(v));
    } else if constexpr (std::is_integral_v<T>) {
        WriteUnsigned(out, static_cast<uint64_t>(v));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        WriteString(out, v);
    } else if constexpr (IsVector<T>::value) {
        out.push_back('[');
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out.push_back(',');
            WriteValue(out, v[i]);
        }
        out.push_back(']');
    } else if constexpr (IsOptional<T>::value) {
        if (v)
            WriteValue(out, *v);
        else
            out += "null";
    } else if constexpr (std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>) {
        out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else {
        static_assert(IsRecord<T>::value, "type has no JSON form: declare its fields with PINTU_JSON");
        WriteRecord(out, v);
    }
}

template <class T>
void ReadValue(const nlohmann::json& j, T& v, const char* where);

template <class T>
void ReadRecord(const nlohmann::json& j, T& rec, const char* where) {
    if (!j.is_object()) throw ReadError(std::string("expected an object for ") + where);
    std::apply(
        [&](const auto&... f) {
            (
                [&] {
                    auto it = j.find(f.name);
                    if (it != j.end()) ReadValue(*it, rec.*(f.member), f.name);
                }(),
                ...);
        },
        T::JsonFields());
}

template <class T>
void ReadValue(const nlohmann::json& j, T& v, const char* where) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) throw ReadError(std::string("expected true or false for ") + where);
        v = j.get<bool>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) throw ReadError(std::string("expected a number for ") + where);
        double d = j.get<double>();
        // 1e39 has no float; reading it as infinity would poison every sum it enters.
        if (!std::isfinite(static_cast<T>(d)))
            throw ReadError(std::string("number out of range for ") + where);
        v = static_cast<T>(d);
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        using I = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>;
        using U = typename I::type;
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<U>::max()))
                throw ReadError(std::string("integer out of range for ") + where);
            v = static_cast<T>(u);
        } else if (j.is_number_integer()) {
            int64_t s = j.get<int64_t>();
            if (s < static_cast<int64_t>(std::numeric_limits<U>::min()) ||
                (s > 0 && static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<U>::max())))
                throw ReadError(std::string("integer out of range for ") + where);
            v = static_cast<T>(s);
        } else if (j.is_number_float()) {
            // 3.0 is accepted for an int field; 3.5 is not.
            double d = j.get<double>();
            // 2^digits is the first whole number past the type (the max itself rounds up to it).
            if (std::floor(d) != d || d < static_cast<double>(std::numeric_limits<U>::min()) ||
                d >= std::ldexp(1.0, std::numeric_limits<U>::digits))
                throw ReadError(std::string("expected an integer for ") + where);
            v = static_cast<T>(static_cast<U>(d));
        } else {
            throw ReadError(std::string("expected an integer for ") + where);
        }
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_string()) throw ReadError(std::string("expected a string for ") + where);
        v = j.get<std::string>();
    } else if constexpr (IsVector<T>::value) {
        if (j.is_null()) {
            v.clear();
            return;
        }
        if (!j.is_array()) throw ReadError(std::string("expected an array for ") + where);
        T out;
        out.reserve(j.size());
        for (const auto& e : j) {
            typename T::value_type item{};
            ReadValue(e, item, where);
            out.push_back(std::move(item));
        }
        v = std::move(out);
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        typename T::value_type item{};
        ReadValue(j, item, where);
        v = std::move(item);
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        v = j;
    } else {
        static_assert(IsRecord<T>::value, "type has no JSON form: declare its fields with PINTU_JSON");
        if (j.is_null()) return;
        ReadRecord(j, v, where);
    }
}

// Parses text without exceptions; nullopt (and *error set) on malformed JSON.
std::optional<nlohmann::json> Parse(std::string_view text, std::string* error = nullptr);

}  // namespace eng::json

#define PINTU_JSON(Type, ...)                                       \
    static constexpr auto JsonFields() {                            \
        return std::make_tuple(PINTU_JSON_EACH(Type, __VA_ARGS__)); \
    }

namespace eng {

template <class T>
std::string ToJson(const T& value) {
    std::string out;
    json::WriteValue(out, value);
    return out;
}

// Reads text into out. On any failure (malformed text, wrong type) returns false, leaves out
// unchanged and, when given, fills *error with a one-line reason.
template <class T>
bool FromJson(std::string_view text, T& out, std::string* error = nullptr) {
    auto j = json::Parse(text, error);
    if (!j) return false;
    try {
        T tmp = out;
        json::ReadValue(*j, tmp, "record");
        out = std::move(tmp);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

template <class T>
bool FromJsonValue(const nlohmann::json& j, T& out, std::string* error = nullptr) {
    try {
        T tmp = out;
        json::ReadValue(j, tmp, "record");
        out = std::move(tmp);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace eng
