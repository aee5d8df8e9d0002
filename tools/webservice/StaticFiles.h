#pragma once

#include <cstdint>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace ZEL::Web {

// Serves the files below one folder under the address prefix "/files/",
// streaming them, with single byte ranges ("Range: bytes=N-", "bytes=N-M",
// "bytes=-N") answered by 206 and a Content-Range, and a range that starts
// at or past the end answered by 416. Only regular files are served, each
// from the descriptor RegularFile opened; anything else in a file's place
// (a named pipe, a device, a link) is answered 404 at once.
class StaticFiles {
public:
    struct Range {
        enum Kind { Whole, Part, Unsatisfiable };
        Kind kind = Whole;
        std::uint64_t first = 0;  // first byte of a Part
        std::uint64_t last = 0;   // last byte of a Part, inclusive
    };

    explicit StaticFiles(std::string root);

    // Answers a GET or HEAD of "/files/<relative>".
    void serve(const httplib::Request& request, httplib::Response& response) const;

    // A relative path of plain names: no empty, "." or ".." segment, no
    // backslash, no control character, not absolute.
    static bool isSafeRelativePath(const std::string& path);
    // Reads a Range header against a file of size bytes. Headers that are
    // not one byte range are ignored (the whole file is sent).
    static Range parseRange(const std::string& header, std::uint64_t size);
    // The content type sent for a file name. Only types that are never
    // compressed on the way, so byte ranges stay byte ranges.
    static std::string contentType(const std::string& fileName);

    // Answers a GET or HEAD of one fixed file name of the folder, given by
    // the caller (not taken from the address), with the same ranges.
    void serveFixed(const httplib::Request& request, httplib::Response& response,
                    const std::string& name) const;

private:
    void send(const httplib::Request& request, httplib::Response& response,
              const std::string& relative) const;

    std::string root;
};

}  // namespace ZEL::Web
