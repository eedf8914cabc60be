/*
 * Checks that writeCount for a path rises by exactly the number of file moves the program makes
 * into that path, and that the file stamp read afterwards differs from the one before exactly when
 * at least one move happened. The cases are a replacing write, the same file named with a doubled
 * slash and a dot segment, an injected write failure, 100 writes from four threads, and a
 * build-folder swap. Stamps are held still with sameFileStampsForTests for the whole table and
 * released after the loop. Each case measures its own difference, so the cases depend only on the
 * file existing beforehand.
 */
#include "normalmap/write_count.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "normalmap/atomic_write.h"
#include "normalmap/file_stamp.h"
#include "normalmap/file_swap.h"
#include "support/temp_folder.h"

using namespace NMapTools;
namespace fs = std::filesystem;

TEST(WriteCounts, MoveWithEveryFileTheProgramPutsInPlace) {
    TempFolder parent;
    // The project folder sits inside the temp folder so that the second case can reach the same
    // file through parent.path() with a different spelling.
    const std::string project = parent.file("project");
    ASSERT_TRUE(fs::create_directory(project));
    const std::string path = project + "/normal.png";
    ASSERT_TRUE(writeBytesReplacing(path, "first"));
    const struct {
        const char* name;
        std::function<void()> action;
        // Expected rise in writeCount(path) for the case, not an absolute value.
        unsigned long long moves;
    } kCases[] = {
        {"written", [&] { EXPECT_TRUE(writeBytesReplacing(path, "second")); }, 1},
        {"written under another spelling",
         [&] { EXPECT_TRUE(writeBytesReplacing(parent.path() + "//project/./normal.png", "x")); },
         1},
        {"a write that fails",
         [&] {
             failFileWrite(1);
             EXPECT_FALSE(writeBytesReplacing(path, "lost"));
             failFileWrite(0);
         },
         0},
        {"written from several threads at once",
         [&] {
             // Four threads times 25 writes gives the 100 expected moves; every interleaved write
             // must be counted, with none lost.
             std::vector<std::thread> writers;
             for (int t = 0; t < 4; ++t)
                 writers.emplace_back([&] {
                     for (int i = 0; i < 25; ++i) EXPECT_TRUE(writeBytesReplacing(path, "many"));
                 });
             for (std::thread& writer : writers) writer.join();
         },
         100},
        // The old file moves aside, the new one in; each move counts.
        {"swapped in, then taken back",
         [&] {
             FileSwap swap(project);
             const std::string built = swap.makeBuildFolder();
             ASSERT_FALSE(built.empty());
             ASSERT_TRUE(writeBytesReplacing(built + "/normal.png", "built"));
             EXPECT_EQ(swap.moveIn({}), FileSwap::Result::moved);
         },
         4},
    };
    // A disk whose stamps do not move leaves only the count to tell the writes apart.
    sameFileStampsForTests(true);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A difference is taken because earlier cases have already raised the count; the count is
        // unsigned, so a count that fell would wrap to a huge difference rather than go negative.
        const unsigned long long before = writeCount(path);
        const fileStamp stamp = readFileStamp(path);
        c.action();
        EXPECT_EQ(writeCount(path) - before, c.moves);
        // With stamps held still, the stamp may differ from the earlier one only when the case
        // moved a file; for the failed write it must stay equal.
        EXPECT_EQ(readFileStamp(path) == stamp, c.moves == 0);
    }
    // Released after the loop so other tests see normal stamps.
    sameFileStampsForTests(false);
}
