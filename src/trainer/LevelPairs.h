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
inline const AnsiString kRussianLevelPairs[kLevelCount] = {
    "А О"_cp, "В Л"_cp, "Ы Д"_cp, "Ф Ж"_cp, "П Р"_cp, "К Г"_cp, "Е Н"_cp, "М Ь"_cp,
    "И Т"_cp, "У Ш"_cp, "С Ц"_cp, "Щ Ч"_cp, "Й З"_cp, "Я Б"_cp, "Ю Х"_cp, "Ё Ъ"_cp,
    ", 5",    "6 7",    "4 8",    "3 9",    "2 0",    "1 -",    "Э ="_cp,
};

// Level n's Russian pair, n from 1.
inline const AnsiString& RussianLevelPair(int level) { return kRussianLevelPairs[level - 1]; }
