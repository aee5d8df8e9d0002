// The service's own parsers: form bodies, index.php routes, byte ranges and
// served paths.

#include "tools/webservice/FormData.h"
#include "tools/webservice/JsonObject.h"
#include "tools/webservice/ServiceRoute.h"
#include "tools/webservice/StaticFiles.h"
#include "tools/webservice/WebService.h"

#include <gtest/gtest.h>

using namespace ZEL::Web;

// FormData::parse splits on "&" and "=", then decodes "+" as a blank and each %XX escape, so
// "a%26b%3Dc" becomes "a&b=c" and "p+q%2Bx" becomes "p q+x". An escape that is not two hex digits,
// as in "%zz%4", is kept as written. A repeated key keeps its first value. A key with no "=" still
// counts as present.
TEST(WebServiceForm, DecodesValuesAndKeepsTheFirstOfAKey)
{
    const FormData f = FormData::parse(
        "username=a%26b%3Dc&password=p+q%2Bx&title=&bad=%zz%4&password=second&flag");
    EXPECT_EQ(f.value("username"), "a&b=c");
    EXPECT_EQ(f.value("password"), "p q+x");  // first value wins
    EXPECT_TRUE(f.has("title"));
    EXPECT_EQ(f.value("title"), "");
    EXPECT_EQ(f.value("bad"), "%zz%4");
    EXPECT_TRUE(f.has("flag"));
    EXPECT_FALSE(f.has("missing"));
}

// Every byte from 0 to 255 goes through percentEncode and back through parse. The encoded text
// must hold no "&", "=", "+" or blank, since any of them would split the field or turn into a
// blank when parsed. Letters, digits and "-._~" pass through unchanged.
TEST(WebServiceForm, EncodeDecodeRoundTripsEveryByte)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    const std::string encoded = FormData::percentEncode(all);
    EXPECT_EQ(encoded.find_first_of("&=+ "), std::string::npos);
    EXPECT_EQ(FormData::parse("k=" + encoded).value("k"), all);
    EXPECT_EQ(FormData::percentEncode("Abc-._~09"), "Abc-._~09");
}

// toInteger takes only an optional leading minus followed by decimal digits. A plus sign, a blank,
// an exponent or a value past the long long range gives no value; twenty nines is above
// 9223372036854775807.
TEST(WebServiceForm, Integers)
{
    struct Case {
        const char* text;
        bool ok;
        long long value;
    };
    const Case cases[] = {{"42", true, 42},   {"-3", true, -3},   {"0", true, 0},
                          {"", false, 0},     {"-", false, 0},    {"4 2", false, 0},
                          {"1e3", false, 0},  {"+5", false, 0},   {"99999999999999999999", false, 0}};
    for (const auto& c : cases) {
        const auto v = FormData::toInteger(c.text);
        EXPECT_EQ(v.has_value(), c.ok) << c.text;
        // The value is compared only when both the case and the parser report success, so a wrong
        // success is reported once, by the line above.
        if (v && c.ok) {
            EXPECT_EQ(*v, c.value) << c.text;
        }
    }
}

// fromTarget reads the "s" query value. Its first three path segments, lowercased and joined by
// "/", form the action, and later segments pair up as name and value.
TEST(WebServiceRoute, ReadsActionAndArguments)
{
    const ServiceRoute info =
        ServiceRoute::fromTarget("/index.php?s=/Home/Update/get_model_info/mid/17");
    EXPECT_EQ(info.action, "home/update/get_model_info");
    EXPECT_EQ(info.arg("mid"), "17");

    // The Base64 name keeps its "=" padding; names compare without case.
    const ServiceRoute upload = ServiceRoute::fromTarget(
        "/index.php?s=/home/Model/vykUpload/uid/42/filename/dmFzZQ==/type/0");
    EXPECT_EQ(upload.action, "home/model/vykupload");
    EXPECT_EQ(upload.arg("uid"), "42");
    EXPECT_EQ(upload.arg("filename"), "dmFzZQ==");
    EXPECT_EQ(upload.arg("type"), "0");

    // A doubled leading slash, another query field before "s" and a trailing slash still give the
    // action.
    const ServiceRoute slash = ServiceRoute::fromTarget("//index.php?x=1&s=/Home/Ucenter/vykUserInfo/");
    EXPECT_EQ(slash.action, "home/ucenter/vykuserinfo");

    // No "s" value, or fewer than three segments, leaves the action empty.
    EXPECT_EQ(ServiceRoute::fromTarget("/index.php").action, "");
    EXPECT_EQ(ServiceRoute::fromTarget("/index.php?s=/Home/Login").action, "");
}

