#pragma once
// The real program run in a test folder laid out like a user's program folder: docs, the
// airport table, a simulator install with Community, settings pointing at the sample download
// server, the readers and the RealTraffic port on free ports of their own, and optionally the
// RealTraffic stand-in beside it.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/socket.h>

#include "support/child_process.h"
#include "support/test_folder.h"

namespace dvtn_test {

// A port no one listens on now, of the given socket type (SOCK_DGRAM, SOCK_STREAM).
int freeLoopbackPort(int type);

class ProgramRun {
  public:
    explicit ProgramRun(const TestFolder& folder);
    // RealTraffic counts as installed on this PC.
    void rtOnThisPc() const;
    // sim_scenario.json with the user aircraft at Frankfurt, plus extra top-level members.
    void scenario(const std::string& extra) const;
    // Writes parameters.xml (with more elements when given) and starts the program.
    bool start(const std::map<std::string, std::string>& environment = {}, const std::string& moreParameters = "");
    // The two halves of start, for a test that changes the folder between them.
    void writeParameters(const std::string& moreParameters = "") const;
    bool launch(const std::map<std::string, std::string>& environment = {});
    bool startStandIn(const std::vector<std::string>& extra = {});
    static bool logHas(const std::string& text);
    static int logCount(const std::string& text);
    // Waits until Log.txt holds the text (at least `times` times).
    static bool waitForLog(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(30),
                           int times = 1);

    const TestFolder& folder;
    ChildProcess program;
    ChildProcess standIn;
    int weatherPort = 0, trafficPort = 0, tcpPort = 0;
    std::string server;                // DOWNLOAD_SERVER
    std::filesystem::path stderrFile;  // the program's stderr; stderr.txt in the folder
    // What the stand-in replays: the sample, again and again, unless a test says otherwise.
    std::filesystem::path standInTraffic;
    bool standInLoops = true;
};

}  // namespace dvtn_test
