#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Fuzz input as UTF-16 text, two bytes per code unit, so that every code unit, lone surrogates
// and control characters included, can reach the code under test.
inline QString TextoDosBytes(const uint8_t* ADados, size_t ATamanho)
{
    QString texto;
    texto.reserve(qsizetype(ATamanho / 2));
    for (size_t i = 0; i + 1 < ATamanho; i += 2)
        texto += QChar(char16_t(ADados[i] | (ADados[i + 1] << 8)));
    return texto;
}

// A broken property is a finding: stop as a crash does, so libFuzzer keeps the input.
#define FUZZ_ASSERT(cond)                                                                                              \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            std::abort();                                                                                              \
    } while (false)
