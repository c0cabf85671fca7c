#include "environment.h"

#include "utf8_posix.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

extern char** environ;

namespace os {

namespace {

// The values the variables had before keepUserFoldersIn, none when unset.
std::map<std::string, std::optional<std::string>>& originals()
{
    static std::map<std::string, std::optional<std::string>> values;
    return values;
}

} // namespace

bool setEnvironmentVariable(const Text& name, const Text& value)
{
    return setenv(detail::toUtf8(name).c_str(), detail::toUtf8(value).c_str(), 1) == 0;
}

void keepUserFoldersIn(const Text& configDir, const Text& cacheDir, const Text& dataDir)
{
    const std::pair<const char*, const Text*> folders[] = {
        {"XDG_CONFIG_HOME", &configDir}, {"XDG_CACHE_HOME", &cacheDir}, {"XDG_DATA_HOME", &dataDir}};
    for (const auto& [name, dir] : folders) {
        if (!originals().contains(name)) {
            const char* before = std::getenv(name);
            originals()[name] = before ? std::optional<std::string>(before) : std::nullopt;
        }
        setenv(name, detail::toUtf8(*dir).c_str(), 1);
    }
}

std::vector<std::string> environmentForChildren()
{
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const char* equals = std::strchr(*e, '=');
        const std::string name(*e, equals ? std::size_t(equals - *e) : std::strlen(*e));
        if (!originals().contains(name))
            env.emplace_back(*e);
    }
    for (const auto& [name, before] : originals())
        if (before)
            env.push_back(name + "=" + *before);
    return env;
}

} // namespace os
