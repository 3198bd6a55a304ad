#pragma once
// The level pairs of the two layouts: level n adds the two keys of pair n.
#include "forms/AnsiString.h"

inline constexpr int kLevelCount = 23;

// The captions the level items are designed with (and UTF-8, being ASCII).
inline constexpr const char* kEnglishLevelPairs[kLevelCount] = {
    "F J", "D K", "S L", "A ;", "G H", "R U", "T Y", "V M", "B N", "E I", "C W", "O X",
    "Q P", "Z ,", ". [", "` ]", "/ 5", "6 7", "4 8", "3 9", "2 0", "1 -", "' =",
};

// The same keys as the Russian layout labels them.
const AnsiString& RussianLevelPair(int level);
