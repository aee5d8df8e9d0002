/*
 * Writes and reads the install journal as line-based text, and names the side files an install
 * leaves beside its targets. save writes the text under a temporary name, flushes it and renames
 * it over the journal. load checks the owner, the size and every line before it returns anything.
 * The suffix helpers and isReserved share the same name constants.
 */
#include "updater/InstallJournal.h"

#include "updater/FolderLock.h"
#include "updater/RegularFile.h"
#include "updater/UpdateVersion.h"

#include <QByteArray>
#include <QList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char kJournalName[] = "tarvo-install.journal";
// Both the same length.
constexpr char kNewSuffix[] = ".tarvo-new";
constexpr char kOldSuffix[] = ".tarvo-old";
// targetOf strips kNewSuffix's length from either kind of copy, so both suffixes must have the
// same length; sizeof counts the terminating zero on both sides.
static_assert(sizeof kNewSuffix == sizeof kOldSuffix, "suffixes of one length");
constexpr char kHeader[] = "tarvo-install 1";
// Larger than any journal of a real update; a bigger file is not ours.
constexpr qint64 kMaxBytes = 64 << 20;

bool endsWith(const std::string& text, const char* tail)
{
    const std::size_t n = std::strlen(tail);
    return text.size() > n && text.compare(text.size() - n, n, tail) == 0;
}

QByteArray encode(const fs::path& p)
{
    // Every byte but letters, digits, '-', '.', '_', '~' and '/' is percent-encoded, so a line
    // break in a name cannot split a journal line.
    return QByteArray::fromStdString(p.string()).toPercentEncoding("/");
}

// A relative path that stays inside the folder, else empty.
fs::path decode(const QByteArray& text)
{
    const fs::path p(QByteArray::fromPercentEncoding(text).toStdString());
    if (p.empty() || p.is_absolute() || p.has_root_name())
        return {};
    // Each component is checked: "lib/../../x" fails on its ".." part, so a decoded path can never
    // climb out of the folder.
    for (const fs::path& part : p)
        if (part == ".." || part == ".")
            return {};
    return p;
}

const char* stateName(InstallJournal::State s)
{
    switch (s) {
    case InstallJournal::State::Copying:
        return "copying";
    case InstallJournal::State::Replacing:
        return "replacing";
    case InstallJournal::State::Committed:
        return "committed";
    }
    return "";
}

bool writeAll(int fd, const QByteArray& data)
{
    qint64 done = 0;
    // write may take fewer bytes than asked, so it is called again from where it stopped until
    // everything is written or a call fails.
    while (done < data.size()) {
        const ssize_t n
            = ::write(fd, data.constData() + done, static_cast<size_t>(data.size() - done));
        if (n < 0)
            return false;
        done += n;
    }
    return true;
}

// Makes a rename or removal in folder durable.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

fs::path tempPathIn(const fs::path& appDir)
{
    fs::path p = InstallJournal::pathIn(appDir);
    // The half-written journal's name still starts with the journal's name, so isReserved covers
    // it too.
    p += ".tmp";
    return p;
}

}  // namespace

fs::path InstallJournal::newCopyOf(const fs::path& target)
{
    fs::path p = target;
    p += kNewSuffix;
    return p;
}

fs::path InstallJournal::oldCopyOf(const fs::path& target)
{
    fs::path p = target;
    p += kOldSuffix;
    return p;
}

bool InstallJournal::isNewCopy(const fs::path& path)
{
    return endsWith(path.filename().string(), kNewSuffix);
}

bool InstallJournal::isOldCopy(const fs::path& path)
{
    return endsWith(path.filename().string(), kOldSuffix);
}

fs::path InstallJournal::targetOf(const fs::path& copy)
{
    const std::string text = copy.string();
    return fs::path(text.substr(0, text.size() - std::strlen(kNewSuffix)));
}

bool InstallJournal::isReserved(const fs::path& relPath)
{
    // The journal check is a prefix match on top-level names only, which also takes in its ".tmp"
    // file; a journal-named file in a subfolder is an ordinary program file.
    return isNewCopy(relPath) || isOldCopy(relPath)
           || (!relPath.has_parent_path() && relPath.string().rfind(kJournalName, 0) == 0)
           || relPath == UpdateVersion::recordName() || relPath == FolderLock::fileName();
}

