#include "os.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(Files, ExistenceAndSize)
{
    fs::path dir = fs::temp_directory_path() / "parvilon_os_files_test";
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "f.txt") << "12345";
    EXPECT_TRUE(os::fileExists((dir / "f.txt").u16string()));
    EXPECT_FALSE(os::fileExists((dir / "sub").u16string()));
    EXPECT_TRUE(os::directoryExists((dir / "sub").u16string()));
    EXPECT_FALSE(os::directoryExists((dir / "f.txt").u16string()));
    EXPECT_EQ(os::fileSize((dir / "f.txt").u16string()), 5);
    EXPECT_EQ(os::fileSize((dir / "missing").u16string()), -1);
    os::deleteTreeSilently(dir.u16string());
    EXPECT_FALSE(fs::exists(dir));
    os::deleteTreeSilently(dir.u16string()); // a missing folder is no error
}

TEST(Files, ExecutableDirEndsWithSeparator)
{
    std::u16string dir = os::executableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), os::nativeSeparator());
    EXPECT_TRUE(os::directoryExists(dir));
}
