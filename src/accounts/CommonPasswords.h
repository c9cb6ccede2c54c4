#pragma once

#include <span>

// The passwords and password parts Chinese users choose most, in pinyin and digits: the
// estimator's own dictionaries are English and let "woaini1314" pass as strong. Lower
// case, ASCII; the estimator matches them ignoring letter case.
std::span<const char *const> CommonChinesePasswords();
