#include "platform/posix/file_locks.h"

#include <fcntl.h>

#include <cerrno>

namespace zentara {
namespace {

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

}  // namespace

bool LockExclusively(int descriptor) {
  struct flock lock = WholeFile(F_WRLCK);
  return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0;
}

bool LockShared(int descriptor) {
  struct flock lock = WholeFile(F_RDLCK);
  return ::fcntl(descriptor, F_OFD_SETLK, &lock) == 0 || (errno != EAGAIN && errno != EACCES);
}

bool LockedByAnother(int descriptor) {
  // Asks which lock would stand in the way of a write lock: any lock of another opener would.
  struct flock lock = WholeFile(F_WRLCK);
  return ::fcntl(descriptor, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace zentara
