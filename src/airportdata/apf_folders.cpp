#include "airportdata/apf_folders.h"

#include "base/folders.h"

namespace zeb {

const std::filesystem::path& airportsLearnedFolder() {
    static const std::filesystem::path value = airportsFolder() / learnedFolder();
    return value;
}

}  // namespace zeb
