#include "updater/PrivateDownload.h"

#include "updater/UpdateFolder.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file with no name in folder, or -1.
int openUnnamed(const QString& folder)
{
#ifdef O_TMPFILE
    const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
#endif
    // No unnamed files here: a fresh name nobody else has, removed at once.
    QByteArray pattern = QFile::encodeName(UpdateFolder::downloadTemplate(folder));
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named < 0)
        return -1;
    if (::unlink(pattern.constData()) != 0) {
        ::close(named);
        return -1;
    }
    return named;
}

}  // namespace

PrivateDownload::~PrivateDownload()
{
    discard();
}

bool PrivateDownload::create(const QString& folder)
{
    discard();
    const int newFd = openUnnamed(folder);
    if (newFd < 0)
        return false;
    device = new QFile;
    // Unbuffered: what was written is what a read through the descriptor
    // or a child process sees.
    if (!device->open(newFd, QIODevice::ReadWrite | QIODevice::Unbuffered,
                      QFileDevice::AutoCloseHandle)) {
        ::close(newFd);
        delete device;
        device = nullptr;
        return false;
    }
    fd = newFd;
    return true;
}

void PrivateDownload::discard()
{
    delete device;  // closes the descriptor; the file's bytes go with it
    device = nullptr;
    fd = -1;
}

bool PrivateDownload::isOpen() const
{
    return device != nullptr;
}

QString PrivateDownload::childPath(const QString& descriptorFolder) const
{
    const QString path = descriptorFolder + QStringLiteral("/%1").arg(fd);
    struct stat named {};
    struct stat open {};
    if (fd < 0 || ::stat(QFile::encodeName(path).constData(), &named) != 0
        || ::fstat(fd, &open) != 0 || named.st_dev != open.st_dev || named.st_ino != open.st_ino)
        return {};
    return path;
}

void PrivateDownload::setInheritable(bool inheritable)
{
    if (fd >= 0)
        ::fcntl(fd, F_SETFD, inheritable ? 0 : FD_CLOEXEC);
}
