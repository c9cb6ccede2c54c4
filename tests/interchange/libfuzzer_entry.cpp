// libFuzzer's entry: the readers' input handler, for long runs with clang (see
// CMakeLists.txt).
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzOneInput(data, size);
    return 0;
}
