#pragma once
// What the picture book decides, with no drawing: which entries are open, and the file name a
// saved picture gets.
#include <string>
#include <vector>

#include "engine/DateTime.h"

class BookRules {
  public:
    // An entry is open once its stage has been won; in audit mode every entry is open.
    static bool IsUnlocked(const std::vector<int>& books, int stageId, bool inAudit);
    // The local date and time as "yyyyMMddHHmmss.png".
    static std::string SaveFileName(eng::DateTime now);
    static std::string ThumbPath(int bookId) { return "book/pic_tj_" + std::to_string(bookId); }
    static std::string PicturePath(int bookId) { return "puzzle/pic_pt_" + std::to_string(bookId); }
};
