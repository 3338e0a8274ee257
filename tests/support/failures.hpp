#pragma once
// Checks that an operation was refused with the machine's own message.
#include <gtest/gtest.h>

#include "platform/failure.hpp"
#include "platform/machine.hpp"

namespace varlok::test {

inline void expectRefused(Refusal message, Refusal refused) { EXPECT_STREQ(refused, message); }
inline void expectIllegal(Refusal refused) { expectRefused(illegalFunctionCall, refused); }
inline void expectDone(Refusal refused) { EXPECT_EQ(refused, nullptr) << refused; }

// The machine's run ended there, with this message.
inline void expectFailed(const Machine& machine, Refusal message) {
  ASSERT_TRUE(machine.failure().has_value()) << "no failure; expected \"" << message << '"';
  EXPECT_EQ(machine.failure()->message, message);
  EXPECT_EQ(machine.end(), End::error);
}

}  // namespace varlok::test
