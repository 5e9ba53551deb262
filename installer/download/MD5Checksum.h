// MD5 (RFC 1321) of a whole file, as 32 upper-case hexadecimal digits.
// The computation itself needs no Windows headers, so it is also built and
// tested natively; only getFileMD5 and getOpenFileMD5 (MD5ChecksumFile.cpp)
// read files.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

class CMD5Checksum {
public:
    // Reads the file in 4 MiB chunks. A file that cannot be opened gives the
    // digest of no input; a read that fails or comes back short ends the
    // reading there, so a damaged read shows up as a digest that does not
    // match.
    // A stop flag that turns true ends the reading at the next chunk (the
    // digest is then of no use).
    static std::string getFileMD5(const wchar_t* path, const std::atomic<bool>* stop = nullptr);
    // The same through a file handle (a HANDLE) open for reading, from the
    // file's start: the bytes hashed are those of the file that handle holds.
    static std::string getOpenFileMD5(void* file, const std::atomic<bool>* stop = nullptr);

    CMD5Checksum();
    virtual ~CMD5Checksum() = default;

    void update(const std::uint8_t* data, std::size_t length);
    // Pads, ends the computation and returns the digest text.
    std::string finalize();

private:
    void transform(const std::uint8_t block[64]);
    // Little-endian words <-> bytes, length a multiple of four.
    static void copyWords(std::uint8_t* out, const std::uint32_t* in, std::size_t length);
    static void copyWords(std::uint32_t* out, const std::uint8_t* in, std::size_t length);

    std::uint8_t buffer_[64];
    std::uint32_t count_[2]; // bits processed, low word first
    std::uint32_t state_[4];
};
