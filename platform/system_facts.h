// Facts about the running system for reports.
#pragma once

#include <QString>

#include <cstdint>

namespace tamso {

// The installed physical memory in bytes as the kernel reports it (64-bit,
// so machines with more than 4 GiB show their real figure); 0 when unknown.
uint64_t PhysicalMemoryBytes();

// The login name of the user running the program; "" when unknown.
QString LoginUserName();

} // namespace tamso
