#pragma once

namespace zentara {

// Whole-file locks on open file descriptions: the main window holds its file with the write lock,
// the tools that only read with a shared one, so each refuses the other while it has the file, as
// the sharing modes do on Windows.

// The write lock: a second open of the same file, by us or by any program that locks, is refused
// while we hold it.
bool LockExclusively(int descriptor);
// A shared read lock: refused while another opener holds the write lock. A file system without
// these locks lets every reader in.
bool LockShared(int descriptor);
// Whether another opener holds a lock of either kind on the file.
bool LockedByAnother(int descriptor);

// The reason given for a file refused because another program holds it locked.
inline constexpr const char* kLockedReason = "another program holds the file locked";

}  // namespace zentara
