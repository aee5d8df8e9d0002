// tarvo-update-sign: the publisher's side of the update signature.
//
//   tarvo-update-sign keygen SECRET-KEY-FILE PUBLIC-KEY-FILE
//   tarvo-update-sign public SECRET-KEY-FILE PUBLIC-KEY-FILE
//   tarvo-update-sign sign SECRET-KEY-FILE VERSION FILE SIGNATURE-FILE
//   tarvo-update-sign verify PUBLIC-KEY-FILE FILE SIGNATURE-FILE
//
// Keys are Ed25519 keys written as hexadecimal text (the secret key file is
// made readable by its owner only, and keygen never overwrites one).
//
// The signature binds the version to the file: the signed message is
// "tarvo-update\nversion VERSION\n" followed by the file's bytes, signed
// with Ed25519 over its SHA-512 digest (crypto_sign_init/update/final), so
// files of any size are signed in chunks. The signature file is the text
//
//   version VERSION
//   signature <128 hexadecimal digits>
//
// which the updater reads (updater/ArchiveSignature.h). VERSION is one to
// eight numbers of one to nine digits joined by dots ("2.1.0"). verify
// prints the signed version. Exit status 0 on success, 1 on failure, 2 on
// bad usage.

#include <sodium.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: tarvo-update-sign keygen SECRET-KEY-FILE PUBLIC-KEY-FILE\n"
                 "       tarvo-update-sign public SECRET-KEY-FILE PUBLIC-KEY-FILE\n"
                 "       tarvo-update-sign sign SECRET-KEY-FILE VERSION FILE SIGNATURE-FILE\n"
                 "       tarvo-update-sign verify PUBLIC-KEY-FILE FILE SIGNATURE-FILE\n");
    return 2;
}

bool fail(const std::string& what)
{
    std::fprintf(stderr, "tarvo-update-sign: %s\n", what.c_str());
    return false;
}

bool readSmallFile(const char* path, std::string& out)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return fail(std::string("cannot read ") + path + ": " + std::strerror(errno));
    char buffer[4096];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    out.assign(buffer, n);
    return true;
}

// Writes data to path with the given mode; exclusive refuses an existing file.
bool writeFile(const char* path, const std::string& data, mode_t mode, bool exclusive)
{
    const int flags = O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC);
    const int fd = ::open(path, flags, mode);
    if (fd < 0)
        return fail(std::string("cannot write ") + path + ": " + std::strerror(errno));
    const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    return (::close(fd) == 0 && ok) || fail(std::string("cannot write ") + path);
}

std::string toHex(const unsigned char* bytes, std::size_t n)
{
    std::vector<char> text(2 * n + 1);
    sodium_bin2hex(text.data(), text.size(), bytes, n);
    return std::string(text.data()) + "\n";
}

bool readHexKey(const char* path, unsigned char* key, std::size_t n)
{
    std::string text;
    if (!readSmallFile(path, text))
        return false;
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_hex2bin(key, n, text.data(), text.size(), " \t\r\n", &length, &end) != 0 ||
        length != n)
        return fail(std::string(path) + " holds no key");
    for (; end && end < text.data() + text.size(); ++end) {
        if (!std::strchr(" \t\r\n", *end))
            return fail(std::string(path) + " holds no key");
    }
    return true;
}

// One to eight numbers of one to nine digits, joined by dots.
bool isValidVersion(const std::string& version)
{
    int parts = 1;
    std::size_t digits = 0;
    for (const char c : version) {
        if (c == '.') {
            if (digits == 0 || ++parts > 8)
                return false;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > 9)
                return false;
        } else {
            return false;
        }
    }
    return digits > 0;
}

// Starts the signed message of version and adds the file's bytes to it.
bool hashFile(const std::string& version, const char* path, crypto_sign_state& state)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return fail(std::string("cannot read ") + path + ": " + std::strerror(errno));
    crypto_sign_init(&state);
    const std::string preamble = "tarvo-update\nversion " + version + "\n";
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(preamble.data()),
                       preamble.size());
    std::vector<unsigned char> buffer(1 << 20);
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
        crypto_sign_update(&state, buffer.data(), n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok || fail(std::string("cannot read ") + path);
}

