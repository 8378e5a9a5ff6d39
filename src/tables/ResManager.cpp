/*
 * Reads table and string files through eng::Resources into TextAsset values, either a whole folder
 * at once or a single name tried with two extensions.
 */
#include "tables/ResManager.h"

#include <algorithm>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Resources.h"

std::vector<TextAsset> ResManager::LoadTextFolder(const std::string& folder) {
    std::vector<TextAsset> out;
    std::error_code ec;
    // The error_code overload returns false on a file system failure instead of throwing, so that
    // case also ends as an empty result.
    if (!std::filesystem::is_directory(eng::Resources::PathOf(folder), ec)) {
        eng::Log::Error("folder missing: " + eng::Resources::PathOf(folder));
        return out;
    }
    for (const char* ext : {".json", ".txt"})
        for (auto& [name, text] : eng::Resources::LoadTextFiles(folder, ext))
            out.push_back({name, std::move(text)});
    // The sort must be stable: for a.json and a.txt the names compare equal, and TableManager
    // keeps the first one that loads.
    std::stable_sort(out.begin(), out.end(),
                     [](const TextAsset& a, const TextAsset& b) { return a.name < b.name; });
    return out;
}

bool ResManager::LoadText(const std::string& folder, const std::string& name, TextAsset& out) {
    for (const char* ext : {".txt", ".json"}) {
        if (auto text = eng::Resources::ReadText(folder + "/" + name + ext)) {
            out.name = name;
            out.text = std::move(*text);
            return true;
        }
    }
    return false;
}

std::vector<TextAsset> ResManager::LoadAllJson() const {
    return LoadTextFolder(jsonPath);
}
std::vector<TextAsset> ResManager::LoadAllJson_Audit() const {
    return LoadTextFolder(jsonPath_Audit);
}
