// The program's real limits against tiny files that announce huge documents: each file is opened by
// linetta-cli in a child process whose time and peak memory are measured.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/hostile_files.h"

#ifndef LINETTA_CLI
#define LINETTA_CLI ""
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Room for the sanitizers' slower code and shadow memory, and for a machine whose caches and memory
// bandwidth are shared with other work. The time is the child's own processor time, so other
// processes waiting for the processors do not count against it.
constexpr double kTimeSlack = kSanitized ? 5.0 : 2.5;
constexpr double kMemorySlack = kSanitized ? 1.5 : 1.0;

struct Measured {
    int status = -1;
    double seconds = 0;  // processor time, user and system
    long peakMb = 0;
};

// Runs linetta-cli with the arguments, its output discarded, and measures the child alone.
Measured runMeasured(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string cli = LINETTA_CLI;
    argv.push_back(cli.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Measured m;
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
        auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        m.seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m.peakMb = usage.ru_maxrss / 1024;
    }
    return m;
}

class RealLimits : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string(LINETTA_CLI).empty()) GTEST_SKIP() << "linetta-cli is not built";
        dir_ = std::filesystem::temp_directory_path() / ("linetta-limits-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, const hostile::Bytes& bytes)
    {
        std::string p = (dir_ / name).string();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return p;
    }
    std::filesystem::path dir_;
};

TEST_F(RealLimits, TinyFilesAnnouncingHugeDocumentsEndQuicklyInBoundedMemory)
{
    const struct {
        const char* what;
        const char* name;
        hostile::Bytes file;
        int status;      // 0 opens, 1 refused
        double seconds;  // on this kind of machine, unloaded
        long peakMb;     // the document and the decoder's buffers at most
    } cases[] = {
        // Each empty scan is a pass over all 1.27 million blocks; refused after 100 passes.
        {"grey JPEG, 5000 empty scans", "g.jpg", hostile::emptyScanJpeg(9000, 9000, 5000), 1, 2.0, 400},
        {"colour JPEG, 5000 empty scans", "c.jpg", hostile::emptyScanJpeg(9000, 9000, 5000, 3), 1, 2.0, 800},
        // The size check must see the IHDR the decoder decodes, not a look-alike chunk of 1 x 1.
        {"PNG of 11585 x 11585 behind a 1 x 1 look-alike", "f.png", hostile::blankGreyPng(11585, 11585, 1, 1),
         1, 0.5, 64},
        // The largest picture a document can be made from opens.
        {"blank 9000 x 9000 PNG", "b.png", hostile::blankGreyPng(9000, 9000), 0, 3.0, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.file.size(), 200000u);  // a tiny file
        const Measured m = runMeasured({"info", write(c.name, c.file)});
        EXPECT_EQ(m.status, c.status);
        EXPECT_LT(m.seconds, c.seconds * kTimeSlack);
        EXPECT_LT(m.peakMb, long(double(c.peakMb) * kMemorySlack));
        std::printf("[ limits ] %-48s status %d, %.2f s, %ld MB\n", c.what, m.status, m.seconds, m.peakMb);
    }
}

}  // namespace
