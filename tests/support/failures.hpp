#pragma once
// Checks that an operation fails with the machine's own message.
#include <gtest/gtest.h>

#include "platform/failure.hpp"

namespace varlok::test {

inline void expectFailure(const char* message, auto&& operation) {
  try {
    operation();
    ADD_FAILURE() << "no failure; expected \"" << message << '"';
  } catch (const MachineFailure& failure) {
    EXPECT_STREQ(failure.what(), message);
  }
}

inline void expectIllegal(auto&& operation) { expectFailure(illegalFunctionCall, operation); }

}  // namespace varlok::test
