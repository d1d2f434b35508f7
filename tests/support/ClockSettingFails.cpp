/*
 * Installs a seccomp filter that answers one system call with a chosen errno and lets all others
 * through. The call number depends on the architecture, so where none is defined the function only
 * returns a reason.
 */
#include "ClockSettingFails.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

// The architecture the filter checks for, and the call through which glibc sets the clock there.
#if defined(__x86_64__)
#define FILTER_ARCH AUDIT_ARCH_X86_64
#define FILTER_CALL __NR_clock_settime
#elif defined(__aarch64__)
#define FILTER_ARCH AUDIT_ARCH_AARCH64
#define FILTER_CALL __NR_clock_settime
#elif defined(__i386__)
#define FILTER_ARCH AUDIT_ARCH_I386
#define FILTER_CALL __NR_clock_settime64  // a 64-bit time_t's call
#endif

QString MakeClockSettingFailWith(int error)
{
#ifndef FILTER_ARCH
    static_cast<void>(error);
    return QStringLiteral("no seccomp filter for this architecture");
#else
    // Call numbers mean something only per architecture, so that is checked first: a match jumps
    // over the first ALLOW. A call other than FILTER_CALL then jumps over the ERRNO return to the
    // last ALLOW. With error 5 the filter returns 0x00050005, and the caller sees errno 5.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, FILTER_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, FILTER_CALL, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    // Without privileges the kernel takes a filter only after no_new_privs is set. TSYNC extends
    // it to threads already running.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
        || syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &filter) != 0)
        return QStringLiteral("seccomp: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
#endif
}
