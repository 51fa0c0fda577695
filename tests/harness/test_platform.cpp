#include "tests/harness/test_platform.h"
