#pragma once
#include "net/ICryption.h"

// Before the connect exchange the transport sends plain text.
class NoCryption : public ICryption {
  public:
    std::string ConductEncryption(const std::string& input) override { return input; }
    std::string ConductDecrypt(const std::string& input) override { return input; }
};
