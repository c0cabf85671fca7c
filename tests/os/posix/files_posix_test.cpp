#include "os.h"
#include "test_support.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using test_support::TempDir;

TEST(PosixFiles, DeleteTreeRemovesLinksNeverWhatTheyPointTo)
{
    struct Case {
        const char* name;
        bool linkIsTheTree; // else the link sits inside the tree
        bool trailingSeparator;
    };
    for (const Case& c : {Case {"the tree is a link", true, false},
                          Case {"the tree is a link, named with a trailing separator", true, true},
                          Case {"a link inside the tree", false, true}}) {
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
