// This binary counts its allocations (see AllocationCounter.h), for the memory figures.
#include "tests/support/AllocationCounterImpl.h"