// For one satisfiable range, parseRange gives Part with an inclusive first and last byte, clamping
// the end to size minus one: "bytes=90-500" on 100 bytes gives 90 to 99, and the suffix "-500"
// gives 0 to 99. A start at or past the size, or any range of an empty file, is Unsatisfiable. A
// reversed range, several ranges, another unit or a non-number gives Whole, so the header is
// ignored.
TEST(WebServiceRanges, ParsesSingleRanges)
{
    using R = StaticFiles::Range;
    struct Case {
        const char* header;
        std::uint64_t size;
        R::Kind kind;
        std::uint64_t first;
        std::uint64_t last;
    };
    const Case cases[] = {
        {"bytes=0-", 100, R::Part, 0, 99},
        {"bytes=40-", 100, R::Part, 40, 99},
        {"bytes=99-", 100, R::Part, 99, 99},
        {"bytes=100-", 100, R::Unsatisfiable, 0, 0},
        {"bytes=5000-", 100, R::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, R::Unsatisfiable, 0, 0},
        {"bytes=10-19", 100, R::Part, 10, 19},
        {"bytes=90-500", 100, R::Part, 90, 99},
        {"bytes=-10", 100, R::Part, 90, 99},
        {"bytes=-500", 100, R::Part, 0, 99},
        {"bytes=20-10", 100, R::Whole, 0, 0},
        {"bytes=0-1,5-6", 100, R::Whole, 0, 0},
        {"items=0-", 100, R::Whole, 0, 0},
        {"bytes=x-", 100, R::Whole, 0, 0},
    };
    for (const auto& c : cases) {
        const R r = StaticFiles::parseRange(c.header, c.size);
        EXPECT_EQ(r.kind, c.kind) << c.header;
        // first and last carry meaning only for Part.
        if (r.kind == R::Part && c.kind == R::Part) {
            EXPECT_EQ(r.first, c.first) << c.header;
            EXPECT_EQ(r.last, c.last) << c.header;
        }
    }
}

// Only relative names made of plain segments pass. Empty text, a leading slash, "..", an empty or
// "." segment, a backslash, a control character or a drive prefix such as "c:" is refused.
TEST(WebServicePaths, RefusesEverythingButPlainRelativeNames)
{
    EXPECT_TRUE(StaticFiles::isSafeRelativePath("models/3/abc.tvm"));
    EXPECT_TRUE(StaticFiles::isSafeRelativePath("avatars/1_x.png"));
    for (const char* bad : {"", "/etc/passwd", "../tarvo.db", "models/../../x", "a//b", "./a",
                            "a/.", "a\\..\\b", "a\nb", "c:/x"})
        EXPECT_FALSE(StaticFiles::isSafeRelativePath(bad)) << bad;
}

TEST(WebServiceChecks, NamesKeysAndText)
{
    // User names may hold quotes, other punctuation and multi-byte UTF-8. They may not be empty,
    // hold a blank or a tab, hold invalid UTF-8 such as a lone 0xff byte, or run to 65 bytes.
    EXPECT_TRUE(WebService::isValidUserName("demo"));
    EXPECT_TRUE(WebService::isValidUserName("o'neil\";--"));
    EXPECT_TRUE(WebService::isValidUserName("\xe5\xbc\xa0\xe4\xb8\x89"));
    EXPECT_FALSE(WebService::isValidUserName(""));
    EXPECT_FALSE(WebService::isValidUserName("two words"));
    EXPECT_FALSE(WebService::isValidUserName("tab\tname"));
    EXPECT_FALSE(WebService::isValidUserName("bad\xff"));
    EXPECT_FALSE(WebService::isValidUserName(std::string(65, 'a')));

    // File keys take letters, digits, "_", "-" and "=" padding. A dot, slash, blank or "%" is
    // refused, so no key can name a parent folder or carry an escape.
    EXPECT_TRUE(WebService::isSafeFileKey("dmFzZQ=="));
    EXPECT_TRUE(WebService::isSafeFileKey("a_b-c"));
    for (const char* bad : {"", "../x", "a/b", "a.b", "a b", "a%2f"})
        EXPECT_FALSE(WebService::isSafeFileKey(bad)) << bad;

    // The third argument allows newlines. Overlong forms, surrogates and cut-short sequences are
    // refused as malformed UTF-8. The limit counts bytes, so four bytes fail a limit of three.
    EXPECT_TRUE(WebService::isCleanText("line\nbreak", 100, true));
    EXPECT_FALSE(WebService::isCleanText("line\nbreak", 100, false));
    EXPECT_FALSE(WebService::isCleanText("\xc0\xaf", 100, true));  // overlong "/"
    EXPECT_FALSE(WebService::isCleanText("\xed\xa0\x80", 100, true));  // surrogate
    EXPECT_FALSE(WebService::isCleanText("\xe4\xb8", 100, true));      // cut short
    EXPECT_FALSE(WebService::isCleanText("abcd", 3, true));
}

TEST(WebServiceJson, EscapesStrings)
{
    JsonObject o;
    o.add("a", "q\"b\\n\n\x01").add("n", 12).add("list", std::vector<JsonObject>{});
    EXPECT_EQ(o.text(), R"({"a":"q\"b\\n\n\u0001","n":"12","list":[]})");
}
