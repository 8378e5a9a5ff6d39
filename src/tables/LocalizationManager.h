#pragma once
// Every text the player sees, by key, from the string table Config/zhhans.txt (or the copy kept
// in the preference store under "zhhans" after a download).
#include <map>
#include <string>

#include "engine/Format.h"
#include "engine/Singleton.h"
#include "tables/TextAsset.h"

class LocalizationManager : public eng::SingletonBehaviour<LocalizationManager> {
  public:
    // Resource names of the string tables in the "Config" folder; the audit one is never read as
    // texts, only kept out of the tables.
    static constexpr const char* kTextName = "zhhans";
    static constexpr const char* kTextAuditName = "zhhans_Audit";

    TextAsset Text;
    TextAsset Text_Audit;

    LocalizationManager();
    void Awake() override { Init(); }

    // Reloads the texts from the stored copy when there is one, else from the shipped file.
    void Init();
    // Replaces the texts with those parsed from val (a whole string table file).
    void RefreshDic(const std::string& val);
    // The text of key; the key itself (and an error line) when there is none.
    std::string GetString(const std::string& key) const;
    template <class... A>
    std::string GetStringFormat(const std::string& key, const A&... pars) const {
        return formatWith(key, std::vector<eng::FormatArg>{eng::MakeFormatArg(pars)...});
    }
    std::string GetStringFormatArgs(const std::string& key, const std::vector<eng::FormatArg>& pars) const {
        return formatWith(key, pars);
    }

    const std::map<std::string, std::string>& dic() const { return _dic; }
    const char* TypeName() const override { return "LocalizationManager"; }

  private:
    std::string formatWith(const std::string& key, const std::vector<eng::FormatArg>& pars) const;
    std::map<std::string, std::string> _dic;
};
