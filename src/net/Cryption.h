#pragma once
// AES-ECB with PKCS#7 over the UTF-8 bytes of the text, carried as standard Base64. The key's UTF-8
// length picks AES-128/192/256; any other length is refused at construction (CryptionError).
#include <string>

#include "net/CryptionError.h"
#include "net/ICryption.h"

class Cryption : public ICryption {
  public:
    explicit Cryption(const std::string& key);
    std::string ConductEncryption(const std::string& input) override;
    std::string ConductDecrypt(const std::string& input) override;

  private:
    // The engine's AES call builds its key schedule per call, so both directions share the key.
    std::string _key;
};
