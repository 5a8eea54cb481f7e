#include "platform/path_mapper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ferry {
namespace {

namespace fs = std::filesystem;

// A scratch tree: drive C is a folder of it (through FERRY_DRIVE_C), the per-user drive
// folders live under it (through XDG_DATA_HOME), and the current directory and drive state
// are put back afterwards.
class PathMapperTest : public ::testing::Test {
protected:
    std::string root, c, xdg, savedCwd;

    void SetUp() override {
        char pattern[] = "/tmp/ferry-paths-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        c = root + "/c";
        xdg = root + "/xdg";
        fs::create_directories(c + "/data/Sub");
        fs::create_directories(c + "/Mix");
        fs::create_directories(c + "/MIX");
        std::ofstream(c + "/data/file.txt") << "x";
        savedCwd = currentDirectory();
        setenv("FERRY_DRIVE_C", c.c_str(), 1);
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        unsetenv("FERRY_DRIVE_D");
        resetDrives();
    }
    void TearDown() override {
        resetDrives();
        if (chdir(savedCwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd;
        unsetenv("FERRY_DRIVE_C");
        unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }
};

TEST_F(PathMapperTest, MapsProgramPathsToLinuxPaths) {
    const std::string d = xdg + "/ferry/drives/d";
    struct Case {
        std::string program, linux;
    } cases[] = {
        {"C:\\data\\file.txt", c + "/data/file.txt"},
        {"c:/DATA/FILE.TXT", c + "/data/file.txt"},          // existing names found whatever the case
        {"C:\\Data\\sub\\New.Txt", c + "/data/Sub/New.Txt"},  // a new name kept as written
        {"C:\\NoSuch\\DATA", c + "/NoSuch/DATA"},             // nothing looked up below a missing name
        {"C:\\\\data//\\file.txt", c + "/data/file.txt"},     // separators collapse
        {"C:\\data\\..\\..\\..\\data\\.\\file.txt", c + "/data/file.txt"},  // never above the drive
        {"C:\\data.\\file.txt. . ", c + "/data/file.txt"},    // trailing dots and blanks dropped
        {"C:\\mix", c + "/MIX"},                              // two candidates: the first in byte order
        {"C:", c},
        {"C:\\", c},
        {"\\\\?\\C:\\data", c + "/data"},                     // the long-path prefix
        {"D:\\work\\a.txt", d + "/work/a.txt"},               // the per-user folder of drive D
        {"d:x", d + "/x"},                                    // drive-relative: D's current directory
        {root + "/C/DATA/FILE.TXT", c + "/data/file.txt"},    // a Linux absolute path
        {root + "\\c\\data", c + "/data"},
        {std::string("C:\\data\\file.txt\0ignored", 25), c + "/data/file.txt"},  // ends at a zero byte
    };
    for (const auto& tc : cases) {
        const MappedPath m = mapPath(tc.program);
        EXPECT_TRUE(m.ok()) << tc.program;
        EXPECT_EQ(m.path, tc.linux) << tc.program;
    }
    EXPECT_TRUE(fs::is_directory(d)) << "the per-user drive folder is created on first use";
}

TEST_F(PathMapperTest, RelativePathsStartAtTheCurrentDirectory) {
    ASSERT_EQ(chdir(c.c_str()), 0);
    EXPECT_EQ(mapPath("DATA\\File.TXT").path, "data/file.txt");
    EXPECT_EQ(mapPath("data\\..\\Mix").path, "data/../Mix");  // left to the kernel outside a drive
    EXPECT_EQ(mapPath(".").path, ".");
    EXPECT_EQ(mapPath("new\\name").path, "new/name");
    // Without a current drive a leading backslash is the Linux root.
    EXPECT_EQ(mapPath("\\tmp").path, "/tmp");
}

// A relative path of short components, longer in all than Linux allows.
std::string longPath() {
    std::string p = "x";
    while (p.size() <= PATH_MAX) p += "\\" + std::string(200, 'a');
    return p;
}

TEST_F(PathMapperTest, NamesThatCannotBeHeldGetTheWindowsError) {
    struct Case {
        std::string program;
        WinError error;
    } cases[] = {
        {"", WinError::PathNotFound},
        {std::string("\0abc", 4), WinError::PathNotFound},
        {"\\\\server\\share\\file", WinError::BadNetPath},
        {"/\\server\\share", WinError::BadNetPath},
        {"C:\\" + std::string(256, 'n'), WinError::FilenameExcedRange},
        {"C:\\" + std::string(255, 'n') + "\\" + std::string(255, 'n') + "\\x", WinError::Success},
        {longPath(), WinError::FilenameExcedRange},
    };
    for (const auto& tc : cases) {
        const MappedPath m = mapPath(tc.program);
        EXPECT_EQ(m.error, tc.error) << tc.program.substr(0, 40);
        if (!m.ok()) {
            EXPECT_EQ(m.path, "");
        }
    }
}

TEST_F(PathMapperTest, DrivesKeepTheirOwnCurrentDirectories) {
    const std::string d = xdg + "/ferry/drives/d";
    EXPECT_EQ(currentDrive(), 0);

    ASSERT_EQ(changeDirectory("C:\\DATA\\sub"), WinError::Success);
    EXPECT_EQ(currentDrive(), 'C');
    EXPECT_EQ(currentDirectory(), c + "/data/Sub");
    EXPECT_EQ(mapPath("\\file.txt").path, c + "/file.txt");  // the current drive's root
    EXPECT_EQ(mapPath("c:..\\FILE.TXT").path, c + "/data/file.txt");

    ASSERT_EQ(changeDrive("D:\\work"), WinError::Success);  // only the letter counts
    EXPECT_EQ(currentDrive(), 'D');
    EXPECT_EQ(currentDirectory(), d);
    EXPECT_EQ(mapPath("C:x.txt").path, c + "/data/Sub/x.txt");  // C keeps its directory

    ASSERT_EQ(changeDirectory("c:"), WinError::Success);
    EXPECT_EQ(currentDirectory(), c + "/data/Sub");

    // Failures leave everything as it was.
    EXPECT_EQ(changeDirectory("C:\\missing"), WinError::FileNotFound);
    EXPECT_EQ(changeDirectory("C:\\data\\file.txt"), WinError::PathNotFound);
    EXPECT_EQ(changeDrive("1:"), WinError::InvalidDrive);
    EXPECT_EQ(changeDrive(""), WinError::InvalidDrive);
    EXPECT_EQ(currentDrive(), 'C');
    EXPECT_EQ(currentDirectory(), c + "/data/Sub");

    // A Linux absolute path is on no drive; a relative one stays on the current drive.
    ASSERT_EQ(changeDirectory(root), WinError::Success);
    EXPECT_EQ(currentDrive(), 0);
    EXPECT_EQ(mapPath("\\tmp").path, "/tmp");
    ASSERT_EQ(changeDirectory("C:\\"), WinError::Success);
    ASSERT_EQ(changeDirectory("Data"), WinError::Success);
    EXPECT_EQ(currentDrive(), 'C');
    EXPECT_EQ(currentDirectory(), c + "/data");
}

TEST(WinErrorFromErrno, TranslatesTheCommonFailures) {
    EXPECT_EQ(winErrorFromErrno(ENOENT), WinError::FileNotFound);
    EXPECT_EQ(winErrorFromErrno(EACCES), WinError::AccessDenied);
    EXPECT_EQ(winErrorFromErrno(EEXIST), WinError::AlreadyExists);
    EXPECT_EQ(winErrorFromErrno(ENOTEMPTY), WinError::DirNotEmpty);
    EXPECT_EQ(winErrorFromErrno(EXDEV), WinError::NotSameDevice);
}

}  // namespace
}  // namespace ferry
