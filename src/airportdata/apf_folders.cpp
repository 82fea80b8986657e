#include "airportdata/apf_folders.h"

#include "base/folders.h"

namespace zeb {

const std::filesystem::path& inputFolder() {
    static const std::filesystem::path value = "input";
    return value;
}

const std::filesystem::path& learnedFolder() {
    static const std::filesystem::path value = "learned";
    return value;
}

const std::filesystem::path& airportsLearnedFolder() {
    static const std::filesystem::path value = airportsFolder() / learnedFolder();
    return value;
}

}  // namespace zeb
