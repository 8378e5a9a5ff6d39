#include "net/NetText.h"

// Repointed to the string table once it is part of the game; until then a key reads as itself,
// which is what the string table answers for a missing key.
std::string NetText::Get(const std::string& key) {
    return key;
}
