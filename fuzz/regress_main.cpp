// Runs a fuzz target's entry point over every file of its seed corpus.  Built
// with the ordinary compiler, so the committed seeds and crash inputs stay
// regression tests on machines without libFuzzer.
//
// --timeout=N gives each input N seconds; an input that takes longer is
// reported by name as a hang and fails the run.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// The message for the input now running, ready before the alarm can fire.
char g_hangMessage[4096];
size_t g_hangLength = 0;

void OnAlarm(int)
{
    (void)!::write(STDERR_FILENO, g_hangMessage, g_hangLength);
    ::_exit(1);
}

void PrepareHangMessage(const std::string &path, unsigned seconds)
{
    const int n = std::snprintf(g_hangMessage, sizeof g_hangMessage, "hang: %s ran longer than %u s\n",
                                path.c_str(), seconds);
    g_hangLength = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof g_hangMessage - 1);
}

} // namespace

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    unsigned timeout = 0;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--timeout=", 10) == 0)
            timeout = static_cast<unsigned>(std::strtoul(argv[i] + 10, nullptr, 10));
        else
            folders.emplace_back(argv[i]);
    }
    if (timeout)
        ::signal(SIGALRM, OnAlarm);
    size_t count = 0;
    for (const std::string &folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            std::fprintf(stderr, "no corpus folder: %s\n", folder.c_str());
            return 1;
        }
        std::vector<fs::path> files;
        for (const auto &entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const auto &path : files) {
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (timeout) {
                PrepareHangMessage(path.string(), timeout);
                ::alarm(timeout);
            }
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            if (timeout)
                ::alarm(0);
            ++count;
        }
    }
    std::printf("%zu inputs ran cleanly\n", count);
    return count ? 0 : 1;
}