fs::path InstallJournal::pathIn(const fs::path& appDir)
{
    return appDir / kJournalName;
}

bool InstallJournal::save(const fs::path& appDir) const
{
    QByteArray text = QByteArray(kHeader) + '\n';
    text += QByteArray("state ") + stateName(state) + '\n';
    for (const fs::path& folder : folders)
        text += "folder " + encode(folder) + '\n';
    for (const File& file : files)
        text += QByteArray("file ") + (file.hadOld ? "1 " : "0 ") + encode(file.path) + '\n';

    const fs::path temp = tempPathIn(appDir);
    const int fd = RegularFile::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    // fsync comes before the rename, so after a crash the journal's name never points at text that
    // was still only in memory.
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    std::error_code ec;
    if (written)
        fs::rename(temp, pathIn(appDir), ec);
    if (!written || ec) {
        fs::remove(temp, ec);
        return false;
    }
    syncFolder(appDir);
    return true;
}

std::optional<InstallJournal> InstallJournal::load(const fs::path& appDir, bool* malformed)
{
    if (malformed)
        *malformed = false;
    std::error_code ec;
    const fs::path path = pathIn(appDir);
    // symlink_status does not follow a link, so a link at the name, even a dangling one, counts as
    // something there rather than as no journal.
    if (!fs::exists(fs::symlink_status(path, ec)))
        return std::nullopt;
    const auto refuse = [&]() -> std::optional<InstallJournal> {
        if (malformed)
            *malformed = true;
        return std::nullopt;
    };

    const int fd = RegularFile::open(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return refuse();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return refuse();
    }
    QByteArray text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // n == 0 is the end of the file; a read error, or text growing past kMaxBytes, makes the
        // journal malformed.
        if (n <= 0 || text.size() + n > kMaxBytes) {
            if (n != 0) {
                ::close(fd);
                return refuse();
            }
            break;
        }
        text.append(buffer, static_cast<int>(n));
    }
    ::close(fd);

    QList<QByteArray> lines = text.split('\n');
    // The text must end with a line break, which leaves an empty last item: "tarvo-install
    // 1\nstate copying\n" splits into three items, the fewest a journal can have.
    if (lines.size() < 3 || lines.takeFirst() != kHeader || lines.takeLast() != QByteArray())
        return refuse();
    InstallJournal journal;
    const QByteArray stateLine = lines.takeFirst();
    if (stateLine == "state copying")
        journal.state = State::Copying;
    else if (stateLine == "state replacing")
        journal.state = State::Replacing;
    else if (stateLine == "state committed")
        journal.state = State::Committed;
    else
        return refuse();
    for (const QByteArray& line : lines) {
        if (line.startsWith("folder ")) {
            // mid(7) skips "folder " (and, below, "file 0 "); one bad path refuses the whole
            // journal.
            const fs::path p = decode(line.mid(7));
            if (p.empty())
                return refuse();
            journal.folders.push_back(p);
        } else if (line.startsWith("file 0 ") || line.startsWith("file 1 ")) {
            const fs::path p = decode(line.mid(7));
            if (p.empty())
                return refuse();
            journal.files.push_back({p, line.at(5) == '1'});
        } else {
            return refuse();
        }
    }
    return journal;
}

bool InstallJournal::present(const fs::path& appDir)
{
    const auto ours = [](const fs::path& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && st.st_uid == ::geteuid();
    };
    // Only the owner is checked, not the kind of file, so even a link of this user's at either
    // name counts.
    return ours(pathIn(appDir)) || ours(tempPathIn(appDir));
}

void InstallJournal::discard(const fs::path& appDir)
{
    std::error_code ec;
    const bool removedTemp = fs::remove(tempPathIn(appDir), ec);
    const bool removed = fs::remove(pathIn(appDir), ec);
    if (removedTemp || removed)
        syncFolder(appDir);
}
