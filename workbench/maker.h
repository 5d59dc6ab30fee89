#pragma once

#include <string_view>

// Who made the program, as the about box names them. The desktop gets each address as a
// copy of at most 1000 characters, "mailto:" included for the e-mail address.
namespace Maker {

inline constexpr std::string_view name = "The Tarnix authors";
inline constexpr std::string_view email = "authors@tarnix.example.org";
inline constexpr std::string_view web = "https://tarnix.example.org/";

static_assert(email.size() <= 993, "the e-mail address takes at most 993 characters");
static_assert(web.size() <= 1000, "the web address takes at most 1000 characters");

} // namespace Maker
