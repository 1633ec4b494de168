// Fault injection in a child process: a file-size limit, a small full disc
// (a tmpfs mounted in the child's own mount namespace) or a kill in the
// middle of a save must not harm the test process itself.
#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <functional>
#include <string>

#include <cstdio>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamso::test {

// What the child reported: its words, and whether it asked to be skipped.
struct ChildReport {
    bool ran = false;        // the child ended normally
    bool skipped = false;    // the child could not set up its fault
    std::string words;       // everything the child said
};

// Runs body in a forked child.  body returns its report text; a text that
// starts with "SKIP" marks the set-up as impossible here.
inline ChildReport RunInChild(const std::function<std::string()> &body)
{
    int pipeFds[2];
    ChildReport report;
    if (::pipe(pipeFds) != 0)
        return report;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        const std::string words = body();
        for (std::size_t done = 0; done < words.size();) {
            const ssize_t n = ::write(pipeFds[1], words.data() + done, words.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.words.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
        report.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    report.skipped = report.words.rfind("SKIP", 0) == 0;
    return report;
}

// In the child: limits the size of files written from now on.
inline bool LimitFileSize(rlim_t bytes)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// In the child: from now on the system call number nr fails with error,
// whatever its arguments.  False where no filter can be set.
inline bool FailSystemCall(unsigned nr, int error)
{
#if defined(__x86_64__)
    const unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    const unsigned arch = AUDIT_ARCH_AARCH64;
#else
    (void)nr;
    (void)error;
    return false;
#endif
#if defined(__x86_64__) || defined(__aarch64__)
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#endif
}

// In the child: mounts a tmpfs of the given size on folder, seen by this
// process only.  False where the system does not allow it (no privilege).
inline bool MountSmallTmpfs(const QString &folder, int kilobytes)
{
    if (::unshare(CLONE_NEWNS) != 0)
        return false;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
    return ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0;
}

// In the child: fills the file system holding folder until it refuses.
inline void FillDisc(const QString &folder)
{
    const QByteArray path = (folder + QStringLiteral("/filler")).toLocal8Bit();
    FILE *f = std::fopen(path.constData(), "wb");
    if (!f)
        return;
    const QByteArray block(4096, 'f');
    while (std::fwrite(block.constData(), 1, static_cast<size_t>(block.size()), f) == static_cast<size_t>(block.size())) {
    }
    std::fclose(f);
    // What stdio kept back: single bytes until the last page is full too.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND);
    while (fd >= 0 && ::write(fd, "f", 1) == 1) {
    }
    if (fd >= 0)
        ::close(fd);
}

} // namespace tamso::test
