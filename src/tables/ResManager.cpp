#include "tables/ResManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.h"

namespace fs = std::filesystem;

namespace {

std::string& assetRoot() {
    static std::string root = "assets";
    return root;
}

bool isTextFile(const fs::path& p) {
    std::string ext = p.extension().string();
    return ext == ".json" || ext == ".txt";
}

bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

void ResManager::SetAssetRoot(const std::string& root) {
    assetRoot() = root;
}
const std::string& ResManager::AssetRoot() {
    return assetRoot();
}

std::vector<TextAsset> ResManager::LoadTextFolder(const std::string& folder) {
    std::vector<TextAsset> out;
    fs::path dir = fs::path(assetRoot()) / folder;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        eng::Log::Error("资源目录不存在: " + dir.string());
        return out;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::error_code fec;
        if (entry.is_regular_file(fec) && isTextFile(entry.path())) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        TextAsset a;
        a.name = p.stem().string();
        if (!readFile(p, a.text)) {
            eng::Log::Error("读取资源失败: " + p.string());
            continue;
        }
        out.push_back(std::move(a));
    }
    return out;
}

bool ResManager::LoadText(const std::string& folder, const std::string& name, TextAsset& out) {
    fs::path dir = fs::path(assetRoot()) / folder;
    for (const char* ext : {".txt", ".json"}) {
        fs::path p = dir / (name + ext);
        std::error_code ec;
        if (fs::is_regular_file(p, ec) && readFile(p, out.text)) {
            out.name = name;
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
