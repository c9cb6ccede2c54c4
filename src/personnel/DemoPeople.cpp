#include "DemoPeople.h"

DemoPersonnel MakeDemoPersonnel() {
    return {};
}
