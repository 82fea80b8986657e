// Loaded into the program with LD_PRELOAD by the tests that end it at a chosen step: the process
// stops itself (SIGSTOP) at the n-th call whose path matches, before or after the call, and the
// test then ends it with the signal it chose (SIGKILL, or SIGTERM and SIGCONT). The calling thread
// holds on for a moment once continued, so that a SIGTERM sent with the SIGCONT is taken before
// that thread goes on.
//
// DVTN_STOP_AT=<call>:<before|after>:<n>:<text>
//   call: open (any open or openat), create (one with O_CREAT), opendir, rename (its source path);
//   the path as the call has it (openat's may be a name relative to a folder)
//   text: the path ends with it; a text ending in '*' matches a path that holds the rest of it.
#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

namespace {

struct StopPoint {
    char call[16] = {};
    bool after = false;
    long nth = 0;
    char text[1024] = {};
    bool valid = false;
};

StopPoint lf_parse(const char* value) {
    StopPoint point;
    if (value == nullptr)
        return point;
    std::string_view rest(value);
    const auto field = [&rest]() {
        const std::size_t colon = rest.find(':');
        const std::string_view f = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        return f;
    };
    const std::string_view call = field(), when = field(), nth = field();
    if (call.empty() || call.size() >= sizeof point.call || rest.empty() || rest.size() >= sizeof point.text)
        return point;
    std::memcpy(point.call, call.data(), call.size());
    point.after = when == "after";
    point.nth = std::strtol(std::string_view(nth).data(), nullptr, 10);
    std::memcpy(point.text, rest.data(), rest.size());
    point.valid = point.nth > 0;
    return point;
}

const StopPoint& lf_point() {
    static const StopPoint point = lf_parse(std::getenv("DVTN_STOP_AT"));
    return point;
}

std::atomic<long> matches{0};

bool lf_pathMatches(const char* path, const char* text) {
    if (path == nullptr)
        return false;
    const std::string_view p(path), t(text);
    if (t.ends_with('*'))
        return p.find(t.substr(0, t.size() - 1)) != std::string_view::npos;
    return p.ends_with(t);
}

void lf_stopAt(const char* call, const char* path, bool after) {
    const StopPoint& point = lf_point();
    if (!point.valid || after != point.after || std::strcmp(call, point.call) != 0 || !lf_pathMatches(path, point.text))
        return;
    if (matches.fetch_add(1) + 1 != point.nth)
        return;
    ::raise(SIGSTOP);
    const timespec hold{0, 300'000'000};
    ::nanosleep(&hold, nullptr);
}

template <typename F>
F lf_real(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    static const auto real = lf_real<int (*)(const char*, int, ...)>("open");
    const char* call = (flags & O_CREAT) != 0 ? "create" : "open";
    lf_stopAt("open", path, false);
    lf_stopAt(call, path, false);
    const int result = real(path, flags, mode);
    lf_stopAt("open", path, true);
    lf_stopAt(call, path, true);
    return result;
}

int openat(int folder, const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    static const auto real = lf_real<int (*)(int, const char*, int, ...)>("openat");
    const char* call = (flags & O_CREAT) != 0 ? "create" : "open";
    lf_stopAt("open", path, false);
    lf_stopAt(call, path, false);
    const int result = real(folder, path, flags, mode);
    lf_stopAt("open", path, true);
    lf_stopAt(call, path, true);
    return result;
}

DIR* opendir(const char* path) {
    static const auto real = lf_real<DIR* (*)(const char*)>("opendir");
    lf_stopAt("opendir", path, false);
    DIR* result = real(path);
    lf_stopAt("opendir", path, true);
    return result;
}

int rename(const char* from, const char* to) {
    static const auto real = lf_real<int (*)(const char*, const char*)>("rename");
    lf_stopAt("rename", from, false);
    const int result = real(from, to);
    lf_stopAt("rename", from, true);
    return result;
}

}  // extern "C"
