#pragma once
// Runs a step on this thread without the capabilities that let root read and write past a
// file's permissions, so a file of mode 000 is as unreadable to a test run as root as it is to
// a player. Capabilities belong to the thread: the step's own calls meet the permissions, and
// the thread gets its capabilities back afterwards. Not root: the permissions hold already.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

template <typename Step>
void WithoutFileOverride(Step step)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    const bool dropped = geteuid() == 0 && syscall(SYS_capget, &header, data) == 0;
    if (dropped) {
        __user_cap_data_struct lowered[2] = {data[0], data[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        syscall(SYS_capset, &header, lowered);
    }
    step();
    if (dropped)
        syscall(SYS_capset, &header, data);
}
