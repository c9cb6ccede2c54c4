#include "FontPreload.h"

#include <fontconfig/fontconfig.h>

// The toolkit's own first use of the configuration then finds it loaded. Loading it on two
// threads at once is safe: the library keeps whichever finishes first.
TFontPreload::TFontPreload() : reader_([] { FcInit(); }) {}

TFontPreload::~TFontPreload() {
    Wait();
}

void TFontPreload::Wait() {
    if (reader_.joinable())
        reader_.join();
}
