#include "LimitRefusal.h"

#include "SignInLimit.h"

QString LimitRefusalMessage(const SignInOutcome &refusal) {
    return refusal.status == SignInOutcome::Status::Locked
               ? SignInLimit::LockedMessage()
               : SignInLimit::ThrottledMessage(refusal.secondsLeft);
}
