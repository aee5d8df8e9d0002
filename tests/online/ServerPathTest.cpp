#include "app/online/ServerPath.h"

#include <gtest/gtest.h>

using namespace ZEL;

// Paths from a server reply resolve only to the same scheme, host and port,
// with and without a port in the base address.
TEST(ServerPath, ResolvesOnlyToTheSameServer)
{
    struct Case {
        const char* base;
        const char* path;
        const char* expected;  // null: refused
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", "/files/a.png", "http://127.0.0.1:8080/files/a.png"},
        {"http://127.0.0.1:8080", ":8081/files/a.png", nullptr},
        {"http://127.0.0.1:8080", "@192.0.2.9/a.png", nullptr},
        {"http://example.com", "/files/a.png", "http://example.com/files/a.png"},
        {"http://example.com", ".evil.org/a.png", nullptr},   // another host, no port either side
        {"http://example.com", "m.evil.org/a.png", nullptr},
        {"http://example.com", ":8080/a.png", nullptr},       // a port where the base has none
        {"http://example.com", "@evil.org/a.png", nullptr},
        {"https://example.com", "/a.png", "https://example.com/a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.path);
        const QUrl url = ServerPath::resolve(QString::fromLatin1(c.base), QString::fromLatin1(c.path));
        if (c.expected)
            EXPECT_EQ(url.toString().toStdString(), c.expected);
        else
            EXPECT_FALSE(url.isValid()) << url.toString().toStdString();
    }
}
