/*
 * Asks the system for its memory size and for the name of the effective user.
 */
#include "platform/system_facts.h"

#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <vector>

namespace tamso {

uint64_t PhysicalMemoryBytes()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes; both are widened to 64 bits before they are
    // multiplied.
    return uint64_t(info.totalram) * uint64_t(info.mem_unit ? info.mem_unit : 1);
}

QString LoginUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    struct passwd entry {};
    struct passwd *found = nullptr;
    // A user without a password entry gives 0 with found null, hence the second test.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace tamso
