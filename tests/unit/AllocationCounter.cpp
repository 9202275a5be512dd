// This binary counts its allocations and locks (see AllocationCounter.h).
#include "tests/support/AllocationCounterImpl.h"
