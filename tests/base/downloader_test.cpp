/*
 * Runs the downloader against a small HTTP server inside the test and against a local folder, and
 * checks the files left on disk, the log lines and the requests the server saw. The fixture points
 * DOWNLOAD_SERVER at that server, so functions that build their own address reach it too. Single
 * transfers come first, then the rules for which addresses may be fetched, and last the version
 * files and the zipped database built on top of them.
 */
#include "base/downloader.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "base/config_params.h"
#include "base/exit_restart.h"
#include "base/zip_archive.h"
#include "support/http_test_server.h"
#include "support/logged_folder_test.h"
#include "support/zip_bytes.h"

namespace fs = std::filesystem;
using namespace zeb;
using dvtn_test::zipBytes;

namespace {

class DownloaderTest : public dvtn_test::LoggedFolderTest {
  protected:
    // The base set-up runs first, and the settings are changed after it. The server is a member
    // and so already exists here, which is why its address can be asked for.
    void SetUp() override {
        LoggedFolderTest::SetUp();
        DOWNLOAD_SERVER.value = server.url("downloads/");
        gf_setDownloadTimeouts({5, 1});  // a stalled transfer ends after a second
    }
    std::string url(const std::string& path) const { return server.url("downloads/" + path); }

    dvtn_test::HttpTestServer server;
};

TEST_F(DownloaderTest, TransfersAndHttpFailures) {
    // The length 8 is needed because the data starts with a zero byte: without it the string would
    // end there and be empty. The zero and the CR LF also show that the bytes arrive unchanged.
    server.serve("/downloads/a.bin", std::string("\0\1\2zip\r\n", 8));
    server.serve("/downloads/empty", "");
    server.serve("/downloads/error", "server error", 500);
    Downloader d;
    EXPECT_TRUE(d.download(url("a.bin"), "a.bin", true));
    EXPECT_EQ(dvtn_test::TestFolder::read("a.bin"), std::string("\0\1\2zip\r\n", 8));
    EXPECT_TRUE(d.download(url("empty"), "empty", true));  // an empty file is a complete transfer
    EXPECT_TRUE(fs::exists("empty"));
    // Failed transfers leave no file behind, not even the error page.
    for (const char* name : {"missing", "error"}) {
        // "missing" was never served and "error" answers with status 500 and a body, so the second
        // shows that a body alone does not make a success.
        EXPECT_FALSE(d.download(url(name), name, true)) << name;
        EXPECT_FALSE(fs::exists(name)) << name;
    }
    for (const auto& agent : server.userAgents())
        EXPECT_EQ(agent, "DVTN");
}

TEST_F(DownloaderTest, StalledServerTimesOutAndExitAbortsAtOnce) {
    // The server sends a few bytes and then stalls, so a partly written file exists that has to be
    // removed when the transfer gives up.
    server.stall("/downloads/slow", "partial");
    Downloader d;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(d.download(url("slow"), "slow", true));
    // The bound is far above the one-second stall limit, so a slow machine does not fail the test
    // while a transfer that hangs does.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(fs::exists("slow"));

    // With the long default time-out, an exit request ends the transfer.
    gf_setDownloadTimeouts({});
    // Sets the flag from another thread while this one is inside download(), the only way to see
    // that a running transfer notices it.
    std::thread exiting([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        exitingFlag = true;
    });
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(d.download(url("slow"), "slow", true));
    exiting.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(fs::exists("slow"));
}

TEST_F(DownloaderTest, OnlySafeAddressesAreFetched) {
    // https and file addresses pass whatever the host, plain http only for this machine: the 127
    // addresses, localhost and [::1].
    for (const char* ok : {"https://downloads.example.org/downloads/x", "file:///tmp/x", "http://127.0.0.1:8080/x",
                           "http://127.1.2.3/x", "http://localhost:1/x", "http://[::1]:81/x"}) {
        EXPECT_TRUE(gf_isAllowedDownloadUrl(ok)) << ok;
    }
    // "127.0.0.1.example.org" starts like a loopback address but is an ordinary host name, so
    // comparing only the beginning of the host would let it through.
    for (const char* refused : {"http://example.org/x", "http://10.0.0.1/x", "http://127.0.0.1.example.org/x",
                                "http://1270.0.0.1/x", "ftp://127.0.0.1/x", "gopher://localhost/", "not a url", ""}) {
        EXPECT_FALSE(gf_isAllowedDownloadUrl(refused)) << refused;
    }
    Downloader d;
    // download() applies the address rule itself, so callers need not ask first. Names under
    // .invalid never resolve, so no outside host is reached here.
    EXPECT_FALSE(d.download("http://example.invalid/downloads/x", "x", true));
    EXPECT_FALSE(fs::exists("x"));
}

TEST_F(DownloaderTest, PlainHttpOnlyToLoopbackAddressesAsWritten) {
    // Signs, numbers that wrap past 2^32, leading zeros and the other spellings of a number are
    // refused, as is a name ending in a dot: the transfer library would look such names up.
    for (const char* refused :
         {"http://-4294967169.0.0.1/", "http://127.0.0.090/", "http://127.0.0.01/", "http://0127.0.0.1/",
          "http://+127.0.0.1/", "http://127.256.0.1/", "http://127.0.0.1./", "http://127.1/", "http://2130706433/",
          "http://0x7f.0.0.1/", "http://localhost./", "http://[::ffff:127.0.0.1]/", "http://[0:0::1]/",
          "http://127.0.0.1%2e/", "http://4294967423.0.0.1/",
          // Read by the transfer library as http://file:4// and http://https:443//, to the hosts
          // "file" and "https".
          "file:4//", "https:443//x"}) {
        EXPECT_FALSE(gf_isAllowedDownloadUrl(refused)) << refused;
    }
    // The whole 127 block is allowed, both ends included. Upper and lower case do not matter in
    // the scheme or in localhost, and a user name before the @ is not taken for the host.
    for (const char* ok : {"http://127.0.0.0/", "http://127.255.255.255:65535/x", "http://LocalHost/",
                           "http://user@127.0.0.1:99/", "HTTP://127.0.0.1/"}) {
        EXPECT_TRUE(gf_isAllowedDownloadUrl(ok)) << ok;
    }
    // The transfer connects to the address checked, never to what a lookup of the name gives.
    const std::pair<const char*, const char*> targets[] = {{"http://localhost:81/x", "127.0.0.1:81"},
                                                           {"http://127.9.8.7/x", "127.9.8.7:80"},
                                                           {"http://[::1]:8080/x", "[::1]:8080"},
                                                           {"https://downloads.example.org/x", ""},
                                                           {"http://example.org/x", ""}};
    for (const auto& [url, target] : targets) {
        EXPECT_EQ(gf_loopbackConnectTarget(url), target) << url;
    }
    server.serve("/downloads/v.json", "1.2.3\n");
    Downloader d;
    // Goes through a real transfer by name, to show that the fixed target works with the port the
    // server was given.
    EXPECT_TRUE(d.download("http://localhost:" + std::to_string(server.port()) + "/downloads/v.json", "v.json", false));
    EXPECT_EQ(dvtn_test::TestFolder::read("v.json"), "1.2.3\n");
}

TEST_F(DownloaderTest, ARedirectOrAnyReplyButSuccessFails) {
    server.serve("/downloads/moved", "<html>moved</html>", 302);
    server.serve("/downloads/permanent", "<html>moved</html>", 301);
    server.serve("/downloads/unchanged", "", 304);
    server.serve("/downloads/gone", "gone", 410);
    server.serve("/downloads/accepted", "done", 202);
    Downloader d;
    // 304 is in the list because it brings no content: taken as a success it would leave an empty
    // file in place of the wanted one.
    for (const auto& [name, status] :
         {std::pair{"moved", 302}, {"permanent", 301}, {"unchanged", 304}, {"gone", 410}}) {
        EXPECT_FALSE(d.download(url(name), name, true)) << name;
        EXPECT_FALSE(fs::exists(name)) << name;  // the redirect page is not kept as the file
        EXPECT_EQ(logLines().back(), fmt::format("download of {} failed: HTTP status {}", url(name), status));
    }
    // 202 passes, so success is not limited to status 200.
    EXPECT_TRUE(d.download(url("accepted"), "accepted", true));
    // Four failures and one success make five requests; following a redirect would have added
    // another.
    EXPECT_EQ(server.requests().size(), 5u);  // no redirect followed
}

TEST_F(DownloaderTest, LocalMirrorFolder) {
    folder.write("mirror/downloads/v.json", "1.2.3\n");
    DOWNLOAD_SERVER.value = "file://" + (folder.path() / "mirror" / "downloads").string();  // no trailing '/'
    // The slash is added when the setting lacks it. Callers append the file name directly, and
    // without the slash they would ask for "downloadsv.json".
    EXPECT_EQ(gf_serverBase(), "file://" + (folder.path() / "mirror" / "downloads").string() + "/");
    Downloader d;
    EXPECT_EQ(gf_downloadVersion(d, gf_serverBase() + "v.json"), Version(1, 2, 3));
    EXPECT_FALSE(d.download(gf_serverBase() + "none.json", "none.json", false));
    EXPECT_FALSE(fs::exists("none.json"));
}

// The output file is opened before the transfer starts, so a missing folder costs no request. The
// folder is not created by download().
TEST_F(DownloaderTest, OutputFolderMissing) {
    server.serve("/downloads/a", "x");
    Downloader d;
    EXPECT_FALSE(d.download(url("a"), fs::path("nofolder") / "a", true));
    EXPECT_TRUE(server.requests().empty());  // nothing was fetched
    const auto lines = logLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "could not open output file: nofolder/a");
}

