/*
 * Follows localized text from raw bytes to labels. ByteReader splits the text into lines and
 * key=value pairs, LocalizationManager answers lookups from them and fills in {n} placeholders,
 * and UILocalize puts the answer into the Text on its node. The manager takes its text from a copy
 * stored in Prefs if there is one, otherwise from zhhans.txt, so the tests prepare these before
 * calling make.
 */
#include <gtest/gtest.h>

#include "TablesFixture.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "tables/ByteReader.h"
#include "tables/LocalizationManager.h"
#include "tables/UILocalize.h"

namespace {

std::map<std::string, std::string> parse(const std::string& text) {
    return ByteReader(text).ReadDictionary();
}

// Only the first '=' splits, and a pair with an empty key or value is dropped. A comment needs its
// slashes at the very start of the line, so " //x=y" becomes a pair. The last duplicate wins,
// unlike in the settings table. Each invalid byte turns into one U+FFFD.
TEST(StringTableLines, FollowTheKeyValueRules) {
    struct Case {
        const char* text;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {"a=b", {{"a", "b"}}},
        {"  key  =  value  \n", {{"key", "value"}}},
        {"=text\ntext=\nnoequals\n", {}},
        {"a=b=c", {{"a", "b=c"}}},
        {"// c=d\n //x=y\n", {{"//x", "y"}}},
        {"a=1\r\nb=2\r\n\r\n\n\tc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"a=1\rb=2", {{"a", "1"}, {"b", "2"}}},
        {"tip=第一行\\n第二行", {{"tip", "第一行\n第二行"}}},
        {"k=1\nk=2", {{"k", "2"}}},
        {"\xEF\xBB\xBFstart=开始", {{"start", "开始"}}},
        {"wide=\xE3\x80\x80全角\xE3\x80\x80", {{"wide", "全角"}}},
        {"bad=\xFF\xFEok", {{"bad", "\xEF\xBF\xBD\xEF\xBF\xBDok"}}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.expected) << c.text;
}

TEST(StringTableLines, CrLfReadsLikeLf) {
    std::string lf = "// texts\na=1\n\nb = 二\nc=x\\ny\n";
    std::string crlf = "// texts\r\na=1\r\n\r\nb = 二\r\nc=x\\ny\r\n";
    EXPECT_EQ(parse(lf), parse(crlf));
    // Comparing the two results alone would also pass if both were empty.
    EXPECT_EQ(parse(lf).size(), 3u);
}

TEST(ByteReaderLines, ReadLineWithAndWithoutSkipping) {
    ByteReader r(std::string_view("\n\n one\r\ntwo"));
    // By default blank lines are skipped, but leading spaces of the returned line are kept.
    EXPECT_EQ(r.ReadLine(), " one");
    EXPECT_TRUE(r.canRead());
    EXPECT_EQ(r.ReadLine(false), "");  // the LF of the CR LF pair
    EXPECT_EQ(r.ReadLine(false), "two");
    EXPECT_FALSE(r.canRead());
    EXPECT_EQ(r.ReadLine(), std::nullopt);
    std::vector<uint8_t> bytes = {'a', 'b', 'c'};
    EXPECT_EQ(ByteReader::ReadLine(bytes, 1, 2), "bc");
    // A count beyond the end is cut to the bytes that remain; a start beyond the end gives an
    // empty string.
    EXPECT_EQ(ByteReader::ReadLine(bytes, 2, 9), "c");
    EXPECT_EQ(ByteReader::ReadLine(bytes, 5, 1), "");
}

class Localization : public TablesFixture {
  protected:
    LocalizationManager* make() {
        eng::Node* n = eng::App::Get().Root()->CreateChild("Lang");
        return n->AddComponent<LocalizationManager>();
    }
};

TEST_F(Localization, LoadsShippedTextOrStoredCopy) {
    write("Config", "zhhans.txt", "hello=你好\nstage=第{0}关 {1}\n");
    auto* lang = make();
    EXPECT_EQ(lang, LocalizationManager::Instance());
    EXPECT_EQ(lang->GetString("hello"), "你好");
    EXPECT_EQ(lang->GetStringFormat("stage", 3, "春日"), "第3关 春日");

    eng::Prefs::SetString("zhhans", "hello=嗨\n");
    // Init reads the sources again, and now the stored copy wins over the file.
    lang->Init();
    EXPECT_EQ(lang->GetString("hello"), "嗨");

    lang->RefreshDic("hello=再见");
    EXPECT_EQ(lang->GetString("hello"), "再见");
    EXPECT_EQ(eng::Prefs::GetString("zhhans"), "hello=嗨\n");  // refreshing does not store
}

TEST_F(Localization, EmptyStoredCopyEmptiesTheTable) {
    write("Config", "zhhans.txt", "hello=你好\n");
    // A stored copy replaces the file even when it yields no entries, so hello is not found
    // although the file has it.
    eng::Prefs::SetString("zhhans", "");
    auto* lang = make();
    eng::LogCapture log;
    EXPECT_EQ(lang->GetString("hello"), "hello");
    EXPECT_TRUE(log.hasError("can not find key in zhhans.txt, key : hello"));
}

TEST_F(Localization, MissingKeysGiveTheKeyFormatted) {
    write("Config", "zhhans.txt", "ok=好 {0}\n");
    auto* lang = make();
    eng::LogCapture log;
    // The key itself serves as the format when it is missing, so gone{0} with 5 gives gone5, while
    // the log shows it unformatted.
    EXPECT_EQ(lang->GetStringFormat("gone{0}", 5), "gone5");
    EXPECT_TRUE(log.hasError("can not find key in zhhans.txt, key : gone{0}"));
    EXPECT_EQ(lang->GetStringFormat("ok"), "好 {0}");  // a placeholder without argument stays
    EXPECT_EQ(lang->GetStringFormat("ok", 1.5f), "好 1.5");
}

TEST_F(Localization, LabelsTakeTheirTextOnceWhenTheyStart) {
    write("Config", "zhhans.txt", "hello=你好\n");
    auto* lang = make();
    eng::Node* root = eng::App::Get().Root();
    auto label = [&](const char* name, const char* key, bool withText) {
        eng::Node* n = root->CreateChild(name);
        if (withText) n->AddComponent<eng::Text>()->text = "laid out";
        n->AddComponent<UILocalize>(key);
        return n;
    };
    eng::Node* plain = label("plain", "hello", true);
    eng::Node* padded = label("padded", " hello ", true);
    eng::Node* blank = label("blank", "  ", true);
    eng::Node* bare = label("bare", "hello", false);
    // Opened before the step because the labels look up their keys during it, not when they are
    // added.
    eng::LogCapture log;
    eng::App::Get().Step(1.0f / 60);
    EXPECT_EQ(plain->GetComponent<eng::Text>()->text, "你好");
    EXPECT_EQ(padded->GetComponent<eng::Text>()->text, " hello ");  // looked up untrimmed: missing
    // Two spaces follow the colon: one from the message, one from the key.
    EXPECT_TRUE(log.hasError("can not find key in zhhans.txt, key :  hello "));
    EXPECT_EQ(blank->GetComponent<eng::Text>()->text, "laid out");
    EXPECT_EQ(bare->GetComponent<eng::Text>(), nullptr);

    // The table now holds a new text, but a label that has started does not look it up again.
    lang->RefreshDic("hello=再见");
    eng::App::Get().Step(1.0f / 60);
    EXPECT_EQ(plain->GetComponent<eng::Text>()->text, "你好");
}

}  // namespace
