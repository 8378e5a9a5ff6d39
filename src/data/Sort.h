#pragma once
// A comparer made of comparison functions tried in order: the first that tells two items apart
// decides. Usable directly as a std::sort predicate.
#include <functional>
#include <utility>
#include <vector>

template <class T>
class Sort {
  public:
    using Comparison = std::function<int(const T&, const T&)>;
    std::vector<Comparison> Comparers;

    template <class... F>
    static Sort By(F&&... comparers) {
        Sort s;
        (s.Comparers.emplace_back(std::forward<F>(comparers)), ...);
        return s;
    }

    int Compare(const T& x, const T& y) const {
        for (const auto& c : Comparers) {
            int r = c(x, y);
            if (r != 0) return r;
        }
        return 0;
    }
    bool operator()(const T& x, const T& y) const { return Compare(x, y) < 0; }
};
