#pragma once

#include <QtGlobal>

#include <vector>

struct bio_st;

namespace ZEL {

// The descriptor under a TLS connection as OpenSSL writes and reads it.
//
// Every record OpenSSL writes is taken whole: what the system takes goes at
// once, and only the tail it had no room for waits here until flush(). So
// OpenSSL never holds a record written in part, and its rule that such a
// write be taken up again with the same bytes before anything else goes out
// never applies: a read may answer the other end (a key update, a refused
// renegotiation) while the request's last record still waits for room.
// What waits here stays small as long as the writer of application data
// writes only once flush() returned true (then at most the records of one
// SSL_write); what OpenSSL writes by itself is a handful of bytes a message.
//
// A write never raises SIGPIPE: to a connection the other end dropped it
// fails with EPIPE. A read that meets the end marks it (BIO_eof).
class TlsWire {
public:
    // Reads and writes descriptor, which stays open (its owner closes it).
    explicit TlsWire(int descriptor);
    TlsWire(const TlsWire&) = delete;
    TlsWire& operator=(const TlsWire&) = delete;

    // A BIO on this wire for SSL_set_bio (the SSL object frees it); the
    // wire must outlive it.
    bio_st* newBio();

    // Hands the system what waits, as much as it takes now. True when
    // nothing waits any more; false while something does, or once the
    // system refused a write (see failure()).
    bool flush();
    // Bytes written by OpenSSL that the system has not taken yet.
    qint64 waiting() const { return qint64(tail.size()) - tailAt; }
    // The errno of the system's refusal of a write (the other end reset the
    // connection, say); 0 while none failed. Every later write fails too.
    int failure() const { return writeError; }
    // Bytes read from the system so far: an OpenSSL call that read some and
    // gave no data took a record without any (a ticket, a key update).
    qint64 bytesRead() const { return readCount; }

private:
    static int write(bio_st* bio, const char* data, size_t size, size_t* written);
    static int read(bio_st* bio, char* data, size_t size, size_t* got);
    static long control(bio_st* bio, int command, long number, void* pointer);
    static int create(bio_st* bio);
    // Sends size bytes at data to the system: how many it took (0 when it
    // has no room), -1 when it refused them (writeError says why).
    qint64 send(const char* data, qint64 size);

    int fd;
    std::vector<char> tail;  // written by OpenSSL, not yet taken by the system from tailAt on
    size_t tailAt = 0;
    int writeError = 0;
    qint64 readCount = 0;
};

}  // namespace ZEL
