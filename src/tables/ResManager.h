#pragma once
// Finds the text resources of the table folders under the asset root (eng::Resources::Root).
#include <string>
#include <vector>

#include "engine/Singleton.h"
#include "tables/TextAsset.h"

class ResManager : public eng::SingletonBehaviour<ResManager> {
  public:
    std::string jsonPath = "Config";
    std::string jsonPath_Audit = "Config_Audit";

    // Every text resource of the normal (or audit) table folder, in file-name order.
    std::vector<TextAsset> LoadAllJson() const;
    std::vector<TextAsset> LoadAllJson_Audit() const;

    // The text resources (.json, .txt) directly in <root>/<folder>, sorted by name (.json first
    // for equal names); a missing folder gives none (and an error line).
    static std::vector<TextAsset> LoadTextFolder(const std::string& folder);
    // One text resource by folder and name without extension (.txt, else .json); false when
    // there is none.
    static bool LoadText(const std::string& folder, const std::string& name, TextAsset& out);

    const char* TypeName() const override { return "ResManager"; }
};