// A version file is either plain text, of which the first line counts, or an object with major,
// minor and patch. An empty file and a failed download both give the default Version(), so callers
// cannot tell the two apart by the result.
TEST_F(DownloaderTest, VersionFiles) {
    server.serve("/downloads/plain.json", "10.9.9\nsecond line\n");
    server.serve("/downloads/object.json", "{\"major\": 2, \"minor\": 5, \"patch\": 1}\n");
    server.serve("/downloads/empty.json", "");
    Downloader d;
    EXPECT_EQ(gf_downloadVersion(d, url("plain.json")), Version(10, 9, 9));
    // The file is fetched into version.json in the working folder and must be gone after reading,
    // or later checks could meet an old one.
    EXPECT_FALSE(fs::exists("version.json"));
    EXPECT_EQ(gf_downloadVersion(d, url("object.json")), Version(2, 5, 1));
    EXPECT_EQ(gf_downloadVersion(d, url("empty.json")), Version());
    const auto before = logLines().size();
    EXPECT_EQ(gf_downloadVersion(d, url("missing.json")), Version());
    const auto lines = logLines();
    int highlighted = 0;
    // Adds 1 for each line that starts with the highlight mark. Only lines after `before` count,
    // so the earlier downloads do not matter.
    for (std::size_t i = before; i < lines.size(); ++i)
        highlighted += lines[i].rfind("===> ", 0) == 0;
    EXPECT_EQ(highlighted, 1);
    EXPECT_EQ(lines.back(), "===> downloading \"" + url("missing.json") + "\" failed");
    EXPECT_FALSE(fs::exists("version.json"));
}

