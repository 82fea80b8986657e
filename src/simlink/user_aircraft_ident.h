#pragma once
// The user aircraft's identity: its title as the window shows it, and its half wing span, found
// from its ATC MODEL text through fixed rewrite rules and the model database.
#include <optional>
#include <string>

namespace zeb {

// At most 48 bytes, cut at a whole UTF-8 character; empty until the first reply and after a
// restart. Link thread only.
extern std::string userAcTitle;
// Nautical miles; empty until the first model reply and after a restart. Under userAcMutex.
extern std::optional<double> userHalfWingSpan;

inline constexpr std::size_t userTitleMaxBytes = 48;

// The first bytes of a text, at most max of them, ending at a whole UTF-8 character.
std::string gf_cutUtf8(const std::string& text, std::size_t max);

}  // namespace zeb
