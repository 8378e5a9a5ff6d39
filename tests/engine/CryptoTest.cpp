/*
 * Checks AES in ECB mode, Base64 and SHA-256 against published vectors, round trips and input that
 * must be refused. Binary data stands in the tables as hex text, which Hex turns into bytes, while
 * ToHex turns results back for comparison. The AES calls and Base64Decode return an empty optional
 * on failure and put the reason in an error string, which the refusal tests read.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Crypto.h"

using namespace eng;

namespace {

// Takes two digits at a time, so "2b7e" gives the bytes 0x2b and 0x7e. A trailing odd digit is
// dropped and stoi throws on a pair such as "zz", so tables must hold plain hex of even length.
std::string Hex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

std::string ToHex(std::string_view bytes) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    // The unsigned type matters: a signed 0xff would shift to -1 and index in front of the digit
    // table.
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// The fields are hex text. The key length selects the AES variant: 32, 48 or 64 digits make 16, 24
// or 32 bytes. The cipher field leaves out the padding block that AesEcbEncrypt appends.
struct AesVector {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

// ECB examples of NIST SP 800-38A (F.1.1, F.1.3, F.1.5) and the cipher examples of FIPS-197 (C.1-C.3).
const AesVector kVectors[] = {
    {"sp800_38a_128", "2b7e151628aed2a6abf7158809cf4f3c",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f244"
     "5df4f9b17ad2b417be66c3710",
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf43b1cd7f598ece23881b00e3ed0306887b0c785"
     "e27e8ad3f8223207104725dd4"},
    {"sp800_38a_192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f244"
     "5df4f9b17ad2b417be66c3710",
     "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eefef7afd2270e2e60adce0ba2face6444e9a4b41b"
     "a738d6c72fb16691603c18e0e"},
    {"sp800_38a_256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f244"
     "5df4f9b17ad2b417be66c3710",
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870b6ed21b99ca6f4f9f153e7b1beafed1d23304b7"
     "a39f9f3ff067d8d8f9e24ecc7"},
    {"fips197_128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"fips197_192", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"fips197_256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

}  // namespace

TEST(Aes, PublishedEcbVectors) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.name);
        std::string key = Hex(v.key), plain = Hex(v.plain);
        auto cipher = AesEcbEncrypt(key, plain);
        ASSERT_TRUE(cipher);
        // Whole blocks gain one block of padding; the blocks before it are the published ones.
        ASSERT_EQ(cipher->size(), plain.size() + 16);
        // A 64-byte text encrypts to 80 bytes, of which the first 64 are compared here; the
        // padding block is checked by the decryption below.
        EXPECT_EQ(ToHex(cipher->substr(0, plain.size())), v.cipher);
        auto back = AesEcbDecrypt(key, *cipher);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, plain);
    }
}

TEST(Aes, Pkcs7PaddingLengths) {
    const std::string key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    // Padding adds 1 to 16 bytes, so the cipher size is (plain / 16 + 1) * 16: 15 bytes give 16,
    // but 16 bytes give 32 because a full block of padding follows.
    const struct {
        size_t plain, cipher;
    } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}, {4096, 4112}};
    for (auto c : cases) {
        SCOPED_TRACE(c.plain);
        std::string plain(c.plain, '\0');
        // The bytes run 3, 10, 17 and so on, so neighbouring blocks differ and a swapped or
        // repeated one shows up in the round trip.
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 7 + 3);
        auto cipher = AesEcbEncrypt(key, plain);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), c.cipher);
        auto back = AesEcbDecrypt(key, *cipher);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, plain);
    }
}

TEST(Aes, ErrorsReachTheCaller) {
    const std::string key = Hex("2b7e151628aed2a6abf7158809cf4f3c");
    // Seven bytes of text make a single 16-byte block, so cutting it to 15 bytes or adding one to
    // make 17 breaks the whole-block rule.
    const std::string good = *AesEcbEncrypt(key, "{\"a\":1}");
    // A lone published block decrypts to 6bc1...2a: its last byte (0x2a) is no valid padding.
    const std::string unpadded = Hex("3ad77bb40d7a3660a89ecaf32466ef97");
    // The wrong-key case depends on this exact key and text. Padding is the only sign of a wrong
    // key, and roughly one key in 256 would by chance leave a last byte of 0x01, which is valid
    // padding. After changing either, check that the case still fails.
    const struct {
        const char* name;
        std::string key, cipher;
        const char* reason;
    } cases[] = {
        {"empty key", "", good, "key must be 16, 24 or 32 bytes"},
        {"15-byte key", std::string(15, 'k'), good, "key must be 16, 24 or 32 bytes"},
        {"33-byte key", std::string(33, 'k'), good, "key must be 16, 24 or 32 bytes"},
        {"empty text", key, "", "whole number of blocks"},
        {"short block", key, good.substr(0, 15), "whole number of blocks"},
        {"extra byte", key, good + "x", "whole number of blocks"},
        {"bad padding", key, unpadded, "padding"},
        {"wrong key", std::string(16, 'w'), good, "padding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh string for each case keeps an earlier message from satisfying the search for the
        // reason.
        std::string error;
        EXPECT_FALSE(AesEcbDecrypt(c.key, c.cipher, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    // Encryption checks the key length as well, and its message must name the length it was given.
    EXPECT_FALSE(AesEcbEncrypt(std::string(20, 'k'), "x", &error));
    EXPECT_NE(error.find("not 20"), std::string::npos) << error;
}

TEST(Base64, Rfc4648Vectors) {
    // One leftover byte becomes two digits and "==", two become three digits and "=", and three
    // fill the group without padding.
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
    for (auto [plain, text] : cases) {
        EXPECT_EQ(Base64Encode(plain), text);
        auto back = Base64Decode(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, plain);
    }
}

TEST(Base64, EveryByteRoundTripsOnOneLine) {
    std::string bytes;
    // 768 bytes divide evenly by three, so the 1024 characters carry no padding, and they are long
    // enough to reveal an encoder that wraps its lines.
    for (int i = 0; i < 256 * 3; ++i) bytes += static_cast<char>(i & 0xFF);
    std::string text = Base64Encode(bytes);
    EXPECT_EQ(text.size(), bytes.size() / 3 * 4);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(0, 8), "AAECAwQF");
    EXPECT_EQ(Base64Decode(text), bytes);
    // These bytes split into the six-bit values 63, 63, 59 and 61, which reaches the "/" end of
    // the alphabet and bytes above 0x7f.
    EXPECT_EQ(Base64Encode("\xff\xfe\xfd"), "//79");
}

TEST(Base64, EveryLengthRoundTripsAndAReusedBufferHoldsOnlyTheNewText) {
    std::string bytes, reused(500, 'x');
    uint32_t seed = 12345;
    // The new byte is appended at the end of the loop, so bytes holds exactly n bytes here and the
    // first pass tests empty input.
    for (size_t n = 0; n <= 70; ++n) {
        std::string text = Base64Encode(bytes);
        EXPECT_EQ(text.size(), (n + 2) / 3 * 4) << n;
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos)
            << n;
        EXPECT_EQ(Base64Decode(text), bytes) << n;
        // The buffer starts with 500 characters while the longest text has 96, so anything left
        // from before would make the comparison fail.
        Base64EncodeTo(bytes, reused);
        EXPECT_EQ(reused, text) << n;
        seed = seed * 1103515245 + 12345;
        bytes += static_cast<char>(seed >> 16);
    }
}

TEST(Base64, BadInputIsRefused) {
    // Several entries have a length divisible by four, such as "Zm 9" and the one ending in a
    // newline, so a length check alone would not refuse them. The others cover missing or
    // misplaced padding, text after padding, and the "-" and "_" digits of the URL alphabet.
    const char* cases[] = {
        "Zg",        "Zg=",  "Zm9vY",           "Z===", "====", "Zm=v", "Zg==Zg==", "=Zg=", "Zm9-", "Zm9_",
        "Zm9vYmE\n", "Zm 9", "\xc3\xa9\xc3\xa9"};
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(Base64Decode(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // An embedded NUL is not the end of the text.
    std::string error;
    // The length is passed explicitly because a view made from the literal alone would end at the
    // NUL and leave "Zm9v", which is valid.
    EXPECT_FALSE(Base64Decode(std::string_view("Zm9v\0AAA", 8), &error));
    EXPECT_FALSE(error.empty());
}

// Empty input has a digest too, and the text form is 64 lowercase hex digits.
TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
