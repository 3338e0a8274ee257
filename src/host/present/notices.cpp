/*
 * Puts a timed notice in front of a stack of conditional ones, and clears ended conditions
 * whenever the text to show is asked for.
 */
#include "host/present/notices.hpp"

#include <algorithm>
#include <utility>

namespace varlok {

void Notices::tell(std::string text, Clock::time_point now, Clock::duration lasting) {
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
  told_ = std::move(text);
  toldUntil_ = now + lasting;
}

void Notices::showWhile(std::string text, std::function<bool()> holds) {
  held_.push_back({std::move(text), std::move(holds)});
}

std::string Notices::current(Clock::time_point now) {
  // Asked before the early return, so a condition found false under a told notice is still
  // dropped.
  std::erase_if(held_, [](const Held& notice) { return !notice.holds(); });
  if (!told_.empty() && now < toldUntil_) return told_;
  return held_.empty() ? std::string() : held_.back().text;
}

}  // namespace varlok
