#include <gtest/gtest.h>

#include "sim/object_pool.h"

TEST(ObjectPool, CapacitiesOfTheFivePools) {
    CreateObjectPools();
    for (int i = 0; i < kPoolCount; ++i) EXPECT_EQ(GetPool(i)->Capacity(), kPoolCapacity[i]);
    FreeObjectPools();
}
