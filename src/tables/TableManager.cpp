#include "tables/TableManager.h"

#include "engine/Prefs.h"
#include "net/SDKManager.h"
#include "tables/LocalizationManager.h"
#include "tables/ResManager.h"
#include "tables/TableFactory.h"

void TableManager::Init() {
    allDics.clear();
    // The resource locator normally lives on the start scene; without one the default folders serve.
    const ResManager* res = ResManager::Instance();
    if (!SDKManager::InAudit()) {
        auto assets = res ? res->LoadAllJson() : ResManager::LoadTextFolder("Config");
        for (const auto& json : assets) {
            // The string tables share the folder with the tables but are not tables.
            if (json.name == LocalizationManager::kTextName ||
                json.name == LocalizationManager::kTextAuditName)
                continue;
            GetDataFromJson(json);
        }
    } else {
        auto assets = res ? res->LoadAllJson_Audit() : ResManager::LoadTextFolder("Config_Audit");
        for (const auto& json : assets) GetDataFromJson(json);
    }
}

void TableManager::GetDataFromJson(const TextAsset& json) {
    std::string text = json.text;
    std::string stored = eng::Prefs::GetString(json.name);
    if (!stored.empty()) text = stored;
    auto table = TableFactory::Load(json.name, text, json.text);
    if (!table && !stored.empty() && TableFactory::Create(GetTblClassName(json.name))) {
        // A stored copy that no longer loads must not cost the game the table: the shipped one serves.
        eng::Log::Error("表格" + json.name + "的下载副本无法读取，使用安装包中的表格");
        table = TableFactory::Load(json.name, json.text, json.text);
    }
    if (!table) return;
    std::string className = GetTblClassName(json.name);
    if (allDics.count(className)) {
        eng::Log::Error("获取表格出错，字典中已存在表格 " + json.name);
        return;
    }
    allDics[className] = std::move(table);
}

void TableManager::RefreshTbl(const std::string& tblName, const std::string& tblValue) {
    auto table = TableFactory::Load(tblName, tblValue, tblValue);
    if (!table) return;
    allDics[GetTblClassName(tblName)] = std::move(table);
}
