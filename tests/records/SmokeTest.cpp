/*
 * Formats one number to show that the library links and runs.
 */
#include "records/ValueCoding.h"

#include <gtest/gtest.h>

TEST(Smoke, Builds) {
    EXPECT_EQ(quillet::FormatNumber(2.345), " 2.35");
}
