#pragma once
// The payload cipher the transport applies to every server message and answer.
#include <string>

class ICryption {
  public:
    virtual ~ICryption() = default;
    virtual std::string ConductEncryption(const std::string& input) = 0;
    // Throws CryptionError when the text is not something this cipher produced.
    virtual std::string ConductDecrypt(const std::string& input) = 0;
};
