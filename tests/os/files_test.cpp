#include "os.h"
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using test_support::TempDir;

TEST(Files, ExistenceAndSize)
{
    TempDir tmp("parvilon_os_files");
    const fs::path& dir = tmp.path();
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "f.txt") << "12345";
    EXPECT_TRUE(os::fileExists((dir / "f.txt").u16string()));
    EXPECT_FALSE(os::fileExists((dir / "sub").u16string()));
    EXPECT_FALSE(os::fileExists((dir / "missing").u16string()));
    EXPECT_TRUE(os::directoryExists((dir / "sub").u16string()));
    EXPECT_FALSE(os::directoryExists((dir / "f.txt").u16string()));
    EXPECT_EQ(os::fileSize((dir / "f.txt").u16string()), 5);
    EXPECT_EQ(os::fileSize((dir / "missing").u16string()), -1);
    EXPECT_EQ(os::fileSize((dir / "sub").u16string()), -1);
}

TEST(Files, SizeAbove4GiBIsNotCutTo32Bits)
{
    TempDir tmp("parvilon_os_big");
    fs::path big = tmp.path() / "big.bin";
    std::ofstream(big).close();
    const std::uintmax_t size = (std::uintmax_t(1) << 32) + 4097; // sparse: no disk space used
    fs::resize_file(big, size);
    EXPECT_EQ(os::fileSize(big.u16string()), static_cast<std::int64_t>(size));
}

TEST(Files, CreateDirectoryOneLevel)
{
    TempDir tmp("parvilon_os_mkdir");
    fs::path dir = tmp.path() / u"novo \u00e9";
    EXPECT_TRUE(os::createDirectory(dir.u16string()));
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(os::createDirectory(dir.u16string())); // already there
    EXPECT_FALSE(os::createDirectory((tmp.path() / "a" / "b").u16string())); // parent missing
    std::ofstream(tmp.path() / "file").close();
    EXPECT_FALSE(os::createDirectory((tmp.path() / "file").u16string()));
}

TEST(Files, DeleteTreeWithReadOnlyFileAndMissingFolder)
{
    TempDir tmp("parvilon_os_delete");
    fs::path tree = tmp.path() / "tree";
    fs::create_directories(tree / "inner");
    std::ofstream(tree / "inner" / "ro.txt") << "x";
    std::ofstream(tree / "top.txt") << "y";
    fs::permissions(tree / "inner" / "ro.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::path sibling = tmp.path() / "tree2";
    fs::create_directories(sibling);

    os::deleteTreeSilently(tree.u16string());
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(fs::exists(sibling)) << "only the named tree goes";

    os::deleteTreeSilently(tree.u16string()); // missing: no error, no message
    os::deleteTreeSilently((sibling.u16string() + os::nativeSeparator())); // trailing separator
    EXPECT_FALSE(fs::exists(sibling));
}

TEST(Files, ReadWholeFile)
{
    TempDir tmp("parvilon_os_read");
    const std::string bytes = std::string("a\0b\r\n", 5) + std::string(200000, 'x');
    std::ofstream(tmp.path() / "f.bin", std::ios::binary) << bytes;
    std::string read = "stale";
    os::Text error;
    EXPECT_TRUE(os::readFileDenyingWriters((tmp.path() / "f.bin").u16string(), read, error));
    EXPECT_EQ(read, bytes);
    std::ofstream(tmp.path() / "empty.txt").close();
    EXPECT_TRUE(os::readFileDenyingWriters((tmp.path() / "empty.txt").u16string(), read, error));
    EXPECT_EQ(read, "");

    for (const char* name : {"missing.txt", "."}) {
        SCOPED_TRACE(name);
        read = "stale";
        error.clear();
        EXPECT_FALSE(os::readFileDenyingWriters((tmp.path() / name).u16string(), read, error));
        EXPECT_EQ(read, "");
        EXPECT_FALSE(error.empty());
    }
}

TEST(Files, StreamsAFileOpenedDenyingWriters)
{
    TempDir tmp("parvilon_os_stream");
    const std::string bytes = std::string("a\0bcdefghij", 11);
    std::ofstream(tmp.path() / "f.bin", std::ios::binary) << bytes;
    os::FileDenyingWriters file((tmp.path() / "f.bin").u16string());
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 11);
    std::string read;
    char buffer[4];
    std::int64_t n;
    while ((n = file.read(buffer, sizeof buffer)) > 0)
        read.append(buffer, std::size_t(n));
    EXPECT_EQ(n, 0) << "the end reads as 0, not as a failure";
    EXPECT_EQ(read, bytes);
    // Read again from a position, as a post that is sent again does.
    ASSERT_TRUE(file.seek(8));
    ASSERT_EQ(file.read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "hij");

    for (const char* name : {"missing.txt", "."}) {
        SCOPED_TRACE(name);
        os::FileDenyingWriters other((tmp.path() / name).u16string());
        // A folder may open on POSIX; reading it fails there.
        EXPECT_TRUE(!other.isOpen() || other.read(buffer, sizeof buffer) < 0);
        EXPECT_FALSE(other.error().empty());
    }
}

TEST(Files, ExecutableDirEndsWithSeparator)
{
    std::u16string dir = os::executableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), os::nativeSeparator());
    EXPECT_TRUE(os::directoryExists(dir));
}
