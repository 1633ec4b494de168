// Linked into every libFuzzer binary: a run gives each input at most 30
// seconds unless told otherwise (-timeout=N), so an input that hangs a
// reader is reported as a hang, with the input saved, instead of stalling
// the run for libFuzzer's default twenty minutes.
#include <cstring>
#include <vector>

namespace {

char kTimeout[] = "-timeout=30";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-timeout=", 9) == 0)
            return 0;
    // libFuzzer reads its flags after this returns; the list must outlive it.
    static std::vector<char *> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, kTimeout);
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}
