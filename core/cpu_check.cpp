#include "core/cpu_check.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

bool processorSupported()
{
#if defined(__x86_64__) || defined(__i386__)
    // __get_cpuid_max also performs the flags-register ID bit test where CPUID may be missing (32-bit);
    // on x86-64 the instruction always exists.
    unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    bool hasCpuid = maxLeaf != 0;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (hasCpuid && maxLeaf >= 1) __cpuid(1, eax, ebx, ecx, edx);
    return processorSupportedBy(hasCpuid, maxLeaf, edx);
#else
    return false;
#endif
}

bool processorHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}
