#pragma once
// The payload cipher both ends agree on: AES-ECB with PKCS#7 over the UTF-8 bytes of the text,
// carried as standard Base64 with padding. The key's length picks AES-128/192/256.
#include <optional>
#include <string>
#include <string_view>

namespace srv {

class PayloadCipher {
  public:
    // Throws std::invalid_argument for a key that is not 16, 24 or 32 bytes.
    explicit PayloadCipher(std::string key);

    std::string Encrypt(std::string_view plain) const;
    // nullopt for text that is not Base64, not whole blocks, or has bad padding.
    std::optional<std::string> Decrypt(std::string_view base64) const;

  private:
    std::string _key;
};

std::string Base64Encode(std::string_view bytes);
// Strict standard Base64 with "=" padding; nullopt on any other character or a bad length.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace srv
