/*
 * Serves the files below one root folder: serve takes the part of the address after "/files/",
 * serveFixed takes a name from the caller, and both hand a checked relative path to send. send
 * resolves that path against the root and refuses anything that resolves outside it. It then opens
 * the file through RegularFile and reads at most one byte range with parseRange. Finally it
 * streams the chosen bytes with pread from the open descriptor, which the content provider shares.
 * The request's own ranges are cleared first, so the library does not cut the body a second time.
 */
#include "tools/webservice/StaticFiles.h"

#include "tools/webservice/FormData.h"
#include "tools/webservice/RegularFile.h"

#include <httplib.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace ZEL::Web {

namespace {

// sizeof kPrefix - 1 is its length without the closing NUL (7).
const char kPrefix[] = "/files/";

// Accepts 1 to 19 decimal digits only: no sign, space or empty text. Nineteen digits stay below
// 2^64, so v cannot overflow.
bool parseUnsigned(const std::string& text, std::uint64_t& out)
{
    if (text.empty() || text.size() > 19)
        return false;
    std::uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    out = v;
    return true;
}

// Compares whole path elements, so "/data/files2" is not inside "/data/files" ("files2" differs
// from "files"), where a string prefix test would accept it.
bool isInside(const fs::path& child, const fs::path& parent)
{
    auto c = child.begin();
    for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
        if (p->empty())
            continue;  // a trailing separator
        if (c == child.end() || *c != *p)
            return false;
    }
    return true;
}

}  // namespace

StaticFiles::StaticFiles(std::string root) : root(std::move(root)) {}

// Splitting on '/' also refuses "a//b" and a trailing "a/". The loop runs while pos <= size, so
// "a/" yields a last, empty segment after "a".
bool StaticFiles::isSafeRelativePath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.size() > 1024)
        return false;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(pos, end - pos);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        pos = end + 1;
    }
    // Checked byte by byte; bytes from 0x80 up, as in UTF-8 names, pass.
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || ch == '\\' || ch == ':')
            return false;
    }
    return true;
}

// Anything but a single "bytes=" range yields Whole, and the full file is sent with 200.
StaticFiles::Range StaticFiles::parseRange(const std::string& header, std::uint64_t size)
{
    Range whole;
    const std::string unit = "bytes=";
    if (header.compare(0, unit.size(), unit) != 0)
        return whole;
    const std::string rangeText = header.substr(unit.size());
    if (rangeText.find(',') != std::string::npos)
        return whole;  // several ranges: the whole file is a valid answer
    const std::size_t dash = rangeText.find('-');
    if (dash == std::string::npos)
        return whole;
    const std::string from = rangeText.substr(0, dash);
    const std::string to = rangeText.substr(dash + 1);

    Range r;
    r.kind = Range::Part;
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (from.empty()) {
        // The last b bytes.
        if (!parseUnsigned(to, b))
            return whole;
        // A suffix of zero bytes, or any suffix of an empty file, selects nothing, so the answer
        // is 416.
        if (b == 0 || size == 0) {
            r.kind = Range::Unsatisfiable;
            return r;
        }
        // Size 100: "bytes=-30" gives 70..99, and "bytes=-500" gives 0..99.
        r.first = b >= size ? 0 : size - b;
        r.last = size - 1;
        return r;
    }
    if (!parseUnsigned(from, a))
        return whole;
    if (!to.empty()) {
        // An end before the start is ignored like a malformed header (whole file), not answered
        // 416.
        if (!parseUnsigned(to, b) || b < a)
            return whole;
    }
    // For an empty file every "N-" range lands here.
    if (a >= size) {
        r.kind = Range::Unsatisfiable;
        return r;
    }
    r.first = a;
    // Size 100: "bytes=10-" and "bytes=10-500" give 10..99, and "bytes=10-20" gives 10..20.
    r.last = (to.empty() || b >= size) ? size - 1 : b;
    return r;
}

// Only these exact spellings match: ".Png" falls to application/octet-stream.
std::string StaticFiles::contentType(const std::string& fileName)
{
    const std::string ext = fs::path(fileName).extension().string();
    if (ext == ".png" || ext == ".PNG")
        return "image/png";
    if (ext == ".jpg" || ext == ".jpeg" || ext == ".JPG" || ext == ".JPEG")
        return "image/jpeg";
    return "application/octet-stream";
}

