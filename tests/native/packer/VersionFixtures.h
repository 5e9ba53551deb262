// Builds version resources for the tests from a tree, independently of the
// packer's writer: each node is header, key, padding, value, children, with
// wLength covering the node up to its last byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

using Bytes = std::vector<uint8_t>;

// One block of the resource tree. The lengths are plain fields and not derived from the content,
// so a test can also describe a block whose lengths are wrong.
struct Node {
    std::u16string key;
    uint16_t type = 1;
    // Counts characters with the closing zero for text, but bytes for binary values. It is written
    // as given, whatever value holds.
    uint16_t valueLength = 0;
    Bytes value;        // written after the key's padding
    bool padBeforeValue = true;
    std::vector<Node> children;
    int forcedLength = -1;  // written instead of the real length
    size_t trailingZeros = 0; // padding counted in the length
};

inline void put16(Bytes& b, uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
inline void put32(Bytes& b, uint32_t v) { put16(b, uint16_t(v)); put16(b, uint16_t(v >> 16)); }
inline void pad(Bytes& b) { while (b.size() % 4) b.push_back(0); }

// Two bytes per character, low byte first, with a closing zero character.
inline Bytes wide(const std::u16string& s)
{
    Bytes b;
    for (char16_t c : s) put16(b, uint16_t(c));
    put16(b, 0);
    return b;
}

inline void emit(Bytes& out, const Node& n)
{
    // Aligns before start is taken, so the gap between two siblings counts in the parent's length
    // but not in this node's own. Alignment is measured from the start of out, so the root must be
    // written into an empty buffer.
    pad(out);
    size_t start = out.size();
    // Holds the place of the length, which is known only after the children are written.
    put16(out, 0);
    put16(out, n.valueLength);
    put16(out, n.type);
    Bytes key = wide(n.key);
    out.insert(out.end(), key.begin(), key.end());
    if (n.padBeforeValue)
        pad(out);
    out.insert(out.end(), n.value.begin(), n.value.end());
    for (const Node& c : n.children)
        emit(out, c);
    // Added before the length is taken, so these zeros are part of it.
    out.insert(out.end(), n.trailingZeros, 0);
    size_t length = n.forcedLength >= 0 ? size_t(n.forcedLength) : out.size() - start;
    out[start] = uint8_t(length);
    out[start + 1] = uint8_t(length >> 8);
}

// The value "1.0" gives a length of 4, its closing zero included. An empty value writes neither a
// length nor a lone closing zero.
inline Node str(const std::u16string& key, const std::u16string& value)
{
    Node n;
    n.key = key;
    if (!value.empty()) {
        n.valueLength = uint16_t(value.size() + 1);
        n.value = wide(value);
    }
    return n;
}

inline Node table(const std::u16string& key, std::vector<Node> strings)
{
    Node n;
    n.key = key;
    n.children = std::move(strings);
    return n;
}

inline Node stringFileInfo(std::vector<Node> tables)
{
    Node n;
    n.key = u"StringFileInfo";
    n.children = std::move(tables);
    return n;
}

inline Node varFileInfo(const std::vector<uint32_t>& translations)
{
    Node var;
    var.key = u"Translation";
    var.type = 0;
    // The value is binary, so its length is in bytes: two translations give 8.
    var.valueLength = uint16_t(translations.size() * 4);
    for (uint32_t t : translations) put32(var.value, t);
    Node n;
    n.key = u"VarFileInfo";
    n.children.push_back(var);
    return n;
}

inline Bytes fixedInfo(uint32_t fileMS, uint32_t fileLS)
{
    Bytes b;
    const uint32_t fields[13] = {0xFEEF04BD, 0x10000, fileMS, fileLS, fileMS, fileLS,
                                 0x3F, 0, 0x40004, 1, 0, 0, 0};
    for (uint32_t f : fields) put32(b, f);
    return b;
}

inline Bytes resource(std::vector<Node> children, Bytes fixed = fixedInfo(0x10002, 0x30004))
{
    Node root;
    root.key = u"VS_VERSION_INFO";
    root.type = 0;
    // Must come before the move below, which would leave no size to read.
    root.valueLength = uint16_t(fixed.size());
    root.value = std::move(fixed);
    root.children = std::move(children);
    Bytes out;
    emit(out, root);
    return out;
}

} // namespace fixture
