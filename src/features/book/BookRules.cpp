/*
 * Both functions work from their arguments alone and keep no state, so callers pass in the won
 * stages, the audit flag and the time.
 */
#include "features/book/BookRules.h"

#include <algorithm>

bool BookRules::IsUnlocked(const std::vector<int>& books, int stageId, bool inAudit) {
    return inAudit || std::find(books.begin(), books.end(), stageId) != books.end();
}

std::string BookRules::SaveFileName(eng::DateTime now) {
    return std::to_string(now.Year()) + std::to_string(now.Month()) + std::to_string(now.Day()) +
           std::to_string(now.Hour()) + std::to_string(now.Minute()) + std::to_string(now.Second()) + ".png";
}
