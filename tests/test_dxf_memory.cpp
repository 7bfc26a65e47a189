// The overflow-checked size of the plug-in's allocations.
#include <gtest/gtest.h>

#include <cstdint>

#include "plugin/DxfMemory.h"

namespace {

TEST(DxfCheckedMul, FitsUpToTheLastByteAndNoFurther) {
  const struct {
    uint32_t a, b;
    int fits;
    uint32_t product;
  } cases[] = {
      {0, 0, 1, 0},
      {0, UINT32_MAX, 1, 0},
      {UINT32_MAX, 0, 1, 0},
      {1, UINT32_MAX, 1, UINT32_MAX},
      {UINT32_MAX, 1, 1, UINT32_MAX},
      {65535, 65537, 1, UINT32_MAX},  // the largest product, from either side
      {65537, 65535, 1, UINT32_MAX},
      {3, 0x55555555u, 1, UINT32_MAX},
      {3, 0x55555556u, 0, 7},  // one factor more than fits: the product is left alone
      {65536, 65536, 0, 7},
      {2, 0x7FFFFFFFu, 1, 0xFFFFFFFEu},
      {2, 0x80000000u, 0, 7},
      {UINT32_MAX, 2, 0, 7},
      {UINT32_MAX, UINT32_MAX, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b);
    uint32_t product = 7;
    EXPECT_EQ(DxfCheckedMul(c.a, c.b, &product), c.fits);
    EXPECT_EQ(product, c.product);
  }
}

}  // namespace
