#include "features/book/BookRules.h"

#include <algorithm>

bool BookRules::IsUnlocked(const std::vector<int>& books, int stageId, bool inAudit) {
    return inAudit || std::find(books.begin(), books.end(), stageId) != books.end();
}

std::string BookRules::SaveFileName(eng::DateTime now) {
    // Zero-padded, so that the photo folder lists the pictures in the order they were saved.
    return now.Format("yyyyMMddHHmmss") + ".png";
}
