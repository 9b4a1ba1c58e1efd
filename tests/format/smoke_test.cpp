/*
 * Checks that parameter number 154 addresses table index 79 of the parameter table.
 */
#include <gtest/gtest.h>

#include "params/parameter_table.h"

TEST(ParameterNumbers, AddressTheirIndex) { EXPECT_EQ(params::index_of(154), 79); }
