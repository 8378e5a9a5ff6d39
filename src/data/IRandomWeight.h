#pragma once

// Anything that can be drawn by weight.
class IRandomWeight {
  public:
    virtual ~IRandomWeight() = default;
    virtual int Weight() const = 0;
};