TEST_F(DownloaderTest, DownloadAndUnzip) {
    fs::create_directories("input");
    // The file lies in a subfolder of the archive and has another name than the target, so the
    // content must land at the path asked for and not at the one stored in the zip.
    server.serve("/downloads/dbase.zip", zipBytes({{"sub/dbase.xml", "<aircrafts/>"}}, {"sub"}));
    EXPECT_TRUE(gf_downloadDbase("input/temp2.xml"));
    EXPECT_EQ(dvtn_test::TestFolder::read("input/temp2.xml"), "<aircrafts/>");
    EXPECT_FALSE(fs::exists("dbase.zip"));

    // Whatever goes wrong, no target (not even a stale one) and no local zip stay behind.
    const struct {
        const char* body;
        int status;
        const char* log;
    } failures[] = {
        {"<html>not a zip</html>", 200, "===> unzipping dbase.zip failed?"},
        {"", 200, "===> unzipping dbase.zip failed?"},
        {"gone", 404, "===> downloading dbase.zip failed?"},
    };
    for (const auto& f : failures) {
        // Written again in each round, because the round before may have removed it.
        folder.write("input/temp2.xml", "stale");
        server.serve("/downloads/dbase.zip", f.body, f.status);
        EXPECT_FALSE(gf_downloadDbase("input/temp2.xml")) << f.body;
        EXPECT_FALSE(fs::exists("dbase.zip"));
        // The last log line tells which step failed. An empty reply with status 200 is a complete
        // transfer, so it fails only when unzipped, while 404 fails in the download.
        EXPECT_EQ(logLines().back(), f.log);
        if (f.status == 200) {
            EXPECT_FALSE(fs::exists("input/temp2.xml")) << f.body;
        }
    }
    // An archive with only folders holds nothing to unpack.
    server.serve("/downloads/dbase.zip", zipBytes({}, {"a", "a/b"}));
    EXPECT_FALSE(gf_downloadDbase("input/temp2.xml"));
}

// With the argument true the result is the MSFS folder whatever the setting. With false, MSFS_2020
// decides between MSFS and MSFS2024.
TEST_F(DownloaderTest, SimulatorFolderOfTheServer) {
    MSFS_2020.value = false;
    EXPECT_EQ(gf_downloadBaseUrl(false), server.url("downloads/MSFS2024/"));
    EXPECT_EQ(gf_downloadBaseUrl(true), server.url("downloads/MSFS/"));
    MSFS_2020.value = true;
    EXPECT_EQ(gf_downloadBaseUrl(false), server.url("downloads/MSFS/"));
    EXPECT_EQ(gf_downloadBaseUrl(true), server.url("downloads/MSFS/"));
}

}  // namespace
