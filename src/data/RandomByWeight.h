#pragma once
// Picks one item of a list with chance proportional to its weight.
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "data/IRandomWeight.h"
#include "engine/Log.h"
#include "engine/Random.h"

template <class T>
class RandomByWeight {
  public:
    explicit RandomByWeight(const std::vector<T>& items) {
        for (const auto& item : items) {
            _totalWeight += weightOf(item);
            _items.push_back(item);
        }
    }

    // A fresh generator per draw, seeded from the cryptographic source; with all weights zero
    // the first item. An empty list has nothing to give and throws.
    const T& Random() const {
        if (_items.empty()) {
            eng::Log::Error("RandomByWeight: no items to draw from");
            throw std::out_of_range("RandomByWeight: no items to draw from");
        }
        if (_totalWeight <= 0) return _items.front();
        std::mt19937 gen(static_cast<uint32_t>(eng::Random::CryptoSeed()));
        std::uniform_int_distribution<int64_t> dist(0, _totalWeight - 1);
        int64_t r = dist(gen);
        for (const auto& item : _items) {
            int64_t w = weightOf(item);
            if (r < w) return item;
            r -= w;
        }
        return _items.front();
    }

    int64_t totalWeight() const { return _totalWeight; }
    const std::vector<T>& items() const { return _items; }

  private:
    static int64_t weightOf(const T& item) {
        if constexpr (std::is_pointer_v<T>) {
            return item ? item->Weight() : 0;
        } else if constexpr (requires { item->Weight(); }) {  // smart pointers
            return item ? item->Weight() : 0;
        } else {
            static_assert(std::is_base_of_v<IRandomWeight, T>, "items must implement IRandomWeight");
            return item.Weight();
        }
    }
    // Wide enough that many large weights cannot overflow the sum.
    int64_t _totalWeight = 0;
    std::vector<T> _items;
};
