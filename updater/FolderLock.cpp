#include "updater/FolderLock.h"

#include "updater/LockTable.h"
#include "updater/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kLockName[] = ".tarvo-lock";
// Each failed attempt means a holder let go between this one's open and its
// lock; more than a few in a row means something keeps replacing the file.
constexpr int kAttempts = 8;

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open lock file is one only this process's user can open.
bool trusted(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Whether the folder's lock file names the open file st describes.
bool stillNamed(int dirFd, const struct stat& st)
{
    struct stat now {};
    return ::fstatat(dirFd, kLockName, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, st);
}

// Whether st is another account's lock file: that account's to hold.
bool otherAccounts(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid != ::geteuid();
}

// Whether a process holds a lock on another account's lock file st, asked
// without taking the lock: through the file itself where this process may
// read it, else through the kernel's table of locks.
FolderLock::State otherAccountsHold(int dirFd, const struct stat& st)
{
    const int file = RegularFile::openAt(dirFd, kLockName, O_RDONLY | O_NOFOLLOW);
    if (file >= 0) {
        struct stat now {};
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        const bool asked = ::fstat(file, &now) == 0 && sameFile(now, st)
                           && ::fcntl(file, F_OFD_GETLK, &probe) == 0;
        ::close(file);
        if (asked) {
            return probe.l_type == F_UNLCK ? FolderLock::State::OtherAccountLeft
                                           : FolderLock::State::OtherAccountBusy;
        }
    }
    switch (LockTable::lockOn(st)) {
    case LockTable::Answer::Locked:
        return FolderLock::State::OtherAccountBusy;
    case LockTable::Answer::Unlocked:
        return FolderLock::State::OtherAccountLeft;
    case LockTable::Answer::Unknown:
        break;
    }
    return FolderLock::State::OtherAccountUnseen;
}

}  // namespace

FolderLock::FolderLock(const QString& folder)
{
    dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;  // Unavailable
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const int file = RegularFile::openAt(dirFd, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        if (file < 0) {
            // A link, a folder or anything but a file in its place, or a
            // file this user may not open, is there; otherwise none can be
            // made (a folder that cannot be written, a read-only file
            // system).
            const int error = errno;
            struct stat there {};
            const bool present = ::fstatat(dirFd, kLockName, &there, AT_SYMLINK_NOFOLLOW) == 0;
            if (present && otherAccounts(there)) {
                current = otherAccountsHold(dirFd, there);
                return;
            }
            const bool refused = error == ELOOP || error == EISDIR || error == EACCES
                                 || error == EPERM || RegularFile::refusedAsNotRegular(error);
            current = present && refused ? State::Untrusted : State::Unavailable;
            return;
        }
        struct stat st {};
        if (::fstat(file, &st) != 0 || !trusted(st)) {
            ::close(file);
            current = otherAccounts(st) ? otherAccountsHold(dirFd, st) : State::Untrusted;
            return;
        }
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(file, F_OFD_SETLK, &lock) != 0) {
            ::close(file);
            current = State::Busy;
            return;
        }
        if (stillNamed(dirFd, st)) {
            fd = file;
            current = State::Held;
            return;
        }
        ::close(file);  // its holder removed it meanwhile: again with the new one
    }
    current = State::Busy;
}

FolderLock::~FolderLock()
{
    if (fd >= 0) {
        // The name goes while the lock is still held, so that whoever opened
        // the file meanwhile finds it gone once it has the lock.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && stillNamed(dirFd, st))
            ::unlinkat(dirFd, kLockName, 0);
        ::close(fd);
    }
    if (dirFd >= 0)
        ::close(dirFd);
}

const char* FolderLock::fileName()
{
    return kLockName;
}

QString FolderLock::fileIn(const QString& folder)
{
    return folder + QLatin1Char('/') + QLatin1String(kLockName);
}

QString FolderLock::lockOwner(const QString& folder)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(fileIn(folder)).constData(), &st) != 0)
        return {};
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found
        && found->pw_name && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(st.st_uid);
}

QString FolderLock::refusal(State state, const QString& folder)
{
    const QString file = QDir::toNativeSeparators(fileIn(folder));
    QString owner = lockOwner(folder);
    if (owner.isEmpty())
        owner = QCoreApplication::translate("TarvoUpdater", "another account");
    switch (state) {
    case State::OtherAccountBusy:
        return QCoreApplication::translate(
                   "TarvoUpdater", "Another account (%1) is updating %2; start again when it has "
                                   "finished.")
            .arg(owner, QDir::toNativeSeparators(folder));
    case State::OtherAccountLeft:
        return QCoreApplication::translate(
                   "TarvoUpdater", "The lock file %1 was left by the account %2, which is not "
                                   "updating this folder now; starting TARVO once as %2 clears "
                                   "it. Then start again.")
            .arg(file, owner);
    case State::OtherAccountUnseen:
        return QCoreApplication::translate(
                   "TarvoUpdater", "The lock file %1 belongs to the account %2, which may be "
                                   "updating this folder; start again when it has finished.")
            .arg(file, owner);
    case State::Untrusted:
        return QCoreApplication::translate(
                   "TarvoUpdater", "The lock file %1 is a link, a folder or a file others may "
                                   "open, not a lock of this program; remove it and start again.")
            .arg(file);
    case State::Held:
    case State::Busy:
    case State::Unavailable:
        break;
    }
    return {};
}
