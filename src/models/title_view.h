#pragma once
// How a livery title travels through the program: as a non-owning view of the title text that
// the livery index owns. An empty view means "no livery". Two views are equal when their texts
// are equal. A view stays valid until the livery index is cleared (gf_clearLiveryTables), which
// happens only at a restart while no aircraft exists.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zeb {

using TitleView = std::string_view;

// Hash and equality for hash maps keyed by text that are looked up with any text form
// (std::string, std::string_view, a literal) without building a std::string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
using TextEqual = std::equal_to<>;

}  // namespace zeb
