// The one place where a path as a program wrote it (Windows style: backslashes, drive
// letters, any letter case) becomes a Linux path. Every statement, function, stream and
// stand-in that hands a program's path to the file system goes through mapPath.
//
// The rules:
// - a backslash is a directory separator, like a slash;
// - `X:` (either case) stands for the folder configured for that drive letter:
//   FERRY_DRIVE_X=/some/dir in the environment, else $XDG_DATA_HOME/ferry/drives/x
//   (default ~/.local/share/ferry/drives/x), created on first use;
//   `X:\rest` is inside that folder, `X:rest` is relative to drive X's current directory;
//   `..` never climbs above a drive's folder, as it never climbs above a Windows root;
// - a leading backslash without a drive, once the program has chosen a current drive
//   (by changing to a drive or to a directory on one), is that drive's root; otherwise a
//   path that starts with a separator is a Linux absolute path;
// - a relative path is relative to the process's current directory, as on Linux;
// - each component is looked up as written; when no entry has that exact name, an entry
//   whose name differs only in ASCII letter case is taken (the first in byte order when
//   several do), as Windows would find it; a name that matches nothing is kept as written,
//   so new files and directories get the name the program gave them;
// - trailing dots and blanks of a component are dropped, as Windows drops them;
// - the text ends at its first zero byte, where the Windows call would see it end.
// Names that cannot be held here are reported with the Windows error the same name gets
// there: a UNC name (\\server\share) is ERROR_BAD_NETPATH, a component longer than 255
// bytes or a path longer than the Linux limit is ERROR_FILENAME_EXCED_RANGE, an empty
// path is ERROR_PATH_NOT_FOUND. Every other byte is a valid name byte on Linux and is kept.
#pragma once

#include <string>
#include <string_view>

namespace ferry {

// The Windows error codes the file-system layer reports (GetLastError values).
enum class WinError : int {
    Success = 0,
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidDrive = 15,
    NotSameDevice = 17,
    SharingViolation = 32,
    BadNetPath = 53,
    FileExists = 80,
    InvalidParameter = 87,
    DiskFull = 112,
    InvalidName = 123,
    DirNotEmpty = 145,
    AlreadyExists = 183,
    FilenameExcedRange = 206,
};

// The Windows error for a failed Linux call's errno value. ENOENT is FileNotFound; callers
// that know the missing part is a directory use PathNotFound themselves.
WinError winErrorFromErrno(int errnoValue);

// A mapped path: the Linux path, or the Windows error that the name itself causes.
struct MappedPath {
    std::string path;
    WinError error = WinError::Success;
    bool ok() const { return error == WinError::Success; }
};

// Maps a program's path to the Linux path to use, for a name to be found or created alike
// (see the rules above).
MappedPath mapPath(std::string_view programPath);

// The folder that drive `letter` (A to Z, either case) stands for, created if missing when
// it is the per-user default; "" for a character that is not a drive letter.
std::string driveFolder(char letter);

// The current drive: the letter (upper case) of the drive the program last changed to, or 0
// while it has not chosen one.
char currentDrive();

// Changes the process's current directory to the mapped path. A path with a drive letter
// makes that drive current and remembers the directory as its current directory; a Linux
// absolute path leaves every drive (the current drive becomes 0).
WinError changeDirectory(std::string_view programPath);

// Makes a drive current: the first character of `drive` is the letter (so "D:\work" selects
// D); the process's current directory becomes that drive's remembered current directory,
// or its folder when it has none yet. The directory being left is remembered for the drive
// being left.
WinError changeDrive(std::string_view drive);

// The process's current directory, in Linux form ("" if it cannot be read).
std::string currentDirectory();

// Forgets the current drive and every remembered per-drive directory (for tests).
void resetDrives();

}  // namespace ferry
