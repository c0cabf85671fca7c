#include "os.h"
#include "test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using test_support::fileBytes;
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

TEST(Files, ListsAFolderWithKindsAndSizes)
{
    TempDir tmp("parvilon_os_list");
    const fs::path& dir = tmp.path();
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "f.txt") << "12345";
    std::ofstream(dir / u"relat\u00f3rio \u20ac.txt") << "123";
    std::vector<os::DirectoryEntry> entries = os::listDirectory(dir.u16string());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, u"f.txt");
    EXPECT_TRUE(entries[0].isFile);
    EXPECT_FALSE(entries[0].isDirectory);
    EXPECT_EQ(entries[0].size, 5);
    EXPECT_EQ(entries[1].name, u"relat\u00f3rio \u20ac.txt");
    EXPECT_EQ(entries[1].size, 3);
    EXPECT_FALSE(os::hasKeptBytes(entries[1].name));
    EXPECT_EQ(os::readableName(entries[1].name), entries[1].name);
    EXPECT_EQ(entries[2].name, u"sub");
    EXPECT_TRUE(entries[2].isDirectory);
    EXPECT_FALSE(entries[2].isFile);
    // Written by this test, so after 2020-01-01 and before the year 2100.
    for (const os::DirectoryEntry& entry : entries) {
        EXPECT_GT(entry.modifiedMs, 1577836800000LL);
        EXPECT_LT(entry.modifiedMs, 4102444800000LL);
    }
    EXPECT_TRUE(os::listDirectory((dir / "missing").u16string()).empty());
    EXPECT_TRUE(os::listDirectory((dir / "f.txt").u16string()).empty());
    EXPECT_TRUE(os::pathExists((dir / "sub").u16string()));
    EXPECT_TRUE(os::pathExists((dir / "f.txt").u16string()));
    EXPECT_FALSE(os::pathExists((dir / "missing").u16string()));
}

TEST(Files, DeleteTreeWithReadOnlyFileAndMissingFolder)
{
    TempDir tmp("parvilon_os_delete");
    fs::path tree = tmp.path() / "tree";
    fs::create_directories(tree / "inner");
    std::ofstream(tree / "inner" / "ro.txt") << "x";
    std::ofstream(tree / "top.txt") << "y";
    fs::permissions(tree / "inner" / "ro.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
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

TEST(Files, PrivateWriterModes)
{
    TempDir tmp("parvilon_os_private");
    const fs::path file = tmp.path() / u"log \u00e9.txt";
    {
        os::PrivateFileWriter created(file.u16string(), os::PrivateFileWriter::Mode::Append);
        ASSERT_TRUE(created.isOpen()) << fs::path(created.error()).string();
        EXPECT_TRUE(created.write("ab", 2));
        EXPECT_TRUE(created.close());
    }
    {
        os::PrivateFileWriter appended(file.u16string(), os::PrivateFileWriter::Mode::Append);
        ASSERT_TRUE(appended.isOpen());
        EXPECT_TRUE(appended.write("cdef", 4));
        EXPECT_TRUE(appended.resize(4));
        EXPECT_TRUE(appended.write("X", 1));
    }
    EXPECT_EQ(fileBytes(file), "abcdX");
    {
        os::PrivateFileWriter again(file.u16string(), os::PrivateFileWriter::Mode::CreateNew);
        EXPECT_FALSE(again.isOpen());
        EXPECT_FALSE(again.error().empty());
        EXPECT_FALSE(again.write("z", 1));
    }
    EXPECT_EQ(fileBytes(file), "abcdX");
    {
        os::PrivateFileWriter truncated(file.u16string(), os::PrivateFileWriter::Mode::Truncate);
        ASSERT_TRUE(truncated.isOpen());
        EXPECT_TRUE(truncated.write("new", 3));
    }
    EXPECT_EQ(fileBytes(file), "new");
    os::PrivateFileWriter inMissingFolder((tmp.path() / "none" / "f").u16string(),
                                          os::PrivateFileWriter::Mode::Truncate);
    EXPECT_FALSE(inMissingFolder.isOpen());
    EXPECT_FALSE(inMissingFolder.error().empty());
}

TEST(Files, ReplaceFileTakesThePlaceOfTheTarget)
{
    TempDir tmp("parvilon_os_replace");
    std::ofstream(tmp.path() / "new.tmp") << "novo";
    std::ofstream(tmp.path() / "log.txt") << "velho";
    os::Text error;
    EXPECT_TRUE(os::replaceFile((tmp.path() / "new.tmp").u16string(), (tmp.path() / "log.txt").u16string(), error));
    EXPECT_EQ(fileBytes(tmp.path() / "log.txt"), "novo");
    EXPECT_FALSE(fs::exists(tmp.path() / "new.tmp"));
    EXPECT_FALSE(os::replaceFile((tmp.path() / "missing").u16string(), (tmp.path() / "log.txt").u16string(), error));
    EXPECT_FALSE(error.empty());
}

TEST(Files, PrivateDirectoryAndLinkTest)
{
    TempDir tmp("parvilon_os_private_dir");
    const fs::path dir = tmp.path() / "screenshots";
    EXPECT_FALSE(os::isSymbolicLink(dir.u16string()));
    EXPECT_TRUE(os::createPrivateDirectory(dir.u16string()));
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_TRUE(os::createPrivateDirectory(dir.u16string())); // already there
    EXPECT_FALSE(os::isSymbolicLink(dir.u16string()));
    EXPECT_FALSE(os::createPrivateDirectory((tmp.path() / "a" / "b").u16string()));
    std::ofstream(tmp.path() / "file").close();
    EXPECT_FALSE(os::createPrivateDirectory((tmp.path() / "file").u16string()));
    EXPECT_FALSE(os::isSymbolicLink((tmp.path() / "file").u16string()));
    EXPECT_FALSE(os::symbolicLinkRefusal().empty());
}