bool keygen(const char* secretPath, const char* publicPath)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const bool ok = writeFile(secretPath, toHex(sk, sizeof sk), 0600, true) &&
                    writeFile(publicPath, toHex(pk, sizeof pk), 0644, false);
    sodium_memzero(sk, sizeof sk);
    return ok;
}

bool writePublic(const char* secretPath, const char* publicPath)
{
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    if (!readHexKey(secretPath, sk, sizeof sk))
        return false;
    crypto_sign_ed25519_sk_to_pk(pk, sk);
    sodium_memzero(sk, sizeof sk);
    return writeFile(publicPath, toHex(pk, sizeof pk), 0644, false);
}

bool sign(const char* secretPath, const std::string& version, const char* filePath,
          const char* signaturePath)
{
    if (!isValidVersion(version))
        return fail("\"" + version + "\" is no version (numbers joined by dots, such as 2.1.0)");
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    if (!readHexKey(secretPath, sk, sizeof sk))
        return false;
    crypto_sign_state state;
    unsigned char sig[crypto_sign_BYTES];
    const bool hashed = hashFile(version, filePath, state);
    if (hashed)
        crypto_sign_final_create(&state, sig, nullptr, sk);
    sodium_memzero(sk, sizeof sk);
    if (!hashed)
        return false;
    std::string text = "version " + version + "\nsignature " + toHex(sig, sizeof sig);
    return writeFile(signaturePath, text, 0644, false);
}

// The version and signature of a signature file's text; false when it is
// not of the form written by sign.
bool parseSignatureFile(const std::string& text, std::string& version, unsigned char* sig)
{
    const std::size_t firstEnd = text.find('\n');
    if (firstEnd == std::string::npos || text.compare(0, 8, "version ") != 0)
        return false;
    version = text.substr(8, firstEnd - 8);
    std::string second = text.substr(firstEnd + 1);
    if (!second.empty() && second.back() == '\n')
        second.pop_back();
    if (second.compare(0, 10, "signature ") != 0 || !isValidVersion(version))
        return false;
    const std::string hex = second.substr(10);
    std::size_t length = 0;
    const char* end = nullptr;
    return hex.size() == 2 * crypto_sign_BYTES &&
           sodium_hex2bin(sig, crypto_sign_BYTES, hex.data(), hex.size(), nullptr, &length,
                          &end) == 0 &&
           length == crypto_sign_BYTES && end == hex.data() + hex.size();
}

bool verify(const char* publicPath, const char* filePath, const char* signaturePath)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    std::string text;
    if (!readHexKey(publicPath, pk, sizeof pk) || !readSmallFile(signaturePath, text))
        return false;
    std::string version;
    unsigned char sig[crypto_sign_BYTES];
    if (!parseSignatureFile(text, version, sig))
        return fail(std::string(signaturePath) + " holds no versioned signature");
    crypto_sign_state state;
    if (!hashFile(version, filePath, state))
        return false;
    if (crypto_sign_final_verify(&state, sig, pk) != 0)
        return fail("the signature does not match");
    std::printf("%s\n", version.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    if (sodium_init() < 0) {
        std::fprintf(stderr, "tarvo-update-sign: the crypto library cannot start\n");
        return 1;
    }
    const std::string command = argv[1];
    bool ok = false;
    if (command == "keygen" && argc == 4)
        ok = keygen(argv[2], argv[3]);
    else if (command == "public" && argc == 4)
        ok = writePublic(argv[2], argv[3]);
    else if (command == "sign" && argc == 6)
        ok = sign(argv[2], argv[3], argv[4], argv[5]);
    else if (command == "verify" && argc == 5)
        ok = verify(argv[2], argv[3], argv[4]);
    else
        return usage();
    return ok ? 0 : 1;
}
