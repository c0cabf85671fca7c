#include "environment.h"

#include "utf8_posix.h"

#include <cstdlib>

namespace os {

bool setEnvironmentVariable(const Text& name, const Text& value)
{
    return setenv(detail::toUtf8(name).c_str(), detail::toUtf8(value).c_str(), 1) == 0;
}

} // namespace os
