#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace test_support {

// Polls cond until it holds or the deadline passes; the result is the last answer.
template <class Cond> bool waitFor(Cond cond, std::chrono::milliseconds deadline = std::chrono::seconds(60))
{
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return cond();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The whole content of a file, empty when it cannot be read.
inline std::string fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh folder of this test alone, removed with the object.
class TempDir {
public:
    explicit TempDir(const std::string& name)
        : FPath(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(counter())))
    {
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directories(FPath);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(FPath, ec);
    }
    const std::filesystem::path& path() const { return FPath; }

private:
    static unsigned long counter()
    {
        static unsigned long n = 0;
        return static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count()) + n++;
    }
    std::filesystem::path FPath;
};

} // namespace test_support
