#pragma once
// A record's JSON text exactly as eng::json writes it, keeping the text from the last time it was
// written: the fields that would be written as before (compared value by value, as declared) are
// copied from it, a stretch of them at a time, and only the others are written again. The player
// record is saved whole after every change, and most changes touch a number or two of it.
#include <array>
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
        const size_t base = out.size();
        // Not to be trusted again should this write not end (a failed allocation).
        _reuse = _valid;
        _valid = false;
        out.push_back('{');
        _pos = 1;
        _runFrom = _runTo = 0;
        WriteFields(out, record, std::make_index_sequence<kCount>());
        FlushRun(out);
        out.push_back('}');
        _last.assign(out, base);
        std::swap(_begin, _newBegin);
        std::swap(_end, _newEnd);
        _valid = true;
    }

  private:
    using Fields = decltype(T::JsonFields());
    static constexpr size_t kCount = std::tuple_size_v<Fields>;
    template <class F>
    struct MemberOf;
    template <class C, class M>
    struct MemberOf<eng::json::FieldDesc<C, M>> {
        using type = M;
    };
    template <class Tuple>
    struct ValuesOf;
    template <class... F>
    struct ValuesOf<std::tuple<F...>> {
        using type = std::tuple<std::optional<typename MemberOf<F>::type>...>;
    };

    template <size_t... I>
    void WriteFields(std::string& out, const T& record, std::index_sequence<I...>) {
        const std::vector<std::string>& keys = eng::json::WrittenKeys<T>();
        static constexpr Fields fields = T::JsonFields();
        (WriteField<I>(out, keys[I], record.*(std::get<I>(fields).member)), ...);
    }

    // A field as it was is a stretch of the last text, joined to the stretch before it; one that
    // changed is written, after the stretch so far.
    template <size_t I, class M>
    void WriteField(std::string& out, const std::string& key, const M& value) {
        std::optional<M>& kept = std::get<I>(_values);
        _newBegin[I] = _pos;
        if (_reuse && kept && SameText(*kept, value)) {
            if (_runFrom == _runTo) _runFrom = _begin[I];
            _runTo = _end[I];
            _pos += _end[I] - _begin[I];
        } else {
            FlushRun(out);
            size_t before = out.size();
            out.append(key);
            eng::json::WriteValue(out, value);
            _pos += out.size() - before;
            kept = value;
        }
        _newEnd[I] = _pos;
    }

    void FlushRun(std::string& out) {
        if (_runTo > _runFrom) out.append(_last, _runFrom, _runTo - _runFrom);
        _runFrom = _runTo = 0;
    }

    // The values last written, the text they made and where each field's text (its key and
    // value) begins and ends in it.
    typename ValuesOf<Fields>::type _values;
    std::string _last;
    bool _valid = false, _reuse = false;
    std::array<size_t, kCount> _begin{}, _end{}, _newBegin{}, _newEnd{};
    // The place in the text being made, and the stretch of the last text not yet copied.
    size_t _pos = 0, _runFrom = 0, _runTo = 0;
};

}  // namespace record_text
