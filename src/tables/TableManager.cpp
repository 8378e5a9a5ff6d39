#include "tables/TableManager.h"

#include <functional>

#include "engine/Format.h"
#include "engine/Prefs.h"
#include "net/SDKManager.h"
#include "tables/ConfigTbl.h"
#include "tables/LocalizationManager.h"
#include "tables/ResManager.h"
#include "tables/SignTbl.h"
#include "tables/StageTbl.h"
#include "tables/WinPhoneMiscTbl.h"
#include "tables/WinPhoneNoticeConfigTbl.h"
#include "tables/WinPhoneRobotConfigTbl.h"
#include "tables/WinPhoneTurntableRewardsTbl.h"
#include "tables/WithDrawTbl.h"
#include "tables/WithDrawVideoTbl.h"

namespace {

template <class T>
std::pair<const std::string, std::function<std::shared_ptr<ITable>()>> entry() {
    return {T::kClassName, [] { return std::make_shared<T>(); }};
}

// The only table classes there are; a resource of any other name does not load.
const std::map<std::string, std::function<std::shared_ptr<ITable>()>>& factories() {
    static const std::map<std::string, std::function<std::shared_ptr<ITable>()>> f = {
        entry<ConfigTbl>(),
        entry<StageTbl>(),
        entry<SignTbl>(),
        entry<WithDrawTbl>(),
        entry<WithDrawVideoTbl>(),
        entry<WinPhoneMiscTbl>(),
        entry<WinPhoneNoticeConfigTbl>(),
        entry<WinPhoneRobotConfigTbl>(),
        entry<WinPhoneTurntableRewardsTbl>(),
    };
    return f;
}

}  // namespace

std::shared_ptr<ITable> TableManager::CreateTable(const std::string& className) {
    auto it = factories().find(className);
    return it == factories().end() ? nullptr : it->second();
}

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

std::shared_ptr<ITable> TableManager::parseTable(const std::string& resourceName, const std::string& text,
                                                 const std::string& textForLog) {
    std::string wrapped = "{ \"list\": " + text + "}";
    std::string className = GetTblClassName(resourceName);
    auto table = CreateTable(className);
    if (!table) {
        eng::Log::Error(eng::Format("获取表格出错，请检查是否有该表格{0} ,并生成了相关的类", className));
        return nullptr;
    }
    bool malformed = false;
    std::string error;
    if (!table->Parse(wrapped, &malformed, &error)) {
        if (malformed) {
            // Not JSON at all: name the table and say where the text breaks.
            eng::Log::Error(eng::Format("获取表格出错，表格{0}的json格式错误：{1}", resourceName, error));
        } else {
            eng::Log::Error(eng::Format("获取表格出错，生成的json有误 {0}", textForLog));
            eng::Log::Error(eng::Format("表格{0}：{1}", resourceName, error));
        }
        return nullptr;
    }
    return table;
}

void TableManager::GetDataFromJson(const TextAsset& json) {
    std::string text = json.text;
    std::string stored = eng::Prefs::GetString(json.name);
    if (!stored.empty()) text = stored;
    auto table = parseTable(json.name, text, json.text);
    if (!table) return;
    std::string className = GetTblClassName(json.name);
    if (allDics.count(className)) {
        eng::Log::Error(eng::Format("获取表格出错，字典中已存在表格 {0}", json.name));
        return;
    }
    allDics[className] = std::move(table);
}

void TableManager::RefreshTbl(const std::string& tblName, const std::string& tblValue) {
    auto table = parseTable(tblName, tblValue, tblValue);
    if (!table) return;
    allDics[GetTblClassName(tblName)] = std::move(table);
}
