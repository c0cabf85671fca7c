#include "os.h"
#include "common/files_internal.h"
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using test_support::fileBytes;
using test_support::TempDir;

TEST(PosixFiles, TrailingSeparatorsGoTheRootStays)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    for (const Case& c : {Case{"/tmp/screenshots/", "/tmp/screenshots"}, Case{"/tmp/screenshots//", "/tmp/screenshots"},
                          Case{"/tmp/screenshots", "/tmp/screenshots"}, Case{"/", "/"}, Case{"///", "/"},
                          Case{"screenshots\\", "screenshots\\"}, Case{"", ""}}) {
        SCOPED_TRACE(c.path);
        const std::string path = c.path;
        const std::string expected = c.expected;
        EXPECT_EQ(os::withoutTrailingSeparators(os::Text(path.begin(), path.end())),
                  os::Text(expected.begin(), expected.end()));
    }
}

TEST(PosixFiles, DeleteTreeRemovesLinksNeverWhatTheyPointTo)
{
    struct Case {
        const char* name;
        bool linkIsTheTree; // else the link sits inside the tree
        bool trailingSeparator;
    };
    for (const Case& c : {Case{"the tree is a link", true, false},
                          Case{"the tree is a link, named with a trailing separator", true, true},
                          Case{"a link inside the tree", false, true}}) {
        SCOPED_TRACE(c.name);
        TempDir tmp("parvilon_os_delete_link");
        const fs::path target = tmp.path() / "target";
        fs::create_directories(target / "inner");
        std::ofstream(target / "kept.txt") << "kept";
        std::ofstream(target / "inner" / "kept2.txt") << "kept";
        const fs::path tree = tmp.path() / "screenshots";
        const fs::path link = c.linkIsTheTree ? tree : tree / "link";
        if (!c.linkIsTheTree)
            fs::create_directories(tree);
        fs::create_directory_symlink(target, link);
        ASSERT_TRUE(fs::exists(link / "kept.txt"));

        os::Text named = tree.u16string();
        if (c.trailingSeparator)
            named += os::nativeSeparator();
        os::deleteTreeSilently(named);
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
        EXPECT_TRUE(fs::exists(target / "kept.txt"));
        EXPECT_TRUE(fs::exists(target / "inner" / "kept2.txt"));
    }
}

namespace {
fs::perms modeOf(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }
} // namespace

TEST(PosixFiles, PrivateFilesAndFoldersAreTheOwnersOnly)
{
    TempDir tmp("parvilon_os_private_modes");
    // Whatever the umask lets through, the owner alone.
    const mode_t before = umask(0);
    const fs::path dir = tmp.path() / "screenshots";
    EXPECT_TRUE(os::createPrivateDirectory(dir.u16string()));
    {
        os::PrivateFileWriter writer((dir / "s.jpg").u16string(), os::PrivateFileWriter::Mode::Truncate);
        EXPECT_TRUE(writer.write("jpeg", 4));
    }
    umask(before);
    EXPECT_EQ(modeOf(dir), fs::perms::owner_all);
    EXPECT_EQ(modeOf(dir / "s.jpg"), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(PosixFiles, NothingIsWrittenThroughALink)
{
    for (const auto mode : {os::PrivateFileWriter::Mode::Truncate, os::PrivateFileWriter::Mode::Append,
                            os::PrivateFileWriter::Mode::CreateNew}) {
        SCOPED_TRACE(int(mode));
        TempDir tmp("parvilon_os_private_link");
        std::ofstream(tmp.path() / "target.txt") << "alheio";
        fs::create_symlink(tmp.path() / "target.txt", tmp.path() / "ParvilonLog.txt");
        fs::create_symlink(tmp.path() / "nowhere", tmp.path() / "dangling.txt");
        EXPECT_TRUE(os::isSymbolicLink((tmp.path() / "ParvilonLog.txt").u16string()));
        EXPECT_TRUE(os::isSymbolicLink((tmp.path() / "dangling.txt").u16string()));
        for (const char* name : {"ParvilonLog.txt", "dangling.txt"}) {
            os::PrivateFileWriter writer((tmp.path() / name).u16string(), mode);
            EXPECT_FALSE(writer.isOpen()) << name;
            EXPECT_FALSE(writer.error().empty());
            EXPECT_FALSE(writer.write("x", 1));
        }
        EXPECT_EQ(fileBytes(tmp.path() / "target.txt"), "alheio");
        EXPECT_FALSE(fs::exists(tmp.path() / "nowhere"));
    }
}

TEST(PosixFiles, PrivateDirectoryRefusesALinkInItsPlace)
{
    TempDir tmp("parvilon_os_private_dir_link");
    fs::create_directories(tmp.path() / "elsewhere");
    fs::create_directory_symlink(tmp.path() / "elsewhere", tmp.path() / "screenshots");
    EXPECT_TRUE(os::isSymbolicLink((tmp.path() / "screenshots").u16string()));
    EXPECT_FALSE(os::createPrivateDirectory((tmp.path() / "screenshots").u16string()));
    EXPECT_FALSE(os::createPrivateDirectory((tmp.path() / "screenshots/").u16string()));
}

TEST(PosixFiles, ReplacingALinkReplacesTheLinkOnly)
{
    TempDir tmp("parvilon_os_replace_link");
    std::ofstream(tmp.path() / "target.txt") << "alheio";
    fs::create_symlink(tmp.path() / "target.txt", tmp.path() / "log.txt");
    std::ofstream(tmp.path() / "new.tmp") << "novo";
    os::Text error;
    EXPECT_TRUE(os::replaceFile((tmp.path() / "new.tmp").u16string(), (tmp.path() / "log.txt").u16string(), error));
    EXPECT_FALSE(fs::is_symlink(tmp.path() / "log.txt"));
    EXPECT_EQ(fileBytes(tmp.path() / "log.txt"), "novo");
    EXPECT_EQ(fileBytes(tmp.path() / "target.txt"), "alheio");
}
