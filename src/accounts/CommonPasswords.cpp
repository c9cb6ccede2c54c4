#include "CommonPasswords.h"

namespace {
// Grouped by kind, the most common first in each group.
constexpr const char *kCommon[] = {
    // "I love you" in digits and pinyin, with "for a lifetime" (1314)
    "5201314",
    "woaini1314",
    "1314520",
    "woaini",
    "aini1314",
    "woaini520",
    "5201314520",
    "1314",
    "520",
    "woaiwojia",
    "woaimama",
    "iloveyou",
    // digits and letters typed in a row on the keyboard
    "a123456",
    "123456a",
    "qq123456",
    "aa123456",
    "abc123456",
    "qwe123",
    "123qwe",
    "qwe123456",
    "1qaz2wsx",
    "1q2w3e4r",
    "zxcvbnm",
    "asdfghjkl",
    "qazwsx",
    "147258369",
    "159357",
    "112233",
    "666666",
    "888888",
    "168168",
    // the most common names, whole and as surnames
    "zhangwei",
    "wangwei",
    "wangfang",
    "liwei",
    "lina",
    "wanglei",
    "liuyang",
    "xiaoming",
    "wangxiaoming",
    "zhangsan",
    "zhang",
    "wang",
    "chen",
    "liu",
    "yang",
    "huang",
    "zhao",
    "zhou",
    // greetings, places and everyday words
    "nihao",
    "woshishui",
    "zhongguo",
    "beijing",
    "shanghai",
    "mima",
    "laopo",
    "baobao",
    "tiantian",
    "admin123",
};
} // namespace

std::span<const char *const> CommonChinesePasswords() {
    return kCommon;
}
