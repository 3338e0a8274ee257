/*
 * Looks glyphs up by character code and checks that the listed characters have shapes that are
 * neither blank nor shared, so that no two can be confused.
 */
#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "platform/glyphs.hpp"

namespace varlok {
namespace {

TEST(Glyphs, EveryPrintableCharacterHasItsOwnDrawing) {
  constexpr std::string_view drawn =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,'`-+?!:;()/\"=*#<>_";
  std::map<Glyph, char> owners;
  for (const char character : drawn) {
    const Glyph& shape = glyph(static_cast<std::uint8_t>(character));
    EXPECT_NE(shape, Glyph{}) << character << " is blank";
    // emplace keeps the first owner of a shape, so a duplicate's message names both characters.
    const auto [owner, fresh] = owners.emplace(shape, character);
    EXPECT_TRUE(fresh) << character << " looks like " << owner->second;
  }
  EXPECT_EQ(glyph(' '), Glyph{});
  EXPECT_EQ(glyph(219), (Glyph{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace varlok
