/*
 * Loads the string tables and answers lookups from the dictionary _dic. Init fills it from the
 * stored copy or the shipped text, RefreshDic from text handed in; both replace the whole
 * dictionary, so one of them must run before GetString finds anything.
 */
#include "tables/LocalizationManager.h"

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "tables/ByteReader.h"
#include "tables/ResManager.h"

namespace {
void logMissing(const std::string& key) {
    eng::Log::Error("can not find key in zhhans.txt, key : " + key);
}
}  // namespace

LocalizationManager::LocalizationManager() {
    // The string tables ship beside the tables in the "Config" folder.
    if (!ResManager::LoadText("Config", kTextName, Text))
        eng::Log::Error(std::string("string table missing: Config/") + kTextName + ".txt");
    ResManager::LoadText("Config", kTextAuditName, Text_Audit);
    // Init uses this name as the preference key of the stored copy.
    Text.name = kTextName;
    Text_Audit.name = kTextAuditName;
}

void LocalizationManager::Init() {
    _dic.clear();
    // A stored copy wins whenever the key exists, even when it is empty.
    if (eng::Prefs::HasKey(Text.name)) {
        // The reader copies the bytes, so the temporary string may end with this statement.
        ByteReader reader{std::string_view(eng::Prefs::GetString(Text.name))};
        _dic = reader.ReadDictionary();
    } else {
        ByteReader reader(Text);
        _dic = reader.ReadDictionary();
    }
}

void LocalizationManager::RefreshDic(const std::string& val) {
    _dic.clear();
    ByteReader reader{std::string_view(val)};
    _dic = reader.ReadDictionary();
}

std::string LocalizationManager::GetString(const std::string& key) const {
    auto it = _dic.find(key);
    if (it != _dic.end()) return it->second;
    logMissing(key);
    // The key itself stands in for the missing text.
    return key;
}

std::string LocalizationManager::formatWith(const std::string& key,
                                            const std::vector<eng::FormatArg>& pars) const {
    std::string s = GetString(key);
    // An entry that exists but is empty counts as missing here, while GetString returns it as it
    // is.
    if (s.empty()) {
        logMissing(key);
        return key;
    }
    return eng::FormatArgs(s, pars);
}
