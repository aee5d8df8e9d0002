/*
 * An OpenSSL BIO over a non-blocking socket. Each write is reported as taken whole: the system
 * gets what it has room for at once, and the rest is appended to tail, which flush() drains before
 * any new bytes go out. Reads go straight to recv() and count the bytes. The first refused send
 * keeps its errno in writeError, and every later write and flush fails.
 */
#include "common/http/TlsWire.h"

#include <openssl/bio.h>

#include <cerrno>

#include <sys/socket.h>

namespace ZEL {

namespace {

TlsWire* wireOf(BIO* bio)
{
    return static_cast<TlsWire*>(BIO_get_data(bio));
}

}  // namespace

TlsWire::TlsWire(int descriptor)
    : fd(descriptor)
{
}

BIO* TlsWire::newBio()
{
    // Built once and shared by every wire; each BIO finds its own wire through its data pointer
    // (wireOf). If BIO_meth_new fails, every call returns null.
    static BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR,
                                     "tarvo wire");
        BIO_meth_set_write_ex(m, &TlsWire::write);
        BIO_meth_set_read_ex(m, &TlsWire::read);
        BIO_meth_set_ctrl(m, &TlsWire::control);
        BIO_meth_set_create(m, &TlsWire::create);
        return m;
    }();
    BIO* bio = method ? BIO_new(method) : nullptr;
    if (bio)
        BIO_set_data(bio, this);
    return bio;
}

qint64 TlsWire::send(const char* data, qint64 size)
{
    ssize_t n;
    // An EINTR is retried. A full system gives 0, which callers treat as no room rather than as a
    // failure.
    do {
        n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n >= 0)
        return qint64(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return 0;
    writeError = errno;
    return -1;
}

bool TlsWire::flush()
{
    if (writeError != 0)
        return false;
    if (tailAt == tail.size())
        return true;
    const qint64 sent = send(tail.data() + tailAt, qint64(tail.size() - tailAt));
    if (sent < 0)
        return false;
    tailAt += size_t(sent);
    if (tailAt < tail.size())
        return false;
    tail.clear();  // its room stays for the next tail
    tailAt = 0;
    return true;
}

int TlsWire::write(BIO* bio, const char* data, size_t size, size_t* written)
{
    BIO_clear_retry_flags(bio);
    TlsWire* wire = wireOf(bio);
    if (wire->writeError != 0) {
        errno = wire->writeError;
        return 0;
    }
    // Bytes go out in order: while a tail waits, the new ones wait behind it.
    qint64 sent = 0;
    // When flush() returns false without an error, the tail still waits, so sent stays 0 and all
    // of data joins the tail. Example: with 6 bytes waiting at tailAt 4, a 100-byte record leaves
    // a tail of 106 bytes starting at 0.
    if (wire->flush()) {
        sent = wire->send(data, qint64(size));
        if (sent < 0) {
            errno = wire->writeError;
            return 0;
        }
    } else if (wire->writeError != 0) {
        errno = wire->writeError;
        return 0;
    }
    if (sent < qint64(size)) {
        // Compacted before it grows, so that a tail taken slowly never
        // leaves a buffer that only grows.
        if (wire->tailAt > 0) {
            wire->tail.erase(wire->tail.begin(), wire->tail.begin() + long(wire->tailAt));
            wire->tailAt = 0;
        }
        wire->tail.insert(wire->tail.end(), data + sent, data + size);
    }
    *written = size;
    return 1;
}

int TlsWire::read(BIO* bio, char* data, size_t size, size_t* got)
{
    BIO_clear_retry_flags(bio);
    TlsWire* wire = wireOf(bio);
    ssize_t n;
    // A 0 from recv marks the end (BIO_eof). EAGAIN asks OpenSSL to retry. Any other error sets no
    // retry flag, so OpenSSL sees a failure carrying recv's errno.
    do {
        n = ::recv(wire->fd, data, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        wire->readCount += n;
        *got = size_t(n);
        return 1;
    }
    if (n == 0)
        BIO_set_flags(bio, BIO_FLAGS_IN_EOF);
    else if (errno == EAGAIN || errno == EWOULDBLOCK)
        BIO_set_retry_read(bio);
    return 0;
}

long TlsWire::control(BIO* bio, int command, long, void*)
{
    switch (command) {
    // Bytes are already sent or queued in write(), so a flush has nothing left to do. Every other
    // command gives 0.
    case BIO_CTRL_FLUSH:
        return 1;
    case BIO_CTRL_EOF:
        return BIO_test_flags(bio, BIO_FLAGS_IN_EOF) != 0;
    default:
        return 0;
    }
}

int TlsWire::create(BIO* bio)
{
    BIO_set_init(bio, 1);
    return 1;
}

}  // namespace ZEL
