#pragma once
// The two errors a lookup raises to end the current operation; the frame loop logs them.
#include <stdexcept>
#include <string>

// A table class was asked for a lookup its records do not support.
class NotImplementedError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// A required setting is missing (or its value does not convert).
class KeyNotFoundError : public std::out_of_range {
  public:
    using std::out_of_range::out_of_range;
};
