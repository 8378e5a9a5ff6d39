#pragma once
// A record's JSON text exactly as eng::json writes it, keeping the text of its lists and inner
// records from the last time it was written: a part that would be written as before (compared
// field by field as declared) is copied, not written again. The player record is saved whole
// after every change, and most changes touch a number or two of it.
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/Json.h"

namespace record_text {

// Whether two values have the same text: records field by field as declared (fields that are not
// written do not count), floating-point numbers by their bits (0 and -0 are equal numbers but are
// written differently).
template <class T>
bool SameText(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>) {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    } else if constexpr (eng::json::IsVector<T>::value) {
        if (a.size() != b.size()) return false;
        using E = typename T::value_type;
        if constexpr (std::is_integral_v<E> && !std::is_same_v<E, bool>)
            return a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(E)) == 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameText(a[i], b[i])) return false;
        return true;
    } else if constexpr (eng::json::IsOptional<T>::value) {
        return a.has_value() == b.has_value() && (!a || SameText(*a, *b));
    } else if constexpr (eng::json::IsRecord<T>::value) {
        return std::apply([&](const auto&... f) { return (SameText(a.*(f.member), b.*(f.member)) && ...); },
                          T::JsonFields());
    } else {
        return a == b;
    }
}

template <class T>
class RecordText {
  public:
    // Appends the record's text to out.
    void Write(std::string& out, const T& record) {
        out.push_back('{');
        WriteFields(out, record, std::make_index_sequence<std::tuple_size_v<Fields>>());
        out.push_back('}');
    }

  private:
    using Fields = decltype(T::JsonFields());
    template <class F>
    struct MemberOf;
    template <class C, class M>
    struct MemberOf<eng::json::FieldDesc<C, M>> {
        using type = M;
    };
    // Lists and inner records are kept with their text; numbers, flags and strings are written
    // each time (comparing them would cost as much).
    template <class M>
    static constexpr bool kKept = eng::json::IsVector<M>::value || eng::json::IsRecord<M>::value;
    template <class M>
    struct Part {
        std::optional<M> value;
        std::string text;
    };
    template <class Tuple>
    struct PartsOf;
    template <class... F>
    struct PartsOf<std::tuple<F...>> {
        using type = std::tuple<Part<typename MemberOf<F>::type>...>;
    };

    template <size_t... I>
    void WriteFields(std::string& out, const T& record, std::index_sequence<I...>) {
        const std::vector<std::string>& keys = eng::json::WrittenKeys<T>();
        static constexpr Fields fields = T::JsonFields();
        (WriteField(out, keys[I], record.*(std::get<I>(fields).member), std::get<I>(_parts)), ...);
    }

    template <class M>
    static void WriteField(std::string& out, const std::string& key, const M& value, Part<M>& part) {
        out.append(key);
        if constexpr (kKept<M>) {
            if (!part.value || !SameText(*part.value, value)) {
                part.text.clear();
                eng::json::WriteValue(part.text, value);
                part.value = value;
            }
            out.append(part.text);
        } else {
            eng::json::WriteValue(out, value);
        }
    }

    typename PartsOf<Fields>::type _parts;
};

}  // namespace record_text
