// Table texts saved by a Windows editor start with a byte-order mark; the table still loads.
#include <gtest/gtest.h>

#include "tables/SignTbl.h"
#include "tables/TableManager.h"

TEST(TableText, LeadingByteOrderMarkIsSkipped) {
    TableManager::allDics.clear();
    TableManager::RefreshTbl("Sign", "\xEF\xBB\xBF[{\"day\":1},{\"day\":2}]");
    auto sign = TableManager::GetTable<SignTbl>();
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->list.size(), 2u);
    // Only at the very start: a mark inside the text is still malformed.
    TableManager::RefreshTbl("Sign", "[\xEF\xBB\xBF{\"day\":1}]");
    EXPECT_EQ(TableManager::GetTable<SignTbl>()->list.size(), 2u);
    TableManager::allDics.clear();
}