void StaticFiles::serve(const httplib::Request& request, httplib::Response& response) const
{
    // The library would cut the body to the requested range a second time
    // (and answer ranges past the end wrongly); ranges are answered here.
    const_cast<httplib::Request&>(request).ranges.clear();

    response.set_header("X-Content-Type-Options", "nosniff");
    const std::string& path = request.path;
    // An address without the prefix leaves relative empty, which isSafeRelativePath refuses,
    // giving 403.
    const std::string relative =
        path.compare(0, sizeof kPrefix - 1, kPrefix) == 0 ? path.substr(sizeof kPrefix - 1) : "";
    // The raw target is checked too, so an encoded "%2e%2e" that some layer
    // decodes differently is refused as well.
    const std::string rawPath = request.target.substr(0, request.target.find('?'));
    const std::string rawDecoded = FormData::percentDecode(rawPath, false);
    // Any difference between the library's decoded path and this decoding of the raw target is
    // refused.
    if (!isSafeRelativePath(relative) || rawDecoded != path) {
        response.status = 403;
        response.set_content("forbidden", "text/plain");
        return;
    }

    send(request, response, relative);
}

void StaticFiles::serveFixed(const httplib::Request& request, httplib::Response& response,
                             const std::string& name) const
{
    const_cast<httplib::Request&>(request).ranges.clear();
    response.set_header("X-Content-Type-Options", "nosniff");
    // A bad fixed name is answered 404, not 403, since the client did not choose it.
    if (!isSafeRelativePath(name)) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    send(request, response, name);
}

void StaticFiles::send(const httplib::Request& request, httplib::Response& response,
                       const std::string& relative) const
{
    std::error_code ec;
    // Both are resolved, links included, before isInside compares them, so a link inside the root
    // that points out of it is refused.
    const fs::path base = fs::weakly_canonical(fs::path(root), ec);
    const fs::path file = fs::weakly_canonical(fs::path(root) / relative, ec);
    if (ec || !isInside(file, base)) {
        response.status = 403;
        response.set_content("forbidden", "text/plain");
        return;
    }
    // What is served is what was opened: a regular file, never anything
    // that could hold the reply (a named pipe, a device).
    auto opened = std::make_shared<RegularFile::Opened>(RegularFile::open(file.string(), O_RDONLY));
    if (!*opened) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
    }
    // The size comes from the descriptor's own information, so ranges are measured against the
    // file that is read.
    const std::uint64_t size = static_cast<std::uint64_t>(opened->info.st_size);

    response.set_header("Accept-Ranges", "bytes");
    const Range range = request.has_header("Range")
                            ? parseRange(request.get_header_value("Range"), size)
                            : Range();
    if (range.kind == Range::Unsatisfiable) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }

    std::uint64_t first = 0;
    std::uint64_t length = size;
    response.status = 200;
    if (range.kind == Range::Part) {
        first = range.first;
        // Bounds are inclusive: 10..20 is 11 bytes.
        length = range.last - range.first + 1;
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                 std::to_string(range.last) + "/" +
                                                 std::to_string(size));
    }
    // A Part is always at least one byte, so this is an empty file sent whole.
    if (length == 0) {
        response.set_content("", contentType(relative).c_str());
        return;
    }
    // offset counts from the start of the reply, so the file position is first + offset. Each call
    // sends at most 64 KiB; the library calls again for the rest.
    response.set_content_provider(
        static_cast<std::size_t>(length), contentType(relative),
        [opened, first](std::size_t offset, std::size_t want, httplib::DataSink& sink) {
            char buffer[64 * 1024];
            const std::size_t n = want < sizeof buffer ? want : sizeof buffer;
            ssize_t got = 0;
            // A read cut short by a signal is retried.
            do {
                got = ::pread(opened->file.get(), buffer, n,
                              static_cast<off_t>(first + offset));
            } while (got < 0 && errno == EINTR);
            if (got <= 0)
                return false;  // the file shrank underneath: end the reply
            return sink.write(buffer, static_cast<std::size_t>(got));
        });
}

}  // namespace ZEL::Web
