#include "tables/TableFactory.h"

#include <functional>
#include <map>

#include "engine/Format.h"
#include "engine/Log.h"
#include "tables/ConfigTbl.h"
#include "tables/SignTbl.h"
#include "tables/StageTbl.h"
#include "tables/WinPhoneMiscTbl.h"
#include "tables/WinPhoneNoticeConfigTbl.h"
#include "tables/WinPhoneRobotConfigTbl.h"
#include "tables/WinPhoneTurntableRewardsTbl.h"
#include "tables/WithDrawTbl.h"
#include "tables/WithDrawVideoTbl.h"

namespace {

using Maker = std::function<std::shared_ptr<ITable>()>;

template <class T>
std::pair<const std::string, Maker> entry() {
    return {T::kClassName, [] { return std::make_shared<T>(); }};
}

// The only table classes there are; a resource of any other name does not load.
const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> m = {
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
    return m;
}

}  // namespace

std::shared_ptr<ITable> TableFactory::Create(const std::string& className) {
    auto it = makers().find(className);
    return it == makers().end() ? nullptr : it->second();
}

std::shared_ptr<ITable> TableFactory::Load(const std::string& resourceName, const std::string& text,
                                           const std::string& textForLog) {
    // A byte-order mark from a Windows editor is not JSON; the string tables skip it the same way.
    std::string_view body = text;
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    std::string wrapped = "{ \"list\": " + std::string(body) + "}";
    std::string className = resourceName + "Tbl";
    auto table = Create(className);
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
