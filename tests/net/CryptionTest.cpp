/*
 * Pins down the text that encryption produces and the input that decryption accepts. The cipher
 * pads the UTF-8 bytes to whole 16-byte blocks, encrypts them and writes Base64; decryption
 * reverses these steps and throws CryptionError when one of them does not fit. The key is fixed
 * and checked when a cipher is built. NoCryption stands behind the same interface and hands text
 * through unchanged.
 */
#include <gtest/gtest.h>

#include "engine/Crypto.h"
#include "net/Cryption.h"
#include "net/NoCryption.h"

namespace {

const std::string kKey = "d5c39fa26e7b4c18";

size_t CipherBytes(const std::string& b64) {
    // The result is dereferenced unchecked, so the argument must be valid Base64.
    return eng::Base64Decode(b64)->size();
}

TEST(Cryption, MatchesAesEcbPkcs7Base64) {
    // Reference values from `openssl enc -aes-128-ecb -base64` with the same key.
    Cryption c(kKey);
    // Fixed outputs catch a change made to both directions at once, which a round trip would not
    // notice.
    EXPECT_EQ(c.ConductEncryption(""), "4zUzep5Nrl3Flv4u6dz8sw==");
    EXPECT_EQ(c.ConductEncryption(R"({"playerId":"p1","gameId":"g"})"),
              "Hg5nc6pJxxebupm2CTCeaOo5oqZ32RcWlfkycET9KmU=");
}

TEST(Cryption, LengthFollowsUtf8BytesWithAFullPaddingBlock) {
    Cryption c(kKey);
    // Padding adds 1 to 16 bytes, so n bytes become (n / 16 + 1) * 16: 15 gives 16, 16 gives 32
    // and 18 gives 32.
    struct Case {
        std::string text;
        size_t bytes;
    } cases[] = {
        {"", 16},
        {std::string(15, 'a'), 16},
        {std::string(16, 'a'), 32},
        {"拼图拼图拼", 16},    // 15 bytes
        {"拼图拼图拼图", 32},  // 18 bytes, though only 6 characters
    };
    for (auto& k : cases) {
        std::string out = c.ConductEncryption(k.text);
        EXPECT_EQ(CipherBytes(out), k.bytes) << k.text;
        EXPECT_EQ(out.find('\n'), std::string::npos);
    }
    // Base64 writes 4 characters for every 3 bytes begun, so 16 bytes take 6 groups, or 24
    // characters.
    EXPECT_EQ(c.ConductEncryption("").size(), 24u);
}

TEST(Cryption, RoundTripsWithEitherCipherAndEveryKeySize) {
    std::vector<std::unique_ptr<ICryption>> ciphers;
    ciphers.push_back(std::make_unique<NoCryption>());
    ciphers.push_back(std::make_unique<Cryption>(kKey));
    // Together with the 16-byte key above, 24 and 32 bytes complete the key lengths AES allows.
    ciphers.push_back(std::make_unique<Cryption>(std::string(24, 'k')));
    ciphers.push_back(std::make_unique<Cryption>(std::string(32, 'k')));
    for (auto& c : ciphers)
        for (std::string t : {std::string(), std::string("x"), std::string(16, 'q'),
                              std::string("{\"a\":\"提现\\n\"}"), std::string(1000, '7')})
            EXPECT_EQ(c->ConductDecrypt(c->ConductEncryption(t)), t);
    NoCryption none;
    EXPECT_EQ(none.ConductEncryption("not base64 at all"), "not base64 at all");
}

TEST(Cryption, EqualBlocksEncryptEqually) {
    Cryption c(kKey);
    auto bytes = *eng::Base64Decode(c.ConductEncryption(std::string(32, 'z')));
    // Two blocks of equal text plus one full block of padding. ECB encrypts each block on its own,
    // so the first two come out the same.
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(bytes.substr(0, 16), bytes.substr(16, 16));
}

TEST(Cryption, RefusesBadKeysAndBadCipherText) {
    for (std::string key : {std::string(), std::string("short"), std::string(15, 'k'), std::string(17, 'k'),
                            std::string(31, 'k'), std::string("拼图拼图拼图")})
        EXPECT_THROW(Cryption{key}, CryptionError) << key;
    EXPECT_NO_THROW(Cryption{"拼图拼图拼a"});  // the length is counted in UTF-8 bytes: 16
    Cryption c(kKey);
    Cryption other("0123456789abcdef");
    std::string good = c.ConductEncryption("hello");
    EXPECT_THROW(c.ConductDecrypt("not base64!"), CryptionError);
    EXPECT_THROW(c.ConductDecrypt("QUJD"), CryptionError);  // 3 bytes: not a whole block
    // Even empty text encrypts to one block, so empty cipher text can never be genuine output.
    EXPECT_THROW(c.ConductDecrypt(""), CryptionError);
    EXPECT_THROW(other.ConductDecrypt(good), CryptionError);  // wrong key: the padding is wrong
}

}  // namespace
