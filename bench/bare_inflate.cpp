// The anchor of compare_catalog.sh: what a bare zlib program does to get at
// a catalog's body.  It reads the file with read(2), steps over the header
// fields to the compressed body and inflates it in one call, with nothing
// but the C library and zlib loaded.
//   bare_inflate <catalog>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Cursor {
    const unsigned char *at;
    const unsigned char *end;
    bool ok = true;

    uint64_t Read(int bytes)
    {
        if (end - at < bytes) {
            ok = false;
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(at[i]) << (8 * i);
        at += bytes;
        return v;
    }
    void Skip(uint64_t bytes)
    {
        if (uint64_t(end - at) < bytes) {
            ok = false;
            return;
        }
        at += bytes;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_inflate <catalog>\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 1;
    auto *file = static_cast<unsigned char *>(std::malloc(size_t(st.st_size)));
    size_t got = 0;
    while (file && got < size_t(st.st_size)) {
        const ssize_t n = ::read(fd, file + got, size_t(st.st_size) - got);
        if (n <= 0)
            return 1;
        got += size_t(n);
    }
    ::close(fd);
    // The header as the catalog file stores it: the tag, the version, seven
    // texts, two dates, two texts, then the body's expanded length and the
    // descriptor of the compressed array.
    Cursor in{file, file + got};
    in.Skip(in.Read(2) + 2);
    in.Read(4);
    for (int i = 0; i < 7; ++i)
        in.Skip(in.Read(2));
    in.Read(8);
    in.Read(8);
    in.Skip(in.Read(2));
    in.Skip(in.Read(2));
    const uint32_t expanded = uint32_t(in.Read(4));
    in.Read(2);
    const uint32_t compressed = uint32_t(in.Read(4));
    in.Read(4);
    if (!in.ok || uint64_t(in.end - in.at) < compressed)
        return 1;
    auto *out = static_cast<Bytef *>(std::malloc(expanded ? expanded : 1));
    uLongf outLength = expanded;
    const int code = uncompress(out, &outLength, in.at, compressed);
    std::printf("inflate: zlib %d, body %lu bytes\n", code, static_cast<unsigned long>(outLength));
    std::free(out);
    std::free(file);
    return code == Z_OK ? 0 : 1;
}
