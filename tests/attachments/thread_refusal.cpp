#include "thread_refusal.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

using TCriar = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<bool> GArmada{false};
pthread_t GDono;
std::atomic<int> GRecusadas{0};

TCriar CriarReal()
{
    static const auto real = reinterpret_cast<TCriar>(dlsym(RTLD_NEXT, "pthread_create"));
    return real;
}

// Only std::thread: Qt's and the page engine's own threads are started from their libraries.
bool DaBibliotecaCpp(void* AEndereco)
{
    Dl_info info;
    return dladdr(AEndereco, &info) && info.dli_fname && std::strstr(info.dli_fname, "libstdc++");
}

} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* AThread, const pthread_attr_t* AAttr,
                                                                     void* (*AInicio)(void*), void* AArg)
{
    if (GArmada.load(std::memory_order_acquire) && pthread_equal(pthread_self(), GDono)
        && DaBibliotecaCpp(__builtin_return_address(0))) {
        bool armada = true;
        if (GArmada.compare_exchange_strong(armada, false)) {
            ++GRecusadas;
            return EAGAIN;
        }
    }
    return CriarReal()(AThread, AAttr, AInicio, AArg);
}

namespace thread_refusal {

void RecusarProxima()
{
    GDono = pthread_self();
    GArmada.store(true, std::memory_order_release);
}

void Desarmar() { GArmada.store(false); }

int Recusadas() { return GRecusadas.load(); }

} // namespace thread_refusal
