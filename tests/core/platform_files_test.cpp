// The system calls behind platform/files.h that atomic output and the readers rely on, on every
// system the tests run on (Linux, and Windows under Wine).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/files.h"

namespace kestrome {
namespace {

namespace fs = std::filesystem;

// The fixture gives a test a directory of its own under the system's temporary folder, and Path
// and Write turn names in it into path strings for the functions under test. Descriptors go from
// an open, create or hold call through reads, writes and seeks to CloseFile, and holding a file
// lasts until its descriptor is closed. The tests depend on that order, since letting go, renaming
// and erasing are checked against what is left on disk. SplitPath works on strings alone, so its
// test stands outside the fixture.
class PlatformFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A random number in the name keeps test processes that run side by side out of one
        // another's directories.
        std::random_device random;
        dir_ = fs::temp_directory_path() / ("kestrome_platform_" + std::to_string(random()));
        fs::create_directory(dir_);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed deletion there instead of throwing, so a
        // leftover file cannot fail a finished test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).generic_string(); }
    std::string Write(const std::string& name, const std::string& text) const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out. Binary mode keeps "\n" one byte on Windows, and
        // the byte counts in the seek test depend on it.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return Path(name);
    }
    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // also shows that the file exists.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(fs::path(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

int MakePipe(int ends[2]) {
#ifdef _WIN32
    // The read end is ends[0] and the write end ends[1], as with pipe. Binary mode stops the
    // Windows runtime from translating line ends in the data.
    return ::_pipe(ends, 4096, _O_BINARY);
#else
    return ::pipe(ends);
#endif
}

TEST_F(PlatformFilesTest, OneFileHasOneIdentityWhateverTheName) {
    const std::string file = Write("points.txt", "121 23\n");
    // The same bytes as points.txt, so a comparison by size or content would wrongly call the two
    // files one.
    Write("other.txt", "121 23\n");
    fs::create_hard_link(file, dir_ / "linked.txt");
    const std::optional<FileId> id = FileIdOf(file);
    ASSERT_TRUE(id);
    struct Case {
        std::string name;
        bool same;
    };
    std::vector<Case> cases = {
        {Path("linked.txt"), true},
        {Path(".") + "/./points.txt", true},
        {Path("sub") + "/../points.txt", true},
        {Path("other.txt"), false},
    };
    // The "sub/../points.txt" case needs this folder, because POSIX systems look up "sub" before
    // they step back out of it.
    fs::create_directory(dir_ / "sub");
#ifndef _WIN32
    fs::create_symlink(file, dir_ / "symbolic.txt");
    cases.push_back({Path("symbolic.txt"), true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FileId> other = FileIdOf(c.name);
        ASSERT_TRUE(other);
        EXPECT_EQ(*other == *id, c.same);
    }
    // The overload for descriptors must agree with the one for paths, even when the file was
    // opened under its other name.
    const int fd = OpenForReading(Path("linked.txt"));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileIdOf(fd), id);
    CloseFile(fd);
    EXPECT_FALSE(FileIdOf(Path("missing.txt")));
}

TEST_F(PlatformFilesTest, AFileSeeksBackAndAPipeRefusesWithoutLosingData) {
    const int fd = OpenForReading(Write("points.txt", "121 23\n120 22\n"));
    ASSERT_GE(fd, 0);
    char head[7];
    ASSERT_EQ(ReadSome(fd, head, sizeof head), 7);
    EXPECT_EQ(FileOffset(fd), 7);
    // The first line is 7 bytes long, so offset 4 lies after "121 " and the next three bytes are
    // "23\n".
    ASSERT_TRUE(SeekTo(fd, 4));
    char again[3];
    ASSERT_EQ(ReadSome(fd, again, sizeof again), 3);
    EXPECT_EQ(std::string(again, 3), "23\n");
    CloseFile(fd);

    int ends[2];
    ASSERT_EQ(MakePipe(ends), 0);
    ASSERT_EQ(WriteSome(ends[1], "121 23\n", 7), 7);
    // With the write end closed, the last read below returns 0 for the end of data; left open, it
    // would wait for more.
    CloseFile(ends[1]);
    EXPECT_EQ(FileOffset(ends[0]), -1);
    // The refused seek must not consume anything: the 7 bytes written before it are still read in
    // full afterwards.
    EXPECT_FALSE(SeekTo(ends[0], 0));
    char piped[16];
    ASSERT_EQ(ReadSome(ends[0], piped, sizeof piped), 7);
    EXPECT_EQ(std::string(piped, 7), "121 23\n");
    EXPECT_EQ(ReadSome(ends[0], piped, sizeof piped), 0);
    CloseFile(ends[0]);
}

// What tells a running writer's temporary from one a killed run left behind.
TEST_F(PlatformFilesTest, AHeldFileIsNeitherMadeAgainNorTakenUntilItsHolderLetsGo) {
    for (const bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "directory" : "file");
        const std::string name = Path(directory ? "held.d" : "held.txt");
        const HeldFile held = CreateHeld(name, directory);
        ASSERT_GE(held.Fd, 0) << held.Reason;
        EXPECT_EQ(KindOf(name), directory ? FileKind::Directory : FileKind::Regular);

        // A second creation fails and sets NameTaken, which lets a caller tell a name in use from
        // other failures, such as the missing folder at the end of this test.
        const HeldFile again = CreateHeld(name, directory);
        EXPECT_LT(again.Fd, 0);
        EXPECT_TRUE(again.NameTaken);
        EXPECT_LT(HoldIfUnheld(name), 0);

        // Closing the descriptor lets go of the entry but leaves it on disk, so HoldIfUnheld can
        // now take it.
        CloseFile(held.Fd);
        const int taken = HoldIfUnheld(name);
        ASSERT_GE(taken, 0);
        // Its new holder removes it while holding it.
        EXPECT_TRUE(directory ? EraseEmptyDirectory(name) : EraseFile(name));
        CloseFile(taken);
        EXPECT_EQ(KindOf(name), FileKind::Missing);
    }
    EXPECT_LT(HoldIfUnheld(Path("missing.txt")), 0);
    const HeldFile nowhere = CreateHeld(Path("no-such-folder/held.txt"), false);
    EXPECT_LT(nowhere.Fd, 0);
    EXPECT_FALSE(nowhere.NameTaken);
    EXPECT_FALSE(nowhere.Reason.empty());
}

