#pragma once

#include "Accounts.h"

#include <QString>

// What the windows show when the limit on failed sign-ins refused an attempt without a
// check: the wait left for Throttled, the lock for Locked.
QString LimitRefusalMessage(const SignInOutcome &refusal);
