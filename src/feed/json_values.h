#pragma once
// Reading the JSON objects that RealTraffic sends (the weather datagrams and the handshake reply).
#include <string_view>

#include <nlohmann/json.hpp>

namespace zeb {

// The member of the object, or null when the object has none of that name.
inline const nlohmann::json& gf_jsonMember(const nlohmann::json::object_t& object, std::string_view key) {
    static const nlohmann::json none;
    const auto it = object.find(key);
    return it == object.end() ? none : it->second;
}

// A value that counts as not given: null, an empty object or an empty array.
inline bool gf_isEmptyJsonValue(const nlohmann::json& v) {
    return v.is_null() || ((v.is_object() || v.is_array()) && v.empty());
}

}  // namespace zeb