TEST_F(PlatformFilesTest, AWrittenTemporaryReplacesTheOldFileInOneStep) {
    const std::string target = Write("out.txt", "old\n");
    const HeldFile held = CreateHeld(Path(".out.txt.kestrome-test"), false);
    ASSERT_GE(held.Fd, 0) << held.Reason;
    // Writing goes through a second descriptor, so closing it leaves held.Fd open for the sync and
    // the file still held during the move.
    const int writer = DuplicateDescriptor(held.Fd);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(WriteSome(writer, "new\n", 4), 4);
    EXPECT_EQ(CloseFile(writer), 0);
    EXPECT_TRUE(SyncToDisk(held.Fd));
    ASSERT_TRUE(MoveIntoPlace(Path(".out.txt.kestrome-test"), target)) << LastFileError();
    CloseFile(held.Fd);
    EXPECT_EQ(ReadAll(target), "new\n");
    EXPECT_EQ(KindOf(Path(".out.txt.kestrome-test")), FileKind::Missing);

    // A move whose source is missing must fail without touching the target, which still holds
    // "new\n".
    EXPECT_FALSE(MoveIntoPlace(Path("missing.txt"), target));
    EXPECT_FALSE(LastFileError().empty());
    EXPECT_EQ(ReadAll(target), "new\n");
}

// A bare name gets "." as its folder, the root keeps its slash, and a path that ends in a
// separator has an empty name.
TEST(PlatformPaths, SplitPathGivesTheFolderAndTheName) {
    struct Case {
        std::string path, directory, name;
    };
    std::vector<Case> cases = {
        {"out.txt", ".", "out.txt"},
        {"/out.txt", "/", "out.txt"},
        {"data/out.txt", "data", "out.txt"},
        {"data/sub/", "data/sub", ""},
    };
#ifdef _WIN32
    cases.push_back({"C:\\data\\out.txt", "C:\\data", "out.txt"});
    cases.push_back({"C:\\data/sub\\out.txt", "C:\\data/sub", "out.txt"});
#else
    cases.push_back({"data\\out.txt", ".", "data\\out.txt"});  // a name like any other
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(SplitPath(c.path), std::make_pair(c.directory, c.name));
    }
}

TEST_F(PlatformFilesTest, ProgramAndLinksLeadToRealFiles) {
    const std::string self = ExecutablePath();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(KindOf(self), FileKind::Regular);

    const std::string file = Write("points.txt", "121 23\n");
    // A path that is no link, or that does not exist, comes back unchanged.
    EXPECT_EQ(LinkTarget(file), file);
    EXPECT_EQ(LinkTarget(Path("missing.txt")), Path("missing.txt"));
#ifndef _WIN32
    fs::create_symlink("points.txt", dir_ / "relative.txt");
    fs::create_symlink(dir_ / "missing.txt", dir_ / "dangling.txt");
    // The link holds just "points.txt", which counts from the link's own folder. The expected path
    // is canonical because the temporary folder may itself be reached through links.
    EXPECT_EQ(LinkTarget(Path("relative.txt")), fs::canonical(file).string());
    EXPECT_EQ(LinkTarget(Path("dangling.txt")), Path("dangling.txt"));
    // EntryKindOf looks at the link itself, while KindOf follows it to the file.
    EXPECT_EQ(EntryKindOf(Path("relative.txt")), FileKind::Other);
    EXPECT_EQ(KindOf(Path("relative.txt")), FileKind::Regular);
#endif
    EXPECT_EQ(EntryKindOf(file), FileKind::Regular);
    EXPECT_EQ(EntryKindOf(dir_.generic_string()), FileKind::Directory);
    EXPECT_EQ(EntryKindOf(Path("missing.txt")), FileKind::Missing);
}

}  // namespace
}  // namespace kestrome
