#pragma once
#include <stdexcept>

// A key the cipher refuses, or a text that does not decrypt.
struct CryptionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
