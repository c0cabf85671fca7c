#include "thread_refusal.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<bool> GArmed{false};
pthread_t GOwner;
std::atomic<int> GRefused{0};

TCreate RealCreate()
{
    static const auto real = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    return real;
}

// Only std::thread: Qt's and the page engine's own threads are started from their libraries.
bool FromTheCppLibrary(void* AAddress)
{
    Dl_info info;
    return dladdr(AAddress, &info) && info.dli_fname && std::strstr(info.dli_fname, "libstdc++");
}

} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* AThread, const pthread_attr_t* AAttr,
                                                                     void* (*AStart)(void*), void* AArg)
{
    if (GArmed.load(std::memory_order_acquire) && pthread_equal(pthread_self(), GOwner)
        && FromTheCppLibrary(__builtin_return_address(0))) {
        bool armed = true;
        if (GArmed.compare_exchange_strong(armed, false)) {
            ++GRefused;
            return EAGAIN;
        }
    }
    return RealCreate()(AThread, AAttr, AStart, AArg);
}

namespace thread_refusal {

void RefuseNext()
{
    GOwner = pthread_self();
    GArmed.store(true, std::memory_order_release);
}

void Disarm() { GArmed.store(false); }

int Refused() { return GRefused.load(); }

} // namespace thread_refusal
