#include "models/publisher_queries.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>
#include <re2/re2.h>

#include "base/log.h"
#include "models/model_database.h"

namespace zeb {

namespace {

// The name as an RE2 pattern with the ECMAScript meaning of '.': any one character but a line
// end (LF or CR), where RE2's own '.' stops only at LF. Escapes and bracket expressions are
// copied as they stand; nullopt for brackets that are never closed.
std::optional<std::string> lf_re2Pattern(const std::string& name) {
    static constexpr std::string_view anyButLineEnd = "[^\\n\\r]";
    std::string pattern;
    pattern.reserve(name.size() + 2 * anyButLineEnd.size() + 2);
    pattern += anyButLineEnd;
    pattern += '*';
    bool inBrackets = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\\' && i + 1 < name.size()) {
            pattern += c;
            pattern += name[++i];
        } else if (inBrackets) {
            pattern += c;
            inBrackets = c != ']';
        } else if (c == '[') {
            pattern += c;
            // A ']' first in the brackets (after an optional '^') is one of its characters.
            if (i + 1 < name.size() && name[i + 1] == '^')
                pattern += name[++i];
            if (i + 1 < name.size() && name[i + 1] == ']')
                pattern += name[++i];
            inBrackets = true;
        } else if (c == '.') {
            pattern += anyButLineEnd;
        } else {
            pattern += c;
        }
    }
    if (inBrackets)
        return std::nullopt;
    pattern += anyButLineEnd;
    pattern += '*';
    return pattern;
}

// The compiled expression of a name (null for an invalid one), made once per name: the scan's
// workers ask for the same few hundred names over and over. Guarded by its own mutex.
std::shared_ptr<const RE2> lf_nameExpression(const std::string& name) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const RE2>> expressions;
    std::lock_guard lock(mutex);
    if (auto it = expressions.find(name); it != expressions.end())
        return it->second;
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);  // every byte one character
    options.set_case_sensitive(false);
    options.set_log_errors(false);
    std::shared_ptr<const RE2> result;
    if (const auto pattern = lf_re2Pattern(name)) {
        auto expression = std::make_shared<const RE2>(*pattern, options);
        if (expression->ok())
            result = std::move(expression);
    }
    if (expressions.size() >= 4096)
        expressions.clear();  // names from an unexpected source: the table stays small
    expressions.emplace(name, result);
    return result;
}

}  // namespace

bool gf_publisherNameMatches(const std::string& text, const std::string& name) {
    try {
        const std::shared_ptr<const RE2> expression = lf_nameExpression(name);
        return expression && RE2::FullMatch(text, *expression);
    } catch (const std::exception&) {
        return false;
    }
}

std::string gf_publisherOf(const std::string& text) {
    for (const auto& group : publisherGroups) {
        for (const auto& name : group) {
            const bool contains = text.size() >= name.size() && text.find(name) != std::string::npos;
            if (contains || gf_publisherNameMatches(text, name))
                return group.front();
        }
    }
    return "unknown";
}

gf_matchArptEntry::gf_matchArptEntry(std::string publisher_, std::string icao_, int& standCount_)
    : publisher(std::move(publisher_)), icao(std::move(icao_)), standCount(standCount_) {}

bool gf_matchArptEntry::operator()(const std::string& entry) const {
    if (entry.compare(0, icao.size(), icao) != 0)
        return false;
    try {
        // std::stoi: leading blanks, an optional sign, digits up to the first other character;
        // throws for no digits or a value outside int. substr throws for a short entry.
        standCount = std::stoi(entry.substr(4));
    } catch (const std::exception& e) {
        gf_logHighlighted(fmt::format("{} {} {} {}", publisher, icao, entry, e.what()));
    }
    return true;
}

}  // namespace zeb
